/*
 * Picks the menu or the main database by the request's SubCode and makes sure a failure reason is
 * set whenever no connection comes back.
 */
#include "handlers/query/chosen_connection.h"

namespace tcpsrv {

DbConnection* chosenConnection(RequestContext& ctx, Failure* failure) {
    const bool menu = ctx.subCode == QLatin1String("04");
    Failure why;
    DbConnection* conn = menu ? ctx.db.menu(&why) : ctx.db.main(&why);
    // A null connection without a reason still gets number -1 and a text, so callers always have
    // something to log.
    if (!conn && !why.isSet()) {
        why.number = -1;
        why.description = menu ? QStringLiteral("the menu database is not open")
                               : QStringLiteral("the main database is not open");
    }
    if (failure) *failure = why;
    return conn;
}

}  // namespace tcpsrv
