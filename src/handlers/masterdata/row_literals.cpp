/*
 * Turns one row line of an export file into SQL literals. splitRowLine cuts the line into fields,
 * and rowFieldLiteral accepts a field only when it is a single literal.
 */
#include "handlers/masterdata/row_literals.h"

#include <QRegularExpression>

namespace tcpsrv {

namespace {

bool isQuotedText(const QString& value) {
    const qsizetype n = value.size();
    if (n < 2 || value[0] != u'\'' || value[n - 1] != u'\'') return false;
    for (qsizetype i = 1; i < n - 1; ++i) {
        if (value[i] != u'\'') continue;
        // Inside the literal, quotes may appear only in pairs: "'a''b'" passes, "'a'b'" fails at
        // its second quote, and "'''" fails because the pair would run into the closing quote.
        if (i + 1 >= n - 1 || value[i + 1] != u'\'') return false;  // a quote that ends the literal early
        ++i;
    }
    return true;
}

bool isNumber(const QString& value) {
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return number.match(value).hasMatch();
}

}  // namespace

bool splitRowLine(const QString& line, QStringList* fields) {
    fields->clear();
    bool inQuote = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // A doubled quote toggles twice, so "'it''s, ok',3" splits only at the last comma. An odd
        // number of quotes leaves inQuote set, which makes the function return false.
        if (c == u'\'') {
            inQuote = !inQuote;
        } else if (c == u',' && !inQuote) {
            fields->append(line.mid(start, i - start));
            start = i + 1;
        }
    }
    fields->append(line.mid(start));
    return !inQuote;
}

bool rowFieldLiteral(const QString& field, QString* literal, QString* reason) {
    QString value = field.trimmed();
    if (value.isEmpty()) {
        *literal = QStringLiteral("NULL");
        return true;
    }
    if (value.startsWith(u'#')) value.replace(u'#', u'\'');
    if (value.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 || isNumber(value) || isQuotedText(value)) {
        *literal = value;
        return true;
    }
    *reason = QStringLiteral("the value is not one literal: ") + value.left(80);
    return false;
}

}  // namespace tcpsrv
