#pragma once
#include <QString>

namespace tcpsrv {

class DbConnection;
class SettingsStore;

// Settings of the receipt printer form (order, pack, take-away and raw kitchen tickets),
// read once when the form is first used; later changes take effect after a restart.
struct ReceiptFormSettings {
    double PrintOrderFontSize = 13;
    QString PrintOrderAddLine = QStringLiteral("N");
    QString PrintPackAddr = QStringLiteral("N");
    QString PrintPackRemark1;
    QString PrintPackRemark2;
    QString chkLPTNoAdjustHS;      // "Y" or ""
    QString chkLPTRemarkDW;        // as stored
    QString ChkOrderSort;          // as stored
    QString CalcService = QStringLiteral("N");
    QString Servicerate = QStringLiteral("10%");
    QString chkNoSeqNo;            // "Y" or ""
    QString chkPrintOrderListAll;  // "Y" or ""
    QString PackSumKPTYPE = QStringLiteral("N");
    QString TakeOutNS = QStringLiteral("N");
    int TMXLT = 90;
};

// Settings of the slip printer form (kitchen list, station slips, item slips).
struct SlipFormSettings {
    QString chkNoSeqNo = QStringLiteral("N");         // "Y" or "N"
    QString chkPrintKPortCust = QStringLiteral("N");
    QString chkKPortItemTime = QStringLiteral("N");
    QString chkPrintKPItemRED = QStringLiteral("N");
    QString chkKListNoAmt = QStringLiteral("N");
    QString chkPrintKPremark;                          // as stored
    QString TakeOutNoSlip = QStringLiteral("N");
    QString KPTakeOutSplit = QStringLiteral("N");
    double KPListFontSize = 12;                        // 13 when chkKListNoAmt is "Y"
    double KPItemFontSize = 18;
    QString KPortFORM;                                 // "", "ORDER" or "KPAlertQty"
    QString KPAddTblName;
    QString KPSortByType;
    QString KPAlertQty;
    QString KPLongSize = QStringLiteral("N");
    double KPSlipMinLen = 0;
    QString KPChangeItemRed = QStringLiteral("N");
    QString KPTakeOutRED = QStringLiteral("N");
    QString KPFire;                                    // "N" reads as ""
    double KPortLP = 110;
    double lblSlipTopMargin = 0;
    QString tableLabel;                                // "桌號" for one customer's layout, else ""
    int TMXLT = 90;
};

// Reads every setting with its default and load rule: parameters from xxPARAM on `db`, the
// others from `settings` (application "VQ3"); the slip form's table label from the INI
// CustName `custName`.
ReceiptFormSettings loadReceiptFormSettings(DbConnection& db, const SettingsStore& settings);
SlipFormSettings loadSlipFormSettings(DbConnection& db, const SettingsStore& settings, const QString& custName);

// TMXLT of section "TM": empty counts as "90"; outside 0..300 becomes 90.
int tmxltFromText(const QString& stored);

// A setting of application "VQ3", section "KP", read at the moment of use; "" when missing.
QString kpSetting(const SettingsStore& settings, const QString& key);

// The printer type values of the routing settings.
enum class PrinterKind {
    None,     // "": the destination is not printed
    Page,     // "EPSONTM", "TM-88II": page channel on a named printer
    PageS1,   // "TM-88S1": second page layout of the order ticket
    RawPort,  // "LPT1", "LPT2", "COM1" ... "COM4": raw channel on that port
    Invalid,  // anything else: the caller reports its printer kind error
};
PrinterKind printerKind(const QString& value);

}  // namespace tcpsrv
