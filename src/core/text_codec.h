#pragma once
#include <QByteArray>
#include <QString>

namespace tcpsrv {

// The wire, the log files, export files and raw printer output use Big5 (code page 950).
// Decoding never fails: bytes that are not valid Big5 become U+FFFD.
QString decodeBig5(QByteArrayView bytes);
// Characters that Big5 cannot hold become "?".
QByteArray encodeBig5(QStringView text);

}  // namespace tcpsrv
