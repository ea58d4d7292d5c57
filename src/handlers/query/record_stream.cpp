#include "handlers/query/record_stream.h"

#include "core/server_state.h"
#include "net/request_context.h"

namespace tcpsrv {
namespace {

constexpr QChar kTab(u'\t');
constexpr QChar kTerminator(u'\x03');
constexpr QChar kFieldDelim(u';');

// Blanks the terminator, TAB and ";" in out[from...].
void blankDelimitersFrom(QString& out, qsizetype from) {
    QChar* it = out.data() + from;
    QChar* const end = out.data() + out.size();
    for (; it != end; ++it) {
        if (*it == kTab || *it == kFieldDelim || *it == kTerminator) *it = u' ';
    }
}

void appendValue(const DbResult& result, int column, QString& out) {
    const qsizetype start = out.size();
    result.appendStreamText(column, out);
    if (out.size() != start) blankDelimitersFrom(out, start);
}

}  // namespace

void appendStreamSafe(QString& out, QStringView text) {
    const qsizetype start = out.size();
    out.append(text);
    blankDelimitersFrom(out, start);
}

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
    return ctx.config->apid + replyType + QStringLiteral("00") + formatCount(count);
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
    const QString& delim = ctx.config->fieldDelim;
    const QString& terminator = ctx.config->msgTerminator;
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
