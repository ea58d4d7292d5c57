#include "handlers/masterdata/data_file_lines.h"

#include "core/text_codec.h"

namespace tcpsrv {

bool DataFileLines::next(QString* line, QString* error) {
    error->clear();
    bytes_.resize(0);
    bool inQuote = false;
    bool any = false;
    while (!file_.atEnd()) {
        const qint64 n = file_.readLine(piece_.data(), piece_.size());
        if (n <= 0) {
            *error = QStringLiteral("the file cannot be read: ") + file_.errorString();
            return false;
        }
        const QByteArrayView piece(piece_.constData(), n);
        if (!any) lineNumber_ = linesRead_ + 1;
        any = true;
        const bool complete = piece.endsWith('\n');
        if (complete) ++linesRead_;
        // Quotes are ASCII and never the trail byte of a Big5 character: bytes can be counted.
        if (piece.count('\'') % 2 == 1) inQuote = !inQuote;
        bytes_.append(piece);
        if (complete && !inQuote) break;
        if (bytes_.size() > kMaxLineBytes) {
            *error = QStringLiteral("a quoted value is not closed");
            return false;
        }
    }
    if (!any) return false;
    // At the end of the file an open quote is left for the row's own check to report.
    qsizetype end = bytes_.size();
    if (end > 0 && bytes_[end - 1] == '\n') --end;
    if (end > 0 && bytes_[end - 1] == '\r') --end;
    *line = decodeBig5(QByteArrayView(bytes_.constData(), end));
    return true;
}

}  // namespace tcpsrv
