#include "orders/order_records.h"

#include <QStringList>
#include "core/logs.h"
#include "db/connection.h"
#include "db/db_kind.h"
#include "db/quoting.h"
#include "db/record_insert.h"
#include "core/numeric_text.h"
#include "printing/print_values.h"

namespace tcpsrv {

namespace {

QString text(const QVariant& v) { return QuotStr(v.isNull() ? QString() : v.toString()); }
QString number(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("0");
    bool ok = false;
    const double d = v.metaType().id() == QMetaType::QString ? 0 : v.toDouble(&ok);
    return plainNumber(ok ? d : Val(v.toString()));
}

}  // namespace

QString orderHeaderInsertSql(const OrderHeader& h, const DbKind& kind) {
    const auto date = [&kind](const QVariant& v) { return QuotDate(v, kind); };
    static const QStringList columns{
        QStringLiteral("OPDate"),      QStringLiteral("OrderPID"),    QStringLiteral("OrderDate"),
        QStringLiteral("AreaNo"),      QStringLiteral("TblNo"),       QStringLiteral("TblName"),
        QStringLiteral("TblSeq"),      QStringLiteral("OrderAmt"),    QStringLiteral("CheckNo"),
        QStringLiteral("BillTime"),    QStringLiteral("CustTotal"),   QStringLiteral("CustCount01"),
        QStringLiteral("CustCount02"), QStringLiteral("CustCount03"), QStringLiteral("CustCount04"),
        QStringLiteral("ServID"),      QStringLiteral("UserID"),      QStringLiteral("Remark"),
        QStringLiteral("POSID"),       QStringLiteral("StoreID"),     QStringLiteral("FileDate")};
    const QStringList values{date(h.OPDate),       text(h.OrderPID),    date(h.OrderDate),   number(h.AreaNo),
                             number(h.TblNo),      text(h.TblName),     number(h.TblSeq),    number(h.OrderAmt),
                             text(h.CheckNo),      text(h.BillTime),    number(h.CustTotal), text(h.CustCount01),
                             text(h.CustCount02),  text(h.CustCount03), text(h.CustCount04), text(h.ServID),
                             text(h.UserID),       text(h.Remark),      text(h.POSID),       text(h.StoreID),
                             kind.DbNowFunc};
    return insertSql(QStringLiteral("ORDERH"), columns, values);
}

QString orderItemInsertSql(const OrderItem& i, const DbKind& kind) {
    const auto date = [&kind](const QVariant& v) { return QuotDate(v, kind); };
    static const QStringList columns{
        QStringLiteral("OPDate"),     QStringLiteral("OrderPID"),    QStringLiteral("OrderDate"),
        QStringLiteral("OrderTime"),  QStringLiteral("TblName"),     QStringLiteral("TblSeq"),
        QStringLiteral("TypeNo"),     QStringLiteral("ListNo"),      QStringLiteral("ItemName"),
        QStringLiteral("ItemType"),   QStringLiteral("Price"),       QStringLiteral("Qty"),
        QStringLiteral("Amt"),        QStringLiteral("PriceType"),   QStringLiteral("PriceCap"),
        QStringLiteral("KPort"),      QStringLiteral("POSID"),       QStringLiteral("DelMark"),
        QStringLiteral("KPMark"),     QStringLiteral("Remark"),      QStringLiteral("ItemCode"),
        QStringLiteral("OrderUserID"), QStringLiteral("RefCheckNo"), QStringLiteral("RefKPType"),
        QStringLiteral("ServType"),   QStringLiteral("KSMark"),      QStringLiteral("StoreID"),
        QStringLiteral("UpdDate"),    QStringLiteral("FileDate")};
    const QStringList values{date(i.OPDate),      text(i.OrderPID),    date(i.OrderDate),  text(i.OrderTime),
                             text(i.TblName),     number(i.TblSeq),    number(i.TypeNo),   number(i.ListNo),
                             text(i.ItemName),    text(i.ItemType),    number(i.Price),    number(i.Qty),
                             number(i.Amt),       text(i.PriceType),   text(i.PriceCap),   text(i.KPort),
                             text(i.POSID),       text(i.DelMark),     text(i.KPMark),     text(i.Remark),
                             text(i.ItemCode),    text(i.OrderUserID), text(i.RefCheckNo), text(i.RefKPType),
                             text(i.ServType),    text(i.KSMark),      text(i.StoreID),    QStringLiteral("NULL"),
                             kind.DbNowFunc};
    return insertSql(QStringLiteral("ORDERI"), columns, values);
}

bool addOrderHeader(OrderHeader& header, DbConnection& conn, const DbKind& kind) {
    return executeInsert(conn, orderHeaderInsertSql(header, kind), QStringLiteral("ADD_ORDERH"), &header.RNo);
}

bool addOrderItem(OrderItem& item, DbConnection& conn, const DbKind& kind) {
    return executeInsert(conn, orderItemInsertSql(item, kind), QStringLiteral("ADD_ORDERI"), &item.RNo);
}

}  // namespace tcpsrv
