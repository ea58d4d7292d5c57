/*
 * Checks the font database for any Traditional Chinese family, and supplies the fixed warning text
 * and install hint used when none is found.
 */
#include "printing/font_check.h"

#include <QFontDatabase>
#include <QStringList>

namespace tcpsrv {

bool chineseFontInstalled() { return !QFontDatabase::families(QFontDatabase::TraditionalChinese).isEmpty(); }

QString missingChineseFontText() {
    return QStringLiteral("no Chinese (CJK) font found: page tickets would print Chinese text as empty boxes");
}

QString missingChineseFontHint() { return QStringLiteral("install fonts-noto-cjk or fonts-arphic-uming"); }

}  // namespace tcpsrv
