#pragma once
#include <QDateTime>
#include <QString>
#include "db/db_kind.h"

namespace tcpsrv {

class DbConnection;

// A PO_H row as a store's purchase-order upload writes it.
struct PurchaseOrderHeader {
    qint64 RNo = 0;
    QString SourceID, OrderType, OrderNo;
    QDateTime OrderDate, ShipDate;
    QString PayType, POSID, StoreID;
};

// A PO_I row.
struct PurchaseOrderItem {
    qint64 RNo = 0;
    QString SourceID, OrderType, OrderNo;
    QDateTime OrderDate, ShipDate;
    QString PayType;
    qint64 ListNo = 0;
    double TypeNo = 0;
    QString TypeName, ItemName;
    double Price = 0;
    QString PriceCap;
    double Qty = 0;
    double Amt = 0;
    QString KPType, ItemType, ItemCode, POSID, StoreID;
};

// ADD_PO_H and ADD_PO_I: insert the row with every column of the table (columns without a
// value get the empty text or 0), FileDate from the database clock, and keep the new row's
// number in RNo. A failure is written to the error log; false then.
bool ADD_PO_H(PurchaseOrderHeader& header, DbConnection& conn, const DbKind& kind);
bool ADD_PO_I(PurchaseOrderItem& item, DbConnection& conn, const DbKind& kind);

}  // namespace tcpsrv
