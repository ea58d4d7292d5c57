#pragma once
#include <QString>

namespace tcpsrv {

// Configuration globals fixed at start by InitGlobal and never changed afterwards,
// so every thread may read them without a lock.
struct AppGlobals {
    QString programFolder;   // the folder that plays the program folder (--home)
    QString baseName;        // executable base name, "tcpsrv"
    QString IniFile;
    QString LogFile;
    QString ErrFile;
    QString CurUserID;
    QString CurPCName;
    QString FieldDelim = QStringLiteral(";");
    QString MsgTerminator = QString(QChar(3));
    QString CustName;
    QString CorpName;
    QString Calendar = QStringLiteral("YYYY/MM/DD");
    QString DateSep = QStringLiteral("/");
    QString LogoFile;
    QString AmtFmt = QStringLiteral("#,##0");
    QString CaptionFile;
    QString settingsFile;    // the per-user settings store (--settings)
};

// The one instance; written only during start-up.
AppGlobals& globals();

inline constexpr const char* kVersionText = "4.4";

}  // namespace tcpsrv
