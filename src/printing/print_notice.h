#pragma once
#include <QString>

namespace tcpsrv {

// A printing message that the operator must see ("連接埠無法使用:" & port, ...): a
// non-blocking notice on the console and a line in the activity log; nothing waits for a click.
void printNotice(const QString& text);

// Sets StatusMsg and shows it on the console's status line.
void showStatus(const QString& text);

}  // namespace tcpsrv
