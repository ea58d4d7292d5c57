/*
 * Loads the receipt-form and slip-form settings from two sources: parameters looked up by id on
 * the database, and flags from the settings store's "KP" section, normalized to "Y", "" or "N".
 * Each loader starts from its struct's defaults and overwrites fields in a fixed order, so some
 * steps depend on fields set just before them. printerKind maps a routing value to the channel
 * that prints it.
 */
#include "printing/print_settings.h"

#include "core/settings_store.h"
#include "db/parameters.h"
#include "core/numeric_text.h"
#include "printing/print_values.h"

namespace tcpsrv {

namespace {

const QString kApp = QStringLiteral("VQ3");
const QString kKP = QStringLiteral("KP");

// The KP settings as the forms read them at load.
struct KpSettings {
    const SettingsStore& store;
    QString text(const QString& key) const { return kpSetting(store, key); }
    QString yesOrEmpty(const QString& key) const {
        return text(key) == QLatin1String("Y") ? QStringLiteral("Y") : QString();
    }
    QString yesOrNo(const QString& key) const {
        return text(key) == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N");
    }
    // TMXLT is read from section "TM", not "KP", and both loaders share the same clamp.
    int tmxlt() const { return tmxltFromText(store.get(kApp, QStringLiteral("TM"), QStringLiteral("TMXLT"))); }
};

// Parameter lookups leave the default when no row (or an empty value) is found.
struct Params {
    DbConnection& db;
    void text(const char* id, QString& target) const {
        QString value;
        if (getParamValue(db, QString::fromLatin1(id), &value)) target = value;
    }
    // Upper-casing lets a stored "y" pass the later comparisons with "Y".
    void upper(const char* id, QString& target) const {
        QString value;
        if (getParamValue(db, QString::fromLatin1(id), &value)) target = value.toUpper();
    }
    void number(const char* id, double& target) const {
        QString value;
        if (getParamValue(db, QString::fromLatin1(id), &value)) target = Val(value);
    }
};

}  // namespace

int tmxltFromText(const QString& stored) {
    // Empty becomes 90 and so does anything outside 0..300; in-range values are truncated, e.g.
    // "350" gives 90 and "120.7" gives 120.
    const double value = Val(stored.isEmpty() ? QStringLiteral("90") : stored);
    return (value < 0 || value > 300) ? 90 : static_cast<int>(value);
}

QString kpSetting(const SettingsStore& settings, const QString& key) { return settings.get(kApp, kKP, key); }

ReceiptFormSettings loadReceiptFormSettings(DbConnection& db, const SettingsStore& settings) {
    const Params p{db};
    const KpSettings kp{settings};
    ReceiptFormSettings s;
    p.number("PrintOrderFontSize", s.PrintOrderFontSize);
    p.upper("PrintOrderAddLine", s.PrintOrderAddLine);
    p.upper("PrintPackAddr", s.PrintPackAddr);
    p.text("PrintPackRemark1", s.PrintPackRemark1);
    p.text("PrintPackRemark2", s.PrintPackRemark2);
    s.chkLPTNoAdjustHS = kp.yesOrEmpty(QStringLiteral("chkLPTNoAdjustHS"));
    s.chkLPTRemarkDW = kp.text(QStringLiteral("chkLPTRemarkDW"));
    s.ChkOrderSort = kp.text(QStringLiteral("ChkOrderSort"));
    p.upper("CalcService", s.CalcService);
    p.text("Servicerate", s.Servicerate);
    s.chkNoSeqNo = kp.yesOrEmpty(QStringLiteral("chkNoSeqNo"));
    s.chkPrintOrderListAll = kp.yesOrEmpty(QStringLiteral("chkPrintOrderListAll"));
    p.upper("PackSumKPTYPE", s.PackSumKPTYPE);
    p.upper("TakeOutNS", s.TakeOutNS);
    s.TMXLT = kp.tmxlt();
    return s;
}

SlipFormSettings loadSlipFormSettings(DbConnection& db, const SettingsStore& settings, const QString& custName) {
    const Params p{db};
    const KpSettings kp{settings};
    SlipFormSettings s;
    s.chkNoSeqNo = kp.yesOrNo(QStringLiteral("chkNoSeqNo"));
    s.chkPrintKPortCust = kp.yesOrNo(QStringLiteral("chkPrintKPortCust"));
    s.chkKPortItemTime = kp.yesOrNo(QStringLiteral("chkKPortItemTime"));
    s.chkPrintKPItemRED = kp.yesOrNo(QStringLiteral("chkPrintKPItemRED"));
    s.chkKListNoAmt = kp.yesOrNo(QStringLiteral("chkKListNoAmt"));
    s.chkPrintKPremark = kp.text(QStringLiteral("chkPrintKPremark"));
    p.upper("TakeOutNoSlip", s.TakeOutNoSlip);
    p.upper("KPTakeOutSplit", s.KPTakeOutSplit);
    // This default is set before the lookup so a stored KPListFontSize still overrides it; with
    // chkKListNoAmt "Y" and no parameter row the size is 13.
    s.KPListFontSize = s.chkKListNoAmt == QLatin1String("Y") ? 13 : 12;
    p.number("KPListFontSize", s.KPListFontSize);
    p.number("KPItemFontSize", s.KPItemFontSize);
    // Any value under 9, including a stored 0, falls back to 18.
    if (s.KPItemFontSize < 9) s.KPItemFontSize = 18;
    if (kp.text(QStringLiteral("KPortFORM")) == QLatin1String("Y")) s.KPortFORM = QStringLiteral("ORDER");
    p.upper("KPAddTblName", s.KPAddTblName);
    p.upper("KPSortByType", s.KPSortByType);
    p.upper("KPAlertQty", s.KPAlertQty);
    // Runs after the KPortFORM check, so KPAlertQty "Y" replaces an "ORDER" form.
    if (s.KPAlertQty == QLatin1String("Y")) s.KPortFORM = QStringLiteral("KPAlertQty");
    p.upper("KPLongSize", s.KPLongSize);
    p.number("KPSlipMinLen", s.KPSlipMinLen);
    p.upper("KPChangeItemRed", s.KPChangeItemRed);
    p.upper("KPTakeOutRED", s.KPTakeOutRED);
    p.upper("KPFire", s.KPFire);
    // "N" is cleared so readers only need to test KPFire for non-empty.
    if (s.KPFire == QLatin1String("N")) s.KPFire.clear();
    s.KPortLP = Val(kp.text(QStringLiteral("KPortLP")));
    // Values outside 100..200 fall back to 110, e.g. 250 gives 110.
    if (s.KPortLP < 100 || s.KPortLP > 200) s.KPortLP = 110;
    s.lblSlipTopMargin = Val(kp.text(QStringLiteral("lblSlipTopMargin")));
    // Only this one customer name sets a table label; for every other name it stays empty.
    if (custName == QStringLiteral("松濤閣")) s.tableLabel = QStringLiteral("桌號");
    s.TMXLT = kp.tmxlt();
    return s;
}

PrinterKind printerKind(const QString& value) {
    static const QStringList ports{QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("COM1"),
                                   QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")};
    if (value.isEmpty()) return PrinterKind::None;
    // The match is exact and case-sensitive, so "lpt1" falls through to Invalid.
    if (ports.contains(value)) return PrinterKind::RawPort;
    if (value == QLatin1String("EPSONTM") || value == QLatin1String("TM-88II")) return PrinterKind::Page;
    if (value == QLatin1String("TM-88S1")) return PrinterKind::PageS1;
    return PrinterKind::Invalid;
}

}  // namespace tcpsrv
