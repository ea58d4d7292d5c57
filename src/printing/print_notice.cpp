/*
 * Routes printing messages to the operator: printNotice goes to the console and the activity log.
 * showStatus and logStatus both set StatusMsg; one also shows it on the status line, the other
 * writes it to the log.
 */
#include "printing/print_notice.h"

#include "core/logs.h"
#include "printing/print_context.h"

namespace tcpsrv {

void printNotice(PrintContext& ctx, const QString& text) {
    ctx.console.notice(ctx.config.baseName, text);
    WriteLog(text);
}

void showStatus(ServerState& state, const QString& text) {
    state.statusMsg.set(text);
    DispElaMsg(text);
}

void showStatus(PrintContext& ctx, const QString& text) { showStatus(ctx.state, text); }

void logStatus(ServerState& state, const QString& text) {
    state.statusMsg.set(text);
    WriteLog(text);
}

void logStatus(PrintContext& ctx, const QString& text) { logStatus(ctx.state, text); }

}  // namespace tcpsrv
