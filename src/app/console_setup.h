#pragma once
#include <QString>

namespace tcpsrv {

// Prepares the console variables: ECHO defaults written back, times, the connection
// password, port, system code, connection count. startDelaySeconds is announced on the
// status line.
bool InitForm(int startDelaySeconds);

// The program's orderly end: the TCPCLS notice text and saving the connection password.
QString closingNotice();
void saveConnectionPassword();

}  // namespace tcpsrv
