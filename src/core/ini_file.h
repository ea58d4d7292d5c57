#pragma once
#include <QList>
#include <QPair>
#include <QString>

namespace tcpsrv {

// Private-profile style INI access: sections and keys match case-insensitively, the first
// match wins, values are cut at 255 characters, lines that are not touched are kept as
// they are when writing. The file is Big5.
QString ReadINI(const QString& file, const QString& section, const QString& key);
void WriteINI(const QString& file, const QString& section, const QString& key, const QString& value);
// Every key of a section with its value, in file order (the first of a repeated key wins).
QList<QPair<QString, QString>> ReadINISection(const QString& file, const QString& section);

}  // namespace tcpsrv
