#pragma once
#include <QString>
#include <vector>

namespace tcpsrv {

class DbConnection;
struct DbKind;
struct ReceiptFormSettings;

// Service charge of an open order over all its open items: `service`, and `orderAmt` the sum
// of the items. False (out-values unchanged) after reporting a failure under
// "frmTM88II_CalcOrderService".
bool orderServiceCharge(DbConnection& db, const ReceiptFormSettings& settings, const QString& orderPID,
                        double areaNo, double tblNo, const QString& tblName, double* service, double* orderAmt);

// One row of the add-on summary: a main item and the text of its "A1"/"T1" add-ons.
struct AddOnSummaryRow {
    QString mainName;
    double mainQty = 0;
    double mainAmt = 0;
    QString remarkAndAddOns;  // the main item's remark immediately followed by the add-on text
    double total = 0;         // main amount plus add-on amount
};

// The add-on summary of an order: all batches when `orderTime` is empty or `listAll`, else
// the batch only; the order date (written for database `kind`) when given, else the open
// items. A failure is reported under "frmTM88II_GetA1T1Remark" and the list holds what was
// built so far.
std::vector<AddOnSummaryRow> addOnSummary(DbConnection& db, const DbKind& kind, const QString& orderPID,
                                          const QString& orderDate, const QString& orderTime, bool listAll);

}  // namespace tcpsrv
