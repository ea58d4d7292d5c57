#pragma once
#include "net/request_context.h"

namespace tcpsrv {

// The login reply: which kinds of database stand behind the server.
bool MsgTCPCNT(RequestContext& ctx, const QString& body, QString& result);
// The IP echo of a store: records the client's address in Store and custdata.
bool MsgIPEcho(RequestContext& ctx, const QString& body, QString& result);
// One statement that returns no rows; replies with the rows affected.
bool MsgServer(RequestContext& ctx, const QString& body, QString& result);
// A short text about the server machine.
bool MsglsInfo(RequestContext& ctx, const QString& body, QString& result);

// The kind text of TCPCNT for a main and (when open) menu provider: "SQL4.4", "JET4.4_SQL"...
QString loginKindText(const QString& mainProvider, bool menuOk, const QString& menuProvider);

}  // namespace tcpsrv
