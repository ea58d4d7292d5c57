#pragma once
#include <QString>

namespace tcpsrv {

class ServerState;
struct PrintContext;

// A printing message that the operator must see ("連接埠無法使用:" & port, ...): a
// non-blocking notice on the console and a line in the activity log; nothing waits for a click.
void printNotice(PrintContext& ctx, const QString& text);

// Sets StatusMsg and shows it on the console's status line.
void showStatus(ServerState& state, const QString& text);
void showStatus(PrintContext& ctx, const QString& text);

// Sets StatusMsg and writes it to the activity log.
void logStatus(ServerState& state, const QString& text);
void logStatus(PrintContext& ctx, const QString& text);

}  // namespace tcpsrv
