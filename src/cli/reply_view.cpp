#include "cli/reply_view.h"

#include <QRegularExpression>
#include <algorithm>

namespace tcpsrv::cli {

Reply splitReply(const QString& reply) {
    Reply r;
    r.apid = reply.left(4);
    r.type = reply.mid(4, 6);
    r.code = reply.mid(10, 2);
    r.count = reply.mid(12, 6);
    r.text = reply.mid(18);
    r.complete = reply.size() >= 18;
    return r;
}

QString codeMeaning(const QString& code) {
    static const QList<std::pair<QString, QString>> fixed = {
        {QStringLiteral("00"), QStringLiteral("success")},
        {QStringLiteral("01"), QStringLiteral("wrong connection password")},
        {QStringLiteral("02"), QStringLiteral("malformed request")},
        {QStringLiteral("03"), QStringLiteral("login failed")},
        {QStringLiteral("04"), QStringLiteral("wrong system code")},
        {QStringLiteral("05"), QStringLiteral("unknown request type")},
        {QStringLiteral("99"), QStringLiteral("echo failed")},
    };
    for (const auto& [c, meaning] : fixed)
        if (c == code) return meaning;
    bool number = false;
    const int n = code.toInt(&number);
    if (number && n >= 6 && n <= 34) return QStringLiteral("request failed");
    return QStringLiteral("unknown code");
}

bool parseRecordStream(const QString& text, RecordStream* stream) {
    static const QRegularExpression endMarker(QStringLiteral(";RECORD_(\\d+)$"));
    const QRegularExpressionMatch end = endMarker.match(text);
    if (!end.hasMatch()) return false;
    QStringList segments = text.left(end.capturedStart()).split(QLatin1Char(';'));
    *stream = RecordStream{};
    stream->declaredCount = end.captured(1).toInt();
    stream->names = segments.takeFirst().split(QLatin1Char('\t'));
    // The open-items reply has no names segment; its records have the columns of ORDERI.
    if (stream->names == QStringList{QString()})
        stream->names = QStringLiteral("Rno TblName TypeNo ItemName ItemType Price Qty Amt PriceType PriceCap POSID DelMark "
                                       "ItemCode RefKPType Remark OrderPID").split(QLatin1Char(' '));
    if (!segments.isEmpty() && segments.front().startsWith(QLatin1String("DBType_")))
        stream->types = segments.takeFirst().mid(7).split(QLatin1Char('\t'));
    for (const QString& record : segments) stream->records << record.split(QLatin1Char('\t'));
    return true;
}

int displayWidth(QStringView text) {
    int width = 0;
    for (const char32_t c : text.toUcs4()) {
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                          (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                          (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
        width += wide ? 2 : 1;
    }
    return width;
}

QString formatTable(const RecordStream& stream) {
    const int columns = std::max<int>(stream.names.size(),
                                      stream.records.isEmpty() ? 0 : std::max_element(stream.records.begin(), stream.records.end(),
                                          [](const QStringList& a, const QStringList& b) { return a.size() < b.size(); })->size());
    QList<int> widths(columns, 0);
    auto measure = [&](const QStringList& row) {
        for (int i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], displayWidth(printable(row[i])));
    };
    measure(stream.names);
    for (const QStringList& record : stream.records) measure(record);
    auto line = [&](const QStringList& row) {
        QString out;
        for (int i = 0; i < columns; ++i) {
            const QString cell = printable(row.value(i));
            out += cell;
            if (i + 1 < columns) out += QString(widths[i] - displayWidth(cell) + 2, QLatin1Char(' '));
        }
        while (out.endsWith(QLatin1Char(' '))) out.chop(1);
        return out + QLatin1Char('\n');
    };
    QString out = line(stream.names);
    QStringList rules;
    for (int w : widths) rules << QString(w, QLatin1Char('-'));
    out += rules.join(QStringLiteral("  ")) + QLatin1Char('\n');
    for (const QStringList& record : stream.records) out += line(record);
    if (!stream.types.isEmpty()) out += QStringLiteral("(types: %1)\n").arg(stream.types.join(QLatin1Char(' ')));
    out += QStringLiteral("(%1 record%2)\n").arg(stream.declaredCount).arg(stream.declaredCount == 1 ? "" : "s");
    return out;
}

QString printable(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QLatin1Char('\t'))
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else if (c != QLatin1Char('\r'))
            out += c;
    }
    return out;
}

bool parseRowList(const QString& text, RecordStream* stream) {
    if (!text.contains(QLatin1Char('\t'))) return false;
    const QStringList rows = text.split(QLatin1Char(';'));
    const qsizetype tabs = rows.front().count(QLatin1Char('\t'));
    for (const QString& row : rows)
        if (row.count(QLatin1Char('\t')) != tabs) return false;
    *stream = RecordStream{};
    stream->names = rows.front().split(QLatin1Char('\t'));
    for (qsizetype i = 1; i < rows.size(); ++i) stream->records << rows[i].split(QLatin1Char('\t'));
    stream->declaredCount = int(stream->records.size());
    return true;
}

QString formatReply(const QString& reply) {
    const Reply r = splitReply(reply);
    if (!r.complete) return QStringLiteral("short reply: %1\n").arg(printable(reply));
    QString out = QStringLiteral("%1 %2  code %3 (%4)  count %5\n").arg(r.apid, r.type, r.code, codeMeaning(r.code), r.count);
    RecordStream stream;
    if (r.ok() && (parseRecordStream(r.text, &stream) || parseRowList(r.text, &stream))) return out + formatTable(stream);
    if (r.ok() && r.type.compare(QLatin1String("LTable"), Qt::CaseInsensitive) == 0)
        return out + r.text.split(QLatin1Char(';')).join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (r.text.isEmpty()) return out;
    QString text = printable(r.text);
    if (!text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
    return out + text;
}

}  // namespace tcpsrv::cli
