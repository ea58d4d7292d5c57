#pragma once
#include <QString>

namespace tcpsrv {

// Text before the last "\" or "/"; "" when there is neither.
QString GetPath(const QString& path);
// Text after the last "."; "" when there is none or the name ends with it.
QString GetFileExt(const QString& name);
bool FileExists(const QString& path);
bool DirExists(const QString& path);
QString GetPCName();
QString GetWinUserName();

}  // namespace tcpsrv
