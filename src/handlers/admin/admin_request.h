#pragma once
#include <QString>
#include "net/request_context.h"

namespace tcpsrv {

// The argument of LSFILE and RENAME: characters 7 and on, trimmed of blanks.
QString argumentAfterSixCharacters(const QString& body);
// The argument of DELRFL, EXECFL, UPDPWD and SHUTTM: everything from the first blank on,
// trimmed; false when the body has no blank.
bool argumentAfterFirstBlank(const QString& body, QString* argument);

// The local path of an existing ordinary file (or folder) named in the client's form; false
// when the root has no mapping, the path leaves its root or nothing of that kind is there.
bool existingLocalFile(const RequestContext& ctx, const QString& clientPath, QString* localPath);
bool existingLocalFolder(const RequestContext& ctx, const QString& clientPath, QString* localPath);

// The folder with "\" appended unless it ends with a separator already ("" stays "").
QString withSeparator(const QString& folder);

// An activity-log line naming the requesting client: "<text> (<peer>(<slot>))".
void logAdminAction(const RequestContext& ctx, const QString& text);

// Sends the success reply; a connection that has gone is written to the error log under `proc`.
void sendAdminReply(RequestContext& ctx, const QString& proc, const QString& type, const QString& text);

}  // namespace tcpsrv
