#pragma once
#include <QString>

namespace tcpsrv {

// The fixed-position request envelope. Positions count decoded characters.
struct Envelope {
    QString systemCode;  // characters 1-4
    QString type;        // characters 5-10, as received
    QString subCode;     // characters 11-12, not trimmed
    QString body;        // characters 13 on, trimmed of spaces
    QString header;      // characters 1-10 as received

    static Envelope split(const QString& request);
};

// A request as the debug log shows it: the bodies of the requests that carry a password
// (TCPCNT, UPDPWD, FTPGET, FTPPUT) are replaced by "****".
QString requestForLog(const QString& request);

// Trims spaces (character 32) only; TAB and other white space stay.
QString trimSpaces(const QString& text);

}  // namespace tcpsrv
