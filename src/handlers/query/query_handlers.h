/*
 * Declares the query and schema request handlers. They all share one signature: the request
 * context, the message body, and a `result` string that receives failure text, with the bool
 * telling whether the request was served.
 */
#pragma once
#include "net/request_context.h"

namespace tcpsrv {

bool MsgSelect(RequestContext& ctx, const QString& body, QString& result);
bool MsgLTable(RequestContext& ctx, const QString& body, QString& result);
bool MsgLField(RequestContext& ctx, const QString& body, QString& result);
bool MsgLFldSchema(RequestContext& ctx, const QString& body, QString& result);
bool MsgListIndex(RequestContext& ctx, const QString& body, QString& result);
bool MsgQryOrder(RequestContext& ctx, const QString& body, QString& result);
bool StoreView(RequestContext& ctx, const QString& body, QString& result);
bool MsgGetUser(RequestContext& ctx, const QString& body, QString& result);

}  // namespace tcpsrv
