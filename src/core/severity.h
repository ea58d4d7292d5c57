#pragma once
#include <QString>

namespace tcpsrv {

// How bad the event of a console row is. The grid and the log files do not show it; the
// console lines on standard error carry its word.
enum class Severity { Info, Warning, Error };
QString severityWord(Severity severity);  // "info", "warning", "error"

}  // namespace tcpsrv
