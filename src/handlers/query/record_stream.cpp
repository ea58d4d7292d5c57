#include "handlers/query/record_stream.h"

#include <QDateTime>
#include "core/globals.h"
#include "core/server_state.h"
#include "net/request_context.h"

namespace tcpsrv {
namespace {

constexpr QChar kTab(u'\t');
constexpr QChar kTerminator(u'\x03');
constexpr QChar kFieldDelim(u';');

}  // namespace

void appendStreamSafe(QString& out, QStringView text) {
    const qsizetype start = out.size();
    out.append(text);
    QChar* it = out.data() + start;
    QChar* const end = out.data() + out.size();
    for (; it != end; ++it) {
        if (*it == kTab || *it == kFieldDelim || *it == kTerminator) *it = u' ';
    }
}

namespace {

void appendDigits(QString& out, int value, int width) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 11);
    while (n < width) digits[n++] = '0';
    while (n > 0) out.append(QLatin1Char(digits[--n]));
}

// "YYYY/MM/DD", with " HH:mm:SS" unless the time is midnight: the text the database layer
// gives dates, written from the parts because formatting through QDateTime costs
// microseconds per value, which counts on a stream of a million rows.
void appendDate(QString& out, const QDateTime& when) {
    const QDate date = when.date();
    const QTime time = when.time();
    appendDigits(out, date.year(), 4);
    out.append(u'/');
    appendDigits(out, date.month(), 2);
    out.append(u'/');
    appendDigits(out, date.day(), 2);
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0 && time.msec() == 0) return;
    out.append(u' ');
    appendDigits(out, time.hour(), 2);
    out.append(u':');
    appendDigits(out, time.minute(), 2);
    out.append(u':');
    appendDigits(out, time.second(), 2);
}

void appendValue(const DbResult& result, int column, QString& out) {
    if (result.isNull(column)) return;
    if (result.columnClass(column) == ColumnClass::Date) {
        const QVariant value = result.value(column);
        if (value.typeId() == QMetaType::QDateTime) {
            const QDateTime when = value.toDateTime();
            if (when.isValid() && when.date().year() >= 1 && when.date().year() <= 9999) {
                appendDate(out, when);
                return;
            }
        }
        appendStreamSafe(out, result.text(column));  // text the database could not read as a date
        return;
    }
    appendStreamSafe(out, result.text(column));
}

}  // namespace

QString streamValueText(const DbResult& result, int column) {
    QString text;
    appendValue(result, column, text);
    return text;
}

QChar typeLetter(ColumnClass columnClass) {
    switch (columnClass) {
    case ColumnClass::Date: return u'D';
    case ColumnClass::Text: return u'C';
    case ColumnClass::Number: break;
    }
    return u'N';
}

QString namesSegment(const DbResult& result) {
    QString text;
    for (int c = 0; c < result.columnCount(); ++c) {
        if (c > 0) text.append(kTab);
        appendStreamSafe(text, result.columnName(c));
    }
    return text;
}

QString typeSegment(const DbResult& result) {
    QString text = QStringLiteral("DBType_");
    for (int c = 0; c < result.columnCount(); ++c) {
        if (c > 0) text.append(kTab);
        text.append(typeLetter(result.columnClass(c)));
    }
    return text;
}

void appendRecord(const DbResult& result, QString& out) {
    const int columns = result.columnCount();
    for (int c = 0; c < columns; ++c) {
        if (c > 0) out.append(kTab);
        appendValue(result, c, out);
    }
}

QString replyHeader(const RequestContext& ctx, const QString& replyType, qint64 count) {
    return ctx.server.mvAPID + replyType + QStringLiteral("00") + formatCount(count);
}

bool StreamWriter::flush() {
    if (buffer_.isEmpty()) return sink_.connected();
    const bool sent = sink_.send(buffer_);
    buffer_.clear();
    return sent;
}

QString clientGoneText() { return QStringLiteral("the client closed the connection during the reply"); }

StreamOutcome sendRecordStream(RequestContext& ctx, const QString& replyType, DbResult& result,
                               bool withTypes, Failure* failure) {
    const QString& delim = globals().FieldDelim;
    const QString& terminator = globals().MsgTerminator;
    StreamWriter out(ctx.reply);

    if (!result.next()) {
        if (result.failure().isSet()) {
            if (failure) *failure = result.failure();
            return StreamOutcome::ReadFailed;
        }
        out.write(replyHeader(ctx, replyType));
        out.write(terminator);
        return out.flush() ? StreamOutcome::Sent : StreamOutcome::ClientGone;
    }

    QString& text = out.buffer();
    text.append(replyHeader(ctx, replyType));
    text.append(namesSegment(result));
    text.append(delim);
    if (withTypes) {
        text.append(typeSegment(result));
        text.append(delim);
    }
    qint64 records = 0;
    do {
        if (records > 0) text.append(delim);
        appendRecord(result, text);
        ++records;
        if (!out.pieceDone()) return StreamOutcome::ClientGone;
    } while (result.next());

    if (result.failure().isSet()) {
        if (failure) *failure = result.failure();
        return out.flush() ? StreamOutcome::ReadFailed : StreamOutcome::ClientGone;
    }
    text.append(delim);
    text.append(QStringLiteral("RECORD_"));
    text.append(QString::number(records));
    text.append(terminator);
    return out.flush() ? StreamOutcome::Sent : StreamOutcome::ClientGone;
}

}  // namespace tcpsrv
