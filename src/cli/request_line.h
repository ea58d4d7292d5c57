#pragma once
#include <QString>

namespace tcpsrv::cli {

// A request as a person types it: "TYPE body" or "TYPE:SC body" (sub-code SC, "00" when
// left out), the type in any case. The body may use \t, \n, \r, \\ and \xNN for characters
// that are hard to type; any other backslash stands for itself (C:\IN\A.TXT). A line that starts with "=" is sent as it is after the "=" (the
// whole envelope, system code included).
struct RequestLine {
    QString envelope;  // what goes on the wire, without the terminator
    QString type;      // the request type, upper case ("" for a raw line)
    QString error;     // why the line is not a request
};

RequestLine parseRequestLine(const QString& line, const QString& apid);

// Expands \t, \n, \r, \\ and \xNN; keeps any other backslash.
QString unescape(const QString& text);

}  // namespace tcpsrv::cli
