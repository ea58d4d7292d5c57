#pragma once
#include <QByteArray>
#include <QString>

namespace tcpsrv {

// The wire, the log files, export files and raw printer output use Big5 (code page 950).
// Decoding never fails: bytes that are not valid Big5 become U+FFFD.
QString decodeBig5(QByteArrayView bytes);
// Characters that Big5 cannot hold become "?".
QByteArray encodeBig5(QStringView text);
// The same bytes appended to `out`.
void appendBig5(QByteArray& out, QStringView text);
// True when every byte is below 0x80 (the same text in UTF-8, Latin-1 and Big5).
bool isAscii(QByteArrayView bytes);

}  // namespace tcpsrv
