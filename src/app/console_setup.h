#pragma once
#include <QString>
#include "net/runtime.h"

namespace tcpsrv {

// Prepares the console at start: the ECHO defaults written back to the INI file, the
// console variables kept in the settings store (power-off time, menu classes, the connection
// password), and the start delay announced on the status line.
void InitForm(Runtime& runtime, int startDelaySeconds);

// The notice every connected client gets when the program ends: mvAPID & "TCPCLS" & "00000000".
QString closingNotice(const ServerConfig& config);
// Saves the connection password (as its salted hash) to the settings store.
void saveConnectionPassword(Runtime& runtime);

}  // namespace tcpsrv
