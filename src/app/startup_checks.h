#pragma once
#include <QLockFile>
#include <QString>

namespace tcpsrv {

// The checks that end a start before the server is built. Each returns "" when all is well,
// else the one line that says what is wrong.

// The program folder is created when missing and must take a new file (the logs, the INI
// file, the lock file and the embedded database are written there).
QString programFolderProblem(const QString& programFolder);
// The database scripts folder (db/) and the defaults file of the install folder.
QString installFolderProblem(const QString& installFolder);
// Why the program folder's lock could not be taken: another instance holds it, or the lock
// file cannot be written. `job` names the one-off job that asked ("--init-database"), empty
// for the server itself.
QString lockProblem(const QLockFile& lock, const QString& programFolder, const QString& job);

// The one warning for an INI file saved in UTF-8; "" for a Big5 (or all-ASCII) file.
QString iniEncodingWarning(const QString& iniFile);

// Writes "tcpsrv: error: <text>" on standard error and returns `status`, for
// `return endAtStart(...)` in main.
int endAtStart(int status, const QString& text);

}  // namespace tcpsrv
