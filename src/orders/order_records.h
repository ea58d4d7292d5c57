#pragma once
#include <QVariant>
#include <vector>
#include "db/bound_sql.h"

namespace tcpsrv {

class DbConnection;
struct DbKind;

// One value per ORDERH column, in column order. A field holds any kind of value (text,
// number, date or nothing); addOrderHeader converts each by its column's kind: text through
// QuotStr, numbers by leading-number rules, dates through QuotDate (NULL when not a date).
struct OrderHeader {
    qint64 RNo = 0;  // set by addOrderHeader from the database's identity
    QVariant OPDate, OrderPID, OrderDate, AreaNo, TblNo, TblName, TblSeq, OrderAmt, CheckNo, BillTime,
        CustTotal, CustCount01, CustCount02, CustCount03, CustCount04, ServID, UserID, Remark, POSID, StoreID;
};

// One value per ORDERI column, in column order; UpdDate is always written NULL and
// FileDate as the database's current time.
struct OrderItem {
    qint64 RNo = 0;  // set by addOrderItem
    QVariant OPDate, OrderPID, OrderDate, OrderTime, TblName, TblSeq, TypeNo, ListNo, ItemName, ItemType, Price,
        Qty, Amt, PriceType, PriceCap, KPort, POSID, DelMark, KPMark, Remark, ItemCode, OrderUserID, RefCheckNo,
        RefKPType, ServType, KSMark, StoreID;
};

// Insert the row on `conn` (a database of `kind`) and, with `readRNo`, read its RNo back
// (a round trip of its own: callers that do not use RNo leave it out). A failure is
// reported under "ADD_ORDERH" / "ADD_ORDERI" and leaves RNo unset; the caller rolls back
// its transaction.
bool addOrderHeader(OrderHeader& header, DbConnection& conn, const DbKind& kind, bool readRNo = true);
bool addOrderItem(OrderItem& item, DbConnection& conn, const DbKind& kind, bool readRNo = true);
// The items in list order, in one INSERT where the connection takes several rows at once,
// else one INSERT each; RNo is not read. A failure is reported under "ADD_ORDERI".
bool addOrderItems(const std::vector<OrderItem>& items, DbConnection& conn, const DbKind& kind);

// The SQL texts of the inserts (without running them).
BoundSql orderHeaderInsertSql(const OrderHeader& header, const DbKind& kind);
BoundSql orderItemInsertSql(const OrderItem& item, const DbKind& kind);
BoundSql orderItemsInsertSql(const std::vector<OrderItem>& items, const DbKind& kind);

}  // namespace tcpsrv
