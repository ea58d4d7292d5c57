#pragma once
#include <QString>

namespace tcpsrv {

// A time of day typed as four digits "HHMM": true with `time` replaced by "HH:mm", or false
// with the reason in `message`. An empty time gives `emptyAllowed` and stays empty.
bool CheckTime(QString* time, QString* message, bool emptyAllowed);

}  // namespace tcpsrv
