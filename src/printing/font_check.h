#pragma once
#include <QString>

namespace tcpsrv {

// Page tickets are laid out in Chinese fonts; without one every Chinese character prints as
// an empty box. Needs the application object (the font database).
bool chineseFontInstalled();
// The warning shown at start and by the ticket renderer when no Chinese font is installed.
QString missingChineseFontText();
QString missingChineseFontHint();

}  // namespace tcpsrv
