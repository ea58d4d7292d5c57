/*
 * Computes two figures from ORDERI rows: the service charge of an open order, and a summary
 * pairing each main item with its "A1"/"T1" add-ons. Both read the rows with readOrderItems,
 * report a failed query through ErrLogBox, then walk the rows once in query order.
 */
#include "printing/order_calcs.h"

#include <cmath>
#include "core/logs.h"
#include "db/connection.h"
#include "db/quoting.h"
#include "printing/print_settings.h"
#include "core/numeric_text.h"
#include "printing/print_values.h"
#include "printing/ticket_rows.h"

namespace tcpsrv {

namespace {
const QString kTakeOut = QStringLiteral("外帶");

bool isExemptType(const QString& t) {
    static const QStringList exempt{QStringLiteral("NI"), QStringLiteral("NS"), QStringLiteral("SN"),
                                    QStringLiteral("SX"), QStringLiteral("AN"), QStringLiteral("TN"),
                                    QStringLiteral("IA")};
    return exempt.contains(t);
}
}  // namespace

bool orderServiceCharge(DbConnection& db, const ReceiptFormSettings& settings, const QString& orderPID,
                        double areaNo, double tblNo, const QString& tblName, double* service, double* orderAmt) {
    std::vector<OrderItemRow> rows;
    Failure failure;
    if (!readOrderItems(db,
                        QStringLiteral("SELECT * FROM ORDERI WHERE OPDate Is Null AND OrderPID = ") +
                            QuotStr(orderPID) + QStringLiteral(" ORDER BY RNo"),
                        &rows, &failure)) {
        ErrLogBox(QStringLiteral("frmTM88II_CalcOrderService"), failure);
        return false;
    }
    // An order counts as take-out when it has no table number or its area number is 90 or above.
    const bool takeOutOrder = tblNo == 0 || areaNo >= 90;
    double total = 0, exempt = 0;
    for (const OrderItemRow& r : rows) {
        // A remark that begins with the take-out text overrides the item's own service type.
        const QString servType = r.Remark.left(2) == kTakeOut ? kTakeOut : r.ServType;
        // Rows with an empty RefKPType and a negative price are left out of both the total and the
        // exempt sum.
        if (r.RefKPType.isEmpty() && r.Price < 0) continue;
        total += r.Amt;
        // The listed types are always exempt. Other items, except "NM", are exempt only when
        // TakeOutNS is "Y" and either the order or the item is take-out.
        if (isExemptType(r.ItemType)) exempt += r.Amt;
        else if (r.ItemType != QLatin1String("NM") && settings.TakeOutNS == QLatin1String("Y") &&
                 (takeOutOrder || servType == kTakeOut))
            exempt += r.Amt;
    }
    const double base = total - exempt;
    const double rate = Val(settings.Servicerate);
    const bool doubleTable = tblName.endsWith(QLatin1String("+S"));
    double charge = 0;
    // Rounds half up. A base of 1000 at rate 10 gives 100, or 200 when the table name ends in
    // "+S". With CalcService not "Y", only "+S" tables are charged, at the single rate (100).
    if (settings.CalcService == QLatin1String("Y"))
        charge = std::floor(0.5 + base * rate * (doubleTable ? 2 : 1) / 100);
    else if (doubleTable)
        charge = std::floor(0.5 + base * rate / 100);
    *service = charge;
    *orderAmt = total;
    return true;
}

std::vector<AddOnSummaryRow> addOnSummary(DbConnection& db, const DbKind& kind, const QString& orderPID,
                                          const QString& orderDate, const QString& orderTime, bool listAll) {
    std::vector<AddOnSummaryRow> list;
    QString sql = QStringLiteral("SELECT * FROM ORDERI WHERE OrderPID = ") + QuotStr(orderPID);
    sql += orderDate.isEmpty() ? QStringLiteral("   AND OPDate Is Null")
                               : QStringLiteral("   AND OrderDate = ") + QuotDate(orderDate, kind);
    sql += QStringLiteral("   AND Right(itemname, 2) <> '..' ");
    if (orderTime.isEmpty() || listAll)
        sql += QStringLiteral(" ORDER BY FileDate, ListNo");
    else
        sql += QStringLiteral("   AND OrderTime = ") + QuotStr(orderTime) + QStringLiteral(" ORDER BY ListNo");

    std::vector<OrderItemRow> rows;
    Failure failure;
    if (!readOrderItems(db, sql, &rows, &failure)) {
        ErrLogBox(QStringLiteral("frmTM88II_GetA1T1Remark"), failure);
        // The list is still empty here, since nothing has been built when the query fails.
        return list;
    }
    AddOnSummaryRow group;
    double addOnAmt = 0;
    QString addOns;
    bool open = false;
    auto close = [&] {
        // A main item with no add-on text is not listed.
        if (open && !addOns.trimmed().isEmpty()) {
            group.remarkAndAddOns += addOns;
            group.total = group.mainAmt + addOnAmt;
            list.push_back(group);
        }
    };
    for (const OrderItemRow& r : rows) {
        // An add-on row joins the open group. One met before any main item opens a group as its
        // main item instead.
        if (open && (r.ItemType == QLatin1String("A1") || r.ItemType == QLatin1String("T1"))) {
            if (!addOns.isEmpty()) addOns += QLatin1Char('/');
            addOns += r.ItemName;
            // For example, add-on "Egg" with Qty 2 and Amt 20 appends "Egg", then "x" and "(…)"
            // around the numbers as plainNumber writes them; a "/" separates it from earlier
            // add-ons.
            if (r.Qty > 1) addOns += QStringLiteral("x") + plainNumber(r.Qty);
            if (r.Amt > 0) addOns += QStringLiteral("(") + plainNumber(r.Amt) + QStringLiteral(")");
            addOnAmt += r.Amt;
            continue;
        }
        close();
        group = AddOnSummaryRow{r.ItemName, r.Qty, r.Amt, r.Remark, 0};
        addOns.clear();
        addOnAmt = 0;
        open = true;
    }
    close();
    return list;
}

}  // namespace tcpsrv
