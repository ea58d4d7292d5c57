/*
 * Builds record-stream replies: a header, column names, optional type letters, then each row's
 * values as Big5 bytes. TAB, ";" and the terminator inside any value are blanked, so they can only
 * appear as separators. StreamWriter buffers the encoded bytes and sends them in pieces.
 * sendRecordStream drives the whole sequence, reading one row at a time and stopping as soon as a
 * piece cannot be sent. Blanking uses the fixed characters here, while the record delimiter and
 * terminator that are written come from the server config.
 */
#include "handlers/query/record_stream.h"

#include "core/server_state.h"
#include "net/request_context.h"

#include <cstdint>
#include <cstring>

namespace tcpsrv {
namespace {

constexpr QChar kTab(u'\t');
constexpr QChar kTerminator(u'\x03');
constexpr QChar kFieldDelim(u';');

// Blanks the terminator, TAB and ";" in out[from...].
void blankDelimitersFrom(QString& out, qsizetype from) {
    // Only the part from `from` on is touched, so separators already written stay.
    QChar* it = out.data() + from;
    QChar* const end = out.data() + out.size();
    for (; it != end; ++it) {
        if (*it == kTab || *it == kFieldDelim || *it == kTerminator) *it = u' ';
    }
}

void blankDelimiters(char* it, char* const end) {
    for (; it != end; ++it) {
        if (*it == '\t' || *it == ';' || *it == '\x03') *it = ' ';
    }
}

// Whether one of the eight bytes is TAB, ";" or the terminator (a byte equal to the
// searched one turns to zero after the xor; the classic zero-byte test finds it).
bool hasDelimiter(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
    // A byte that equals the searched character becomes zero after the xor, and this expression
    // then sets that byte's high bit; for example ';' xor ';' is 0.
    const auto zeroByte = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
    return (zeroByte(word ^ (kOnes * '\t')) | zeroByte(word ^ (kOnes * ';')) | zeroByte(word ^ (kOnes * '\x03'))) != 0;
}

// The same on Big5 bytes: no trail byte of a Big5 pair is below 0x40, so these bytes are
// always the characters themselves. Eight bytes are looked at in one step; values hardly
// ever hold a delimiter.
void blankDelimitersFrom(QByteArray& out, qsizetype from) {
    char* it = out.data() + from;
    char* const end = out.data() + out.size();
    // Whole 8-byte blocks are copied into a word with memcpy, which avoids an unaligned read; only
    // a block with a hit is blanked byte by byte.
    for (; end - it >= 8; it += 8) {
        std::uint64_t word;
        std::memcpy(&word, it, 8);
        if (hasDelimiter(word)) blankDelimiters(it, it + 8);
    }
    // The last block of fewer than 8 bytes is checked byte by byte.
    blankDelimiters(it, end);
}

template <typename Out>
void appendValue(const DbResult& result, int column, Out& out) {
    const qsizetype start = out.size();
    // The text or the Big5 form of the value is chosen at compile time by the buffer type.
    if constexpr (std::is_same_v<Out, QString>) result.appendStreamText(column, out);
    else result.appendStreamBytes(column, out);
    // Only the newly appended value is blanked; a null value appends nothing and is skipped.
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
    // Number and any other class give 'N'.
    return u'N';
}

QString namesSegment(const DbResult& result) {
    QString text;
    for (int c = 0; c < result.columnCount(); ++c) {
        if (c > 0) text.append(kTab);
        // Column names are blanked too, so an odd name cannot split the names segment.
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

void appendRecord(const DbResult& result, QByteArray& out) {
    const int columns = result.columnCount();
    for (int c = 0; c < columns; ++c) {
        if (c > 0) out.append('\t');
        appendValue(result, c, out);
    }
}

QString replyHeader(const RequestContext& ctx, const QString& replyType, qint64 count) {
    // The header is mvAPID, the reply type, "00" and the formatted count.
    return ctx.config->apid + replyType + QStringLiteral("00") + formatCount(count);
}

bool StreamWriter::flush() {
    // With nothing buffered nothing is sent, and the answer is just whether the client is still
    // connected.
    if (buffer_.isEmpty()) return sink_.connected();
    QByteArray piece;
    piece.reserve(kPieceBytes + 4096);
    // The swap hands the filled buffer to the send and leaves buffer_ with freshly reserved room,
    // so the next piece does not reallocate.
    piece.swap(buffer_);
    return sink_.sendBytes(std::move(piece));
}

StreamWriter::StreamWriter(RequestContext& ctx) : sink_(ctx.reply), running_(ctx.running) {
    buffer_.reserve(kPieceBytes + 4096);
}

bool StreamWriter::flushPiece() {
    // The first full piece moves the thread to background priority and marks the request long, for
    // as long as the writer lives; each later piece gives way to short requests first.
    if (!background_) {
        background_.emplace();
        if (running_) running_->turnLong();
    } else if (running_) {
        running_->giveWay();
    }
    return flush();
}

QString clientGoneText() { return QStringLiteral("the client closed the connection during the reply"); }

StreamOutcome sendRecordStream(RequestContext& ctx, const QString& replyType, DbResult& result,
                               bool withTypes, Failure* failure) {
    const QString& delim = ctx.config->fieldDelim;
    const QString& terminator = ctx.config->msgTerminator;
    StreamWriter out(ctx);

    // With no first row, a read failure is told apart from an empty result; an empty result sends
    // the header and the terminator with no names segment.
    if (!result.next()) {
        if (result.failure().isSet()) {
            if (failure) *failure = result.failure();
            return StreamOutcome::ReadFailed;
        }
        out.write(replyHeader(ctx, replyType));
        out.write(terminator);
        return out.flush() ? StreamOutcome::Sent : StreamOutcome::ClientGone;
    }

    // The header, names and type segments share a piece with the first rows.
    out.append(replyHeader(ctx, replyType));
    out.append(namesSegment(result));
    out.append(delim);
    if (withTypes) {
        out.append(typeSegment(result));
        out.append(delim);
    }
    QByteArray& bytes = out.bytes();
    // The delimiter is encoded once and reused between records.
    const QByteArray delimBytes = encodeBig5(delim);
    qint64 records = 0;
    do {
        // The delimiter goes between records only, since the one after the names or type segment
        // is already written.
        if (records > 0) bytes.append(delimBytes);
        appendRecord(result, bytes);
        ++records;
        if (!out.pieceDone()) return StreamOutcome::ClientGone;
    } while (result.next());

    if (result.failure().isSet()) {
        if (failure) *failure = result.failure();
        // A read failure after some rows sends what was buffered without the end marker or
        // terminator.
        return out.flush() ? StreamOutcome::ReadFailed : StreamOutcome::ClientGone;
    }
    // The end is the delimiter, "RECORD_" and the row count, then the terminator, for example
    // ";RECORD_12" and the terminator.
    out.append(delim);
    out.append(QStringLiteral("RECORD_"));
    out.append(QString::number(records));
    out.append(terminator);
    return out.flush() ? StreamOutcome::Sent : StreamOutcome::ClientGone;
}

}  // namespace tcpsrv
