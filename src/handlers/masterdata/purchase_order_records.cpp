/*
 * Builds the full-width inserts for a purchase-order header row (PO_H) and an item row (PO_I).
 * Each pairs a static column list with a value list built on each call, matched by position, and
 * hands both to insertRecord along with a log label and the field that receives the new row
 * number. Columns the upload does not carry get the quoted empty text or the number 0, and
 * FileDate takes the database's current-time expression from kind.
 */
#include "handlers/masterdata/purchase_order_records.h"

#include "db/record_insert.h"

namespace tcpsrv {

bool ADD_PO_H(PurchaseOrderHeader& h, DbConnection& conn, const DbKind& kind) {
    // There are 34 names, and the values list below must keep the same count and order, because
    // insertRecord pairs them by position.
    static const QStringList columns{
        QStringLiteral("SourceID"), QStringLiteral("OrderType"),    QStringLiteral("OrderNo"),   QStringLiteral("OrderDate"),
        QStringLiteral("AreaCode"), QStringLiteral("CustName"),     QStringLiteral("VIPNo"),     QStringLiteral("Addr"),
        QStringLiteral("TEL1"),     QStringLiteral("TEL2"),         QStringLiteral("UBNo"),      QStringLiteral("INVCustName"),
        QStringLiteral("INVType"),  QStringLiteral("PayType"),      QStringLiteral("ShipDate"),  QStringLiteral("ShipTime"),
        QStringLiteral("ShipCustName"), QStringLiteral("ShipAddr"), QStringLiteral("ShipTerm"),  QStringLiteral("ShipTEL1"),
        QStringLiteral("ShipTEL2"), QStringLiteral("Discount"),     QStringLiteral("MiscAmt"),   QStringLiteral("Amt"),
        QStringLiteral("Remark"),   QStringLiteral("INVMark"),      QStringLiteral("PayedAmt"),  QStringLiteral("ClearMark"),
        QStringLiteral("Status"),   QStringLiteral("POSID"),        QStringLiteral("UserID"),    QStringLiteral("UpdUserID"),
        QStringLiteral("StoreID"),  QStringLiteral("FileDate")};
    // Formatted once per call and reused for every column left unfilled.
    const QString empty = textValue(QString());
    const QString zero = numberValue(0.0);
    // Each row of four mirrors a row of column names. In the sixth row, ShipTEL2 and Discount get
    // empty text while MiscAmt and Amt get 0, and in the seventh PayedAmt gets 0. Only SourceID,
    // OrderType, OrderNo, OrderDate, PayType, ShipDate, POSID and StoreID come from the header.
    const QStringList values{
        textValue(h.SourceID), textValue(h.OrderType), textValue(h.OrderNo), dateValue(h.OrderDate, kind),
        empty, empty, empty, empty,
        empty, empty, empty, empty,
        empty, textValue(h.PayType), dateValue(h.ShipDate, kind), empty,
        empty, empty, empty, empty,
        empty, empty, zero, zero,
        empty, empty, zero, empty,
        empty, textValue(h.POSID), empty, empty,
        textValue(h.StoreID), kind.DbNowFunc};
    return insertRecord(conn, QStringLiteral("PO_H"), columns, values, QStringLiteral("ADD_PO_H"), &h.RNo);
}

bool ADD_PO_I(PurchaseOrderItem& i, DbConnection& conn, const DbKind& kind) {
    // There are 27 names, matched one to one by the values below.
    static const QStringList columns{
        QStringLiteral("SourceID"), QStringLiteral("OrderType"), QStringLiteral("OrderNo"),   QStringLiteral("OrderDate"),
        QStringLiteral("AreaCode"), QStringLiteral("ShipDate"),  QStringLiteral("ShipTime"),  QStringLiteral("PayType"),
        QStringLiteral("ListNo"),   QStringLiteral("TypeNo"),    QStringLiteral("TypeName"),  QStringLiteral("ItemName"),
        QStringLiteral("Price"),    QStringLiteral("PriceType"), QStringLiteral("PriceCap"),  QStringLiteral("Qty"),
        QStringLiteral("Amt"),      QStringLiteral("KPType"),    QStringLiteral("ItemType"),  QStringLiteral("ItemCode"),
        QStringLiteral("DelMark"),  QStringLiteral("Remark"),    QStringLiteral("POSID"),     QStringLiteral("UserID"),
        QStringLiteral("UpdUserID"), QStringLiteral("StoreID"),  QStringLiteral("FileDate")};
    const QString empty = textValue(QString());
    // ListNo is widened to double for numberValue. AreaCode, ShipTime, PriceType, DelMark, Remark,
    // UserID and UpdUserID are left as empty text.
    const QStringList values{
        textValue(i.SourceID), textValue(i.OrderType), textValue(i.OrderNo), dateValue(i.OrderDate, kind),
        empty, dateValue(i.ShipDate, kind), empty, textValue(i.PayType),
        numberValue(double(i.ListNo)), numberValue(i.TypeNo), textValue(i.TypeName), textValue(i.ItemName),
        numberValue(i.Price), empty, textValue(i.PriceCap), numberValue(i.Qty),
        numberValue(i.Amt), textValue(i.KPType), textValue(i.ItemType), textValue(i.ItemCode),
        empty, empty, textValue(i.POSID), empty,
        empty, textValue(i.StoreID), kind.DbNowFunc};
    return insertRecord(conn, QStringLiteral("PO_I"), columns, values, QStringLiteral("ADD_PO_I"), &i.RNo);
}

}  // namespace tcpsrv
