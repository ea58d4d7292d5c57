#include "printing/print_settings.h"

#include <mutex>
#include <optional>
#include "core/globals.h"
#include "core/settings_store.h"
#include "db/parameters.h"
#include "core/numeric_text.h"
#include "printing/print_values.h"

namespace tcpsrv {

namespace {

const QString kApp = QStringLiteral("VQ3");
const QString kKP = QStringLiteral("KP");

QString kp(const QString& key) { return settings().get(kApp, kKP, key); }
QString yesOrEmpty(const QString& key) { return kp(key) == QLatin1String("Y") ? QStringLiteral("Y") : QString(); }
QString yesOrNo(const QString& key) {
    return kp(key) == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N");
}

// Parameter lookups leave the default when no row (or an empty value) is found.
struct Params {
    DbConnection& db;
    void text(const char* id, QString& target) const {
        QString value;
        if (getParamValue(db, QString::fromLatin1(id), &value)) target = value;
    }
    void upper(const char* id, QString& target) const {
        QString value;
        if (getParamValue(db, QString::fromLatin1(id), &value)) target = value.toUpper();
    }
    void number(const char* id, double& target) const {
        QString value;
        if (getParamValue(db, QString::fromLatin1(id), &value)) target = Val(value);
    }
};

int tmxlt() { return tmxltFromText(settings().get(kApp, QStringLiteral("TM"), QStringLiteral("TMXLT"))); }

}  // namespace

int tmxltFromText(const QString& stored) {
    const double value = Val(stored.isEmpty() ? QStringLiteral("90") : stored);
    return (value < 0 || value > 300) ? 90 : static_cast<int>(value);
}

QString kpSetting(const QString& key) { return kp(key); }

ReceiptFormSettings loadReceiptFormSettings(DbConnection& db) {
    const Params p{db};
    ReceiptFormSettings s;
    p.number("PrintOrderFontSize", s.PrintOrderFontSize);
    p.upper("PrintOrderAddLine", s.PrintOrderAddLine);
    p.upper("PrintPackAddr", s.PrintPackAddr);
    p.text("PrintPackRemark1", s.PrintPackRemark1);
    p.text("PrintPackRemark2", s.PrintPackRemark2);
    s.chkLPTNoAdjustHS = yesOrEmpty(QStringLiteral("chkLPTNoAdjustHS"));
    s.chkLPTRemarkDW = kp(QStringLiteral("chkLPTRemarkDW"));
    s.ChkOrderSort = kp(QStringLiteral("ChkOrderSort"));
    p.upper("CalcService", s.CalcService);
    p.text("Servicerate", s.Servicerate);
    s.chkNoSeqNo = yesOrEmpty(QStringLiteral("chkNoSeqNo"));
    s.chkPrintOrderListAll = yesOrEmpty(QStringLiteral("chkPrintOrderListAll"));
    p.upper("PackSumKPTYPE", s.PackSumKPTYPE);
    p.upper("TakeOutNS", s.TakeOutNS);
    s.TMXLT = tmxlt();
    return s;
}

SlipFormSettings loadSlipFormSettings(DbConnection& db) {
    const Params p{db};
    SlipFormSettings s;
    s.chkNoSeqNo = yesOrNo(QStringLiteral("chkNoSeqNo"));
    s.chkPrintKPortCust = yesOrNo(QStringLiteral("chkPrintKPortCust"));
    s.chkKPortItemTime = yesOrNo(QStringLiteral("chkKPortItemTime"));
    s.chkPrintKPItemRED = yesOrNo(QStringLiteral("chkPrintKPItemRED"));
    s.chkKListNoAmt = yesOrNo(QStringLiteral("chkKListNoAmt"));
    s.chkPrintKPremark = kp(QStringLiteral("chkPrintKPremark"));
    p.upper("TakeOutNoSlip", s.TakeOutNoSlip);
    p.upper("KPTakeOutSplit", s.KPTakeOutSplit);
    s.KPListFontSize = s.chkKListNoAmt == QLatin1String("Y") ? 13 : 12;
    p.number("KPListFontSize", s.KPListFontSize);
    p.number("KPItemFontSize", s.KPItemFontSize);
    if (s.KPItemFontSize < 9) s.KPItemFontSize = 18;
    if (kp(QStringLiteral("KPortFORM")) == QLatin1String("Y")) s.KPortFORM = QStringLiteral("ORDER");
    p.upper("KPAddTblName", s.KPAddTblName);
    p.upper("KPSortByType", s.KPSortByType);
    p.upper("KPAlertQty", s.KPAlertQty);
    if (s.KPAlertQty == QLatin1String("Y")) s.KPortFORM = QStringLiteral("KPAlertQty");
    p.upper("KPLongSize", s.KPLongSize);
    p.number("KPSlipMinLen", s.KPSlipMinLen);
    p.upper("KPChangeItemRed", s.KPChangeItemRed);
    p.upper("KPTakeOutRED", s.KPTakeOutRED);
    p.upper("KPFire", s.KPFire);
    if (s.KPFire == QLatin1String("N")) s.KPFire.clear();
    s.KPortLP = Val(kp(QStringLiteral("KPortLP")));
    if (s.KPortLP < 100 || s.KPortLP > 200) s.KPortLP = 110;
    s.lblSlipTopMargin = Val(kp(QStringLiteral("lblSlipTopMargin")));
    if (globals().CustName == QStringLiteral("松濤閣")) s.tableLabel = QStringLiteral("桌號");
    s.TMXLT = tmxlt();
    return s;
}

const ReceiptFormSettings& receiptFormSettings(DbConnection& db) {
    static std::mutex mutex;
    static std::optional<ReceiptFormSettings> loaded;
    std::lock_guard lock(mutex);
    if (!loaded) loaded = loadReceiptFormSettings(db);
    return *loaded;
}

const SlipFormSettings& slipFormSettings(DbConnection& db) {
    static std::mutex mutex;
    static std::optional<SlipFormSettings> loaded;
    std::lock_guard lock(mutex);
    if (!loaded) loaded = loadSlipFormSettings(db);
    return *loaded;
}

PrinterKind printerKind(const QString& value) {
    static const QStringList ports{QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("COM1"),
                                   QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")};
    if (value.isEmpty()) return PrinterKind::None;
    if (ports.contains(value)) return PrinterKind::RawPort;
    if (value == QLatin1String("EPSONTM") || value == QLatin1String("TM-88II")) return PrinterKind::Page;
    if (value == QLatin1String("TM-88S1")) return PrinterKind::PageS1;
    return PrinterKind::Invalid;
}

}  // namespace tcpsrv
