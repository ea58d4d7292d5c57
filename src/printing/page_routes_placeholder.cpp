// Placeholder page forms until the page-printing module provides them; that module
// deletes this file. The definitions are weak so a real definition wins at link time.
#include "core/logs.h"
#include "core/server_state.h"
#include "printing/print_routes.h"

namespace tcpsrv {

namespace {
bool notAvailable(const QString& form) {
    const QString text = pageFormNotAvailableText(form);
    serverState().setStatusMsg(text);
    DispElaMsg(text);
    WriteLog(text);
    return false;
}
}  // namespace

__attribute__((weak)) bool Print_KList(PrintContext&, const QString&, const QString&, const QString&) {
    return notAvailable(QStringLiteral("Print_KList"));
}
__attribute__((weak)) bool PrintOrder(PrintContext&, const QString&, const QString&, bool) {
    return notAvailable(QStringLiteral("PrintOrder"));
}
__attribute__((weak)) bool PrintOrderS1(PrintContext&, const QString&, const QString&, bool) {
    return notAvailable(QStringLiteral("PrintOrderS1"));
}
__attribute__((weak)) bool PrintKPort(PrintContext&, const QString&, const QString&, const QString&,
                                      const QString&, const QString&, const QString&, qint64*) {
    return notAvailable(QStringLiteral("PrintKPort"));
}
__attribute__((weak)) bool PrintToGo(PrintContext&, const QString&, const QString&, const QString&) {
    return notAvailable(QStringLiteral("PrintToGo"));
}
__attribute__((weak)) bool PrintPack(PrintContext&, const QString&, const QString&, const QString&) {
    return notAvailable(QStringLiteral("PrintPack"));
}

}  // namespace tcpsrv
