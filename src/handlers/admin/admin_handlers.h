#pragma once
#include "net/request_context.h"

namespace tcpsrv {

// Files of the server machine, named by client paths (PATHMAP).
// LSFILE: the files of a folder matching a name or pattern, with their three times.
bool MsgLSFILE(RequestContext& ctx, const QString& body, QString& result);
// RENAME: moves a file to a new path, or to a dated name beside it.
bool MsgRENAME(RequestContext& ctx, const QString& body, QString& result);
// DELRFL: deletes a file.
bool MsgDeleteFile(RequestContext& ctx, const QString& body, QString& result);
// RTMSGF: appends a message to the day's message file of the data folder.
bool MsgRealTimeMsgFile(RequestContext& ctx, const QString& body, QString& result);

// Programs and the server itself.
// EXECFL: starts a program or opens a document (INI ADMIN AllowExec switches it off).
bool MsgExecFile(RequestContext& ctx, const QString& body, QString& result);
// RSTART: every client gets the closing notice, the password is saved, the server restarts.
bool MsgReStart(RequestContext& ctx, const QString& body, QString& result);
// UPDPWD: a new connection password; every connection logs in again.
bool MsgUPDPWD(RequestContext& ctx, const QString& body, QString& result);
// SHUTTM: the daily power-off time.
bool MsgSHUTTM(RequestContext& ctx, const QString& body, QString& result);

// GETREG: the per-user settings as rows of application, section, key and value.
bool MsgGetReg(RequestContext& ctx, const QString& body, QString& result);

}  // namespace tcpsrv
