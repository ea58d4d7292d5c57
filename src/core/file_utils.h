#pragma once
#include <QString>
#include "core/failure.h"

class QFileDevice;

namespace tcpsrv {

// Text before the last "\" or "/"; "" when there is neither.
QString GetPath(const QString& path);
// Text after the last "."; "" when there is none or the name ends with it.
QString GetFileExt(const QString& name);
bool FileExists(const QString& path);
bool DirExists(const QString& path);
QString GetPCName();
QString GetWinUserName();

// Files and folders that hold connection strings or order data (INI file, databases, logs,
// settings store) are for the server's owner only when the server creates them, whatever the
// umask; existing ones keep their mode. True when the file or folder exists afterwards.
bool createOwnerOnlyFile(const QString& path);
bool makeOwnerOnlyPath(const QString& folder);

// Durable files (the intake journal, the ticket spool): writes every byte to a descriptor
// (false on an error), and makes the entries of the folder that holds `path` durable.
bool writeAllBytes(int fd, const QByteArray& bytes);
bool syncFolderOf(const QString& path);
// Puts `bytes` in place of `path`: written owner-only to `tempPath`, synced, and renamed over
// `path` (the caller syncs the folder). False (errno kept, the temporary file removed) when a
// step fails; `failedPath` then names the file it failed on.
bool replaceFileDurably(const QString& path, const QString& tempPath, const QByteArray& bytes, QString* failedPath = nullptr);

// The failure of a system call on `what`, from errno.
Failure systemFailure(const QString& what);

// The failure of a file operation, numbered like the system's file errors
// (53 file not found, 70 permission denied, 75 access error, 76 path not found).
Failure fileFailure(const QFileDevice& file);

}  // namespace tcpsrv
