#pragma once
#include <QString>
#include <vector>
#include "core/failure.h"
#include "db/bound_sql.h"

namespace tcpsrv {

class DbConnection;
class DbResult;

// The ORDERH values the tickets print.
struct OrderHeaderRow {
    qint64 RNo = 0;
    QString OrderPID;
    QString OPDate;     // "YYYY/MM/DD" or "" (null)
    QString OrderDate;  // "YYYY/MM/DD" or ""
    double AreaNo = 0;
    double TblNo = 0;
    QString TblName;
    double TblSeq = 0;
    double OrderAmt = 0;
    QString CheckNo;
    QString BillTime;
    double CustTotal = 0;
    QString ServID;
    QString UserID;
    QString Remark;
    QString POSID;

    // A take-out order: table number 0 or area number 90 or more.
    bool isTakeOut() const { return TblNo == 0 || AreaNo >= 90; }
};

// The ORDERI values the tickets print; a grouped query fills only the columns it selects.
struct OrderItemRow {
    qint64 RNo = 0;
    QString OrderPID;
    QString OrderDate;
    QString OrderTime;
    QString TblName;
    double TblSeq = 0;
    double TypeNo = 0;
    double ListNo = 0;
    QString ItemName;
    QString ItemType;
    double Price = 0;
    double Qty = 0;
    double Amt = 0;
    QString PriceType;
    QString PriceCap;
    QString KPort;
    QString POSID;
    QString DelMark;
    QString KPMark;
    QString Remark;
    QString ItemCode;
    QString OrderUserID;
    QString RefCheckNo;
    QString RefKPType;
    QString ServType;
    QString KSMark;
    QString StoreID;
};

// Runs `sql` and reads its first row into `row`. False when there is no row or the query
// failed (then `failure` is set).
bool readOrderHeader(DbConnection& db, const BoundSql& sql, OrderHeaderRow* row, Failure* failure);
// Runs `sql` and reads every row. False only when the query failed.
bool readOrderItems(DbConnection& db, const BoundSql& sql, std::vector<OrderItemRow>* rows, Failure* failure);

// "SELECT * FROM ORDERH WHERE OrderPID = '...' AND OPDate Is Null": the open order's header.
BoundSql openOrderHeaderSql(const QString& orderPID);

// The header remark of the order tickets: for the main order of combined tables (remark
// beginning "桌數:") followed by " /" & TblName of each open order linked to it.
QString combinedTablesRemark(DbConnection& db, const OrderHeaderRow& header, Failure* failure);

// The customer block of delivery tickets.
struct CustomerInfo {
    bool found = false;
    QString name;
    QString phone;
    QString addr1;
    QString addr2;
    QString remark;
};

// A delivery order for the pack ticket: table name beginning "外送" or area 91 or more.
bool isDeliveryOrder(const OrderHeaderRow& header);
// Customer of a delivery order: area 91 or more by CustName = table name (name = table name,
// phone = Tel1 or else Mobile), otherwise by CustNo = the header remark (name = CustName,
// phone shows CustNo).
bool lookupDeliveryCustomer(DbConnection& db, const OrderHeaderRow& header, CustomerInfo* customer,
                            Failure* failure);

// Reads a result to its end. A result left unfinished makes some backends cancel the
// statement on the server, which costs far more than reading the few rows left.
void finishResult(DbResult& result);

// Date value of a column as "YYYY/MM/DD" ("" when null or not a date).
QString dateText(const QVariant& value);

}  // namespace tcpsrv
