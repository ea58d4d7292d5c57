#pragma once
#include <QString>

namespace tcpsrv {

// SQLite reads LEFT and RIGHT as join keywords, so calls such as left(name, 2) fail to parse.
// Returns the statement with every such call (outside string literals, quoted names and
// comments; any letter case; blanks allowed before "(") turned into a quoted function name:
// "left"(name, 2). Everything else is kept byte for byte.
QString quoteLeftRightCalls(const QString& sql);

}  // namespace tcpsrv
