#include "printing/page_fonts.h"

#include <QHash>
#include <cmath>

namespace tcpsrv {

namespace {

// Noto CJK has real bold faces; the AR PL faces (one weight each) stay behind them for a
// machine without Noto.
const QString kSerifCJK = QStringLiteral("Noto Serif CJK TC");
const QString kSansCJK = QStringLiteral("Noto Sans CJK TC");
const QString kMing = QStringLiteral("AR PL UMing TW");
const QString kKai = QStringLiteral("AR PL UKai TW");
const QString kSans = QStringLiteral("Liberation Sans");

}  // namespace

QStringList substituteFamilies(const QString& fontName) {
    static const QHash<QString, QStringList> table = {
        {QStringLiteral("細明體"), {kSerifCJK, kMing}},
        {QStringLiteral("新細明體"), {kSerifCJK, kMing}},
        {QStringLiteral("標楷體"), {kKai, kSerifCJK, kMing}},
        {QStringLiteral("Arial"), {kSans, kSansCJK, kMing}},
        {QStringLiteral("8 cpi"), {kSansCJK, kMing}},
        {QStringLiteral("8 cpi (RED)"), {kSansCJK, kMing}},
    };
    const auto found = table.constFind(fontName.trimmed());
    if (found != table.constEnd())
        return *found;
    // An unknown name is used as it is, with the Chinese face behind it.
    return {fontName.trimmed(), kSerifCJK, kMing};
}

DeviceFont deviceFontOf(const QString& fontName) {
    const QString name = fontName.trimmed();
    if (name == QLatin1String("8 cpi (RED)"))
        return DeviceFont::Red;
    if (name == QLatin1String("8 cpi"))
        return DeviceFont::Black;
    if (name == QLatin1String("control"))
        return DeviceFont::Control;
    return DeviceFont::None;
}

QFont pageFont(const QString& fontName, double points, bool bold, bool underline) {
    QFont font;
    font.setFamilies(substituteFamilies(fontName));
    font.setPixelSize(std::max(1, int(std::lround(points * 20))));
    font.setBold(bold);
    font.setUnderline(underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

}  // namespace tcpsrv
