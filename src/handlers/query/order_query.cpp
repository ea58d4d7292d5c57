// QRYODR and QSTODR: the open (not yet billed) items of one dining table.
#include "core/date_format.h"
#include "core/logs.h"
#include "db/quoting.h"
#include "handlers/query/query_handlers.h"
#include "handlers/query/record_stream.h"

namespace tcpsrv {
namespace {

// Selects the items of one dining table whose order header has no BillTime. Items with no matching
// header also pass, because the left join leaves h.BillTime null. Only rows with no opdate or the
// current operating date are kept. An operating date that cannot be parsed is passed to QuotDate
// as an empty QVariant.
QString openItemsSql(const QString& tableName, const QString& opDate, const DbKind& kind) {
    const QDateTime date = parseDateTime(opDate);
    return QStringLiteral("Select i.Rno , i.TblName , i.TypeNo , i.ItemName , i.ItemType , ") +
           QStringLiteral("  i.Price , i.Qty , i.Amt , i.PriceType , i.PriceCap ,i.POSID , ") +
           QStringLiteral(" i.DelMark , i.ItemCode , i.RefKPType , i.Remark ,i.orderPID From OrderI i  ") +
           QStringLiteral(" left join orderH h on ( i.orderDate = h.orderdate And i.orderPID = h.orderpid )") +
           QStringLiteral(" Where ( h.BillTime = '' or h.BillTime is null) ") + QStringLiteral("   And i.TblName = ") +
           QuotStr(tableName) + QStringLiteral("   And ( i.opdate is null or i.opdate = ") +
           QuotDate(date.isValid() ? QVariant(date) : QVariant(), kind) + QStringLiteral(")") +
           QStringLiteral(" Order by i.orderpid , i.Filedate , i.listNO ");
}

}  // namespace

// The header goes out first; the records follow, each after ";", then a terminator, and
// the end marker as a second terminated piece.
bool MsgQryOrder(RequestContext& ctx, const QString& body, QString& result) {
    static const QString kProc = QStringLiteral("fmTCPSrv_MsgQryOrder");
    const QString& delim = ctx.config->fieldDelim;
    const QString& terminator = ctx.config->msgTerminator;
    // The reply is streamed directly, so `result` carries no text either way.
    result.clear();

    StreamWriter out(ctx);
    out.write(replyHeader(ctx, QStringLiteral("QryOdr")));
    Failure failure;
    std::unique_ptr<DbResult> rows;
    // Without a main connection `rows` stays null, and `failure` may or may not have been set by
    // main().
    if (DbConnection* conn = ctx.db.main(&failure)) rows = conn->query(openItemsSql(body, ctx.service->curOpDate, ctx.service->kind), &failure);
    qint64 records = 0;
    if (rows) {
        while (rows->next()) {
            out.append(delim);
            appendRecord(*rows, out.bytes());
            ++records;
            // A piece that cannot be sent means the client is gone, and no more rows are read.
            if (!out.pieceDone()) {
                failure = Failure{-1, clientGoneText()};
                break;
            }
        }
        // A read failure replaces the client-gone failure, so the log shows the database reason.
        if (rows->failure().isSet()) failure = rows->failure();
    } else if (!failure.isSet()) {
        failure = Failure{-1, QStringLiteral("the main database is not open")};
    }
    if (failure.isSet()) {
        // The result set is released before the buffered bytes are sent.
        rows.reset();
        // On failure whatever was buffered still goes out, meaning the header and the rows read so
        // far, with no end marker or terminator.
        out.flush();
        ErrLogBox(kProc, failure);
        return false;
    }
    // With ";" as the delimiter and three rows this ends as "<terminator>;RECORD_3<terminator>";
    // the header itself always carries count 0.
    out.write(terminator + delim + QStringLiteral("RECORD_") + QString::number(records) + terminator);
    out.flush();
    return true;
}

}  // namespace tcpsrv
