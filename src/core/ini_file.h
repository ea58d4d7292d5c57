#pragma once
#include <QList>
#include <QPair>
#include <QByteArrayView>
#include <QString>

namespace tcpsrv {

// Private-profile style INI access: sections and keys match case-insensitively, the first
// match wins, values are cut at 255 characters, lines that are not touched are kept as
// they are when writing. The file is Big5.
//
// A file saved in UTF-8 by an editor is recognised and read as UTF-8: one that begins with
// the UTF-8 byte-order mark, or one whose bytes are valid UTF-8 and hold at least one
// multi-byte sequence. (Big5 text is valid UTF-8 only by accident: every byte pair would need
// a lead byte C2-F4 and continuation bytes 80-BF; a short value of such characters alone
// would be taken for UTF-8. An all-ASCII file is the same in both and reads as Big5.)
// Writing keeps the file's encoding and its byte-order mark.
enum class IniEncoding { Big5, Utf8, Utf8WithBom };
IniEncoding iniFileEncoding(const QString& file);
IniEncoding detectIniEncoding(QByteArrayView bytes);

QString ReadINI(const QString& file, const QString& section, const QString& key);
void WriteINI(const QString& file, const QString& section, const QString& key, const QString& value);
// Every key of a section with its value, in file order (the first of a repeated key wins).
QList<QPair<QString, QString>> ReadINISection(const QString& file, const QString& section);

}  // namespace tcpsrv
