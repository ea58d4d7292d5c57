#include "printing/print_notice.h"

#include "core/console.h"
#include "core/globals.h"
#include "core/logs.h"
#include "core/server_state.h"

namespace tcpsrv {

void printNotice(const QString& text) {
    console().notice(globals().baseName, text);
    WriteLog(text);
}

void showStatus(const QString& text) {
    serverState().setStatusMsg(text);
    DispElaMsg(text);
}

}  // namespace tcpsrv
