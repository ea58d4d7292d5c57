/*
 * Gives each of the eight query and schema handlers a body that ignores its request, sets the
 * reply text to "not available yet" and reports failure.
 */
#include "handlers/query/query_handlers.h"

namespace tcpsrv {

// Placeholders until the query handlers land.
static bool notYet(QString& result) {
    result = QStringLiteral("not available yet");
    // Follows the handlers' failure convention of false with the text to report in `result`.
    return false;
}

bool MsgSelect(RequestContext&, const QString&, QString& result) { return notYet(result); }
bool MsgLTable(RequestContext&, const QString&, QString& result) { return notYet(result); }
bool MsgLField(RequestContext&, const QString&, QString& result) { return notYet(result); }
bool MsgLFldSchema(RequestContext&, const QString&, QString& result) { return notYet(result); }
bool MsgListIndex(RequestContext&, const QString&, QString& result) { return notYet(result); }
bool MsgQryOrder(RequestContext&, const QString&, QString& result) { return notYet(result); }
bool StoreView(RequestContext&, const QString&, QString& result) { return notYet(result); }
bool MsgGetUser(RequestContext&, const QString&, QString& result) { return notYet(result); }

}  // namespace tcpsrv
