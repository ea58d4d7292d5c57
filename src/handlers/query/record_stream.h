#pragma once
#include <QString>
#include <optional>
#include "core/failure.h"
#include "core/text_codec.h"
#include "db/connection.h"
#include "net/reply_sink.h"
#include "net/short_requests_first.h"
#include "platform/thread_priority.h"

namespace tcpsrv {

struct RequestContext;

// The value text of one column of the current row as a record stream carries it: null as
// "", dates as "YYYY/MM/DD" (midnight) or "YYYY/MM/DD HH:mm:SS", everything else in its
// ordinary text form; the terminator, TAB and ";" become a blank so a value cannot
// desynchronise a client.
QString streamValueText(const DbResult& result, int column);

// Appends `text` to `out` with the terminator, TAB and ";" replaced by a blank.
void appendStreamSafe(QString& out, QStringView text);

// "D", "C" or "N": the type letter of a column class.
QChar typeLetter(ColumnClass columnClass);

// The column names, TAB-separated (no delimiter after them).
QString namesSegment(const DbResult& result);
// "DBType_" and one type letter per column, TAB-separated (no delimiter after them).
QString typeSegment(const DbResult& result);
// Appends the current row's values, TAB-separated, as Big5 bytes.
void appendRecord(const DbResult& result, QByteArray& out);

// The 18-character success header: mvAPID, the reply type, "00" and the count.
QString replyHeader(const RequestContext& ctx, const QString& replyType, qint64 count = 0);

// Collects a reply as Big5 bytes and hands it to the sink in pieces of 64 KiB, so a long
// stream costs few sends and never more memory than one piece. A reply that runs past its
// first piece is long work: from then on its thread runs at background priority and gives
// way to short requests between its pieces, so the short requests of other clients go first.
class StreamWriter {
public:
    static constexpr qsizetype kPieceBytes = 64 * 1024;

    explicit StreamWriter(RequestContext& ctx);

    // The bytes waiting to be sent; append to them, then call pieceDone().
    QByteArray& bytes() { return buffer_; }
    void append(QStringView text) { appendBig5(buffer_, text); }
    // Sends the buffer once it is large enough. False when the client is gone.
    bool pieceDone() { return buffer_.size() < kPieceBytes || flushPiece(); }
    bool write(QStringView text) {
        append(text);
        return pieceDone();
    }
    // Sends whatever is waiting. False when the client is gone.
    bool flush();

private:
    bool flushPiece();

    ReplySink& sink_;
    ShortRequestsFirst::Running* running_;
    QByteArray buffer_;
    std::optional<platform::BackgroundPriority> background_;
};

// How a record stream ended.
enum class StreamOutcome {
    Sent,        // the whole reply, terminator included, is on its way
    ClientGone,  // the client disconnected; the stream stopped at once
    ReadFailed,  // reading a row failed; `failure` tells why. Whatever was read before is sent.
};

// Sends `result` as a record stream under `replyType`: header, names segment, the type
// segment when `withTypes`, the records, end marker and terminator; a result without rows
// is the header and the terminator. Rows are read and sent one at a time.
StreamOutcome sendRecordStream(RequestContext& ctx, const QString& replyType, DbResult& result,
                               bool withTypes, Failure* failure);

// The description of a stream that stopped because the client went away.
QString clientGoneText();

}  // namespace tcpsrv
