#pragma once
#include "net/request_context.h"

namespace tcpsrv {

// DDMENU: writes the master-data export file into a folder of the server.
bool MsgDDMENU(RequestContext& ctx, const QString& body, QString& result);
// DLMENU: streams the menu items, optionally only those of the configured classes.
bool MsgDownLoadMenu(RequestContext& ctx, const QString& body, QString& result);
// UPDDAT: loads an export file into the main database, one transaction per section.
bool MsgUPDDAT(RequestContext& ctx, const QString& body, QString& result);
// UPDPOD: stores a store's purchase order, replacing an earlier upload of the same number.
bool MsgWriteOrderP(RequestContext& ctx, const QString& body, QString& result);
// TK_ADD: records a sold ticket batch (header and one row per ticket number).
bool MsgAddTK(RequestContext& ctx, const QString& body, QString& result);
// TK_DEL: removes a recorded ticket batch of a store.
bool MsgDeleteTK(RequestContext& ctx, const QString& body, QString& result);

}  // namespace tcpsrv
