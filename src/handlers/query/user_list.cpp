/*
 * Answers GETUSR by reading user IDs, names and passwords from the menu database's ID_User table,
 * ordered by group then user, and streaming them to the client; any failure is logged and its text
 * returned in result.
 */
#include "core/logs.h"
#include "handlers/query/query_handlers.h"
#include "handlers/query/record_stream.h"

namespace tcpsrv {

// GETUSR: the users of the menu database as a record stream without type segment.
bool MsgGetUser(RequestContext& ctx, const QString&, QString& result) {
    static const QString kProc = QStringLiteral("fmTCPSrv_MsgGetUser");
    result.clear();
    Failure failure;
    std::unique_ptr<DbResult> rows;
    if (DbConnection* conn = ctx.db.menu(&failure)) {
        rows = conn->query(QStringLiteral("Select UserID , UserName , UserPWD From ID_User ") +
                               QStringLiteral(" Order by GrpID , UserID "),
                           &failure);
    }
    if (rows) {
        switch (sendRecordStream(ctx, QStringLiteral("GetUsr"), *rows, false, &failure)) {
        case StreamOutcome::Sent: return true;
        case StreamOutcome::ClientGone: failure = Failure{-1, clientGoneText()}; break;
        case StreamOutcome::ReadFailed: break;
        }
    }
    // A path that got here without a recorded failure still logs and returns a text.
    if (!failure.isSet()) failure = Failure{-1, QStringLiteral("the menu database is not open")};
    ErrLog(kProc, failure);
    result = failure.description;
    return false;
}

}  // namespace tcpsrv
