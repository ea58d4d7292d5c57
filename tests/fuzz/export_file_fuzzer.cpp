// The reader of master-data export files: the lines of a file, the fields of a row line and
// the SQL literal of each field. No crash; the fields put the line back together; a literal
// accepted is NULL, a number or one quoted text (so nothing of the file reaches the SQL
// otherwise); and a file without quotes or carriage returns reads as its plain lines.
#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include "core/text_codec.h"
#include "handlers/masterdata/data_file_lines.h"
#include "handlers/masterdata/row_literals.h"

using namespace tcpsrv;

namespace {

bool isOneLiteral(const QString& literal) {
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9.]+([eE][+-]?[0-9]+)?$"));
    if (literal.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 || number.match(literal).hasMatch()) return true;
    if (literal.size() < 2 || !literal.startsWith(u'\'') || !literal.endsWith(u'\'')) return false;
    return !literal.mid(1, literal.size() - 2).remove(QStringLiteral("''")).contains(u'\'');
}

void checkRowLine(const QString& line) {
    QStringList fields;
    splitRowLine(line, &fields);
    if (fields.join(u',') != line) abort();
    for (const QString& field : fields) {
        QString literal, reason;
        if (rowFieldLiteral(field, &literal, &reason)) {
            if (!isOneLiteral(literal)) abort();
        } else if (reason.isEmpty()) {
            abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    DataFileLines lines(file);
    QStringList read;
    QString line, error;
    while (lines.next(&line, &error)) {
        read << line;
        checkRowLine(line);
    }
    if (!error.isEmpty()) abort();  // a buffer always reads, and no line here comes near the limit

    if (!bytes.contains('\'') && !bytes.contains('\r')) {
        QList<QByteArray> plain = bytes.split('\n');
        if (bytes.endsWith('\n') || bytes.isEmpty()) plain.removeLast();
        if (plain.size() != read.size()) abort();
        for (qsizetype i = 0; i < plain.size(); ++i)
            if (decodeBig5(plain[i]) != read[i]) abort();
        if (!read.isEmpty() && lines.lineNumber() != read.size()) abort();
    }
    return 0;
}
