#include "core/logs.h"
#include "handlers/query/chosen_connection.h"
#include "handlers/query/query_handlers.h"
#include "handlers/query/record_stream.h"
#include "handlers/query/store_routing.h"

namespace tcpsrv {
namespace {

const QString kProc = QStringLiteral("fmTCPSrv_MsgSelect");

bool fail(const Failure& failure, QString& result) {
    ErrLog(kProc, failure);
    result = failure.description;
    return false;
}

// The part of a statement that goes into a log line.
QString logExcerpt(const QString& sql) {
    constexpr int kMax = 200;
    return sql.size() <= kMax ? sql : sql.left(kMax) + QStringLiteral("...");
}

}  // namespace

// SELECT: runs the body on the main or menu database, or on a store's database when it
// names one after " USE ", and streams the rows back as a record stream.
bool MsgSelect(RequestContext& ctx, const QString& body, QString& result) {
    result.clear();
    // The store connection outlives the rows read from it; both end with this request.
    std::unique_ptr<DbConnection> storeConn;
    std::unique_ptr<DbResult> rows;
    Failure failure;

    if (splitStoreStatement(body, nullptr, nullptr)) {
        DbConnection* mainConn = ctx.db.main(&failure);
        if (!mainConn) return fail(failure, result);
        if (!QueryFromStoreDB(ctx, *mainConn, body, rows, storeConn, result)) return false;
    } else {
        if (!body.contains(QStringLiteral("From"), Qt::CaseInsensitive)) {
            result = QStringLiteral("不正確的SQL 查詢指令");
            WriteLog(ctx.slotLabel() + QStringLiteral(" SELECT ") + result + QStringLiteral(": ") + logExcerpt(body));
            return false;
        }
        DbConnection* conn = chosenConnection(ctx, &failure);
        if (!conn) return fail(failure, result);
        rows = conn->queryLarge(body, &failure);
        if (!rows) return fail(failure, result);
    }

    const bool withTypes = ctx.subCode != QLatin1String("00");
    switch (sendRecordStream(ctx, QStringLiteral("SELECT"), *rows, withTypes, &failure)) {
    case StreamOutcome::Sent:
        return true;
    case StreamOutcome::ClientGone:
        failure = Failure{-1, clientGoneText()};
        break;
    case StreamOutcome::ReadFailed:
        break;
    }
    rows.reset();
    return fail(failure, result);
}

}  // namespace tcpsrv
