#pragma once
#include <QString>

namespace tcpsrv {

// Fixes IniFile, LogFile and ErrFile, trims both logs (a file over 102,400 bytes is
// deleted) and reads the PARAM keys CustName ... CaptionFile into globals().
// iniName defaults to "IDPARAM.INI"; an empty iniPath puts the INI file in "../DAT" and
// the logs in "../LOG" beside the program folder.
bool InitGlobal(const QString& iniName = QString(), const QString& iniPath = QString());

// Deletes the file when it is longer than limitBytes.
void trimLogFile(const QString& path, qint64 limitBytes = 102400);

}  // namespace tcpsrv
