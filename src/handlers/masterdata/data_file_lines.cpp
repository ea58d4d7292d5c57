#include "handlers/masterdata/data_file_lines.h"

#include "core/text_codec.h"

namespace tcpsrv {

bool DataFileLines::next(QString* line, QString* error) {
    error->clear();
    QByteArray bytes;
    bool inQuote = false;
    bool any = false;
    while (!file_.atEnd()) {
        const QByteArray piece = file_.readLine(kMaxLineBytes);
        if (piece.isEmpty()) {
            *error = QStringLiteral("the file cannot be read: ") + file_.errorString();
            return false;
        }
        if (!any) lineNumber_ = linesRead_ + 1;
        any = true;
        const bool complete = piece.endsWith('\n');
        if (complete) ++linesRead_;
        // Quotes are ASCII and never the trail byte of a Big5 character: bytes can be counted.
        if (piece.count('\'') % 2 == 1) inQuote = !inQuote;
        bytes.append(piece);
        if (complete && !inQuote) break;
        if (bytes.size() > kMaxLineBytes) {
            *error = QStringLiteral("a quoted value is not closed");
            return false;
        }
    }
    if (!any) return false;
    // At the end of the file an open quote is left for the row's own check to report.
    if (bytes.endsWith('\n')) bytes.chop(1);
    if (bytes.endsWith('\r')) bytes.chop(1);
    *line = decodeBig5(bytes);
    return true;
}

}  // namespace tcpsrv
