#pragma once
#include "net/request_context.h"

namespace tcpsrv {

// FTPGET: fetches the files of a remote folder that match a name or pattern into a local folder.
bool MsgFTPGet(RequestContext& ctx, const QString& body, QString& result);
// FTPPUT: sends one file of a local folder to a remote folder.
bool MsgFTPPut(RequestContext& ctx, const QString& body, QString& result);

}  // namespace tcpsrv
