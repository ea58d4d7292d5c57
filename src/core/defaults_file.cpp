/*
 * Reads a Big5 "Key=Value" file into a map with upper-cased keys. The map is cleared first, so a
 * file that cannot be opened leaves it empty. A key that appears again replaces its earlier value.
 */
#include "core/defaults_file.h"

#include <QFile>

#include "core/file_utils.h"
#include "core/text_codec.h"

namespace tcpsrv {

bool readDefaultsFile(const QString& path, QMap<QString, QString>* values, Failure* failure) {
    values->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (failure) *failure = fileFailure(file);
        return false;
    }
    // Blank lines and lines starting with "#" or ";" are comments.
    const QString text = decodeBig5(file.readAll());
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Trimming also removes the "\r" that CR LF line endings leave behind.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';')) continue;
        const qsizetype eq = line.indexOf(u'=');
        // Lines with no "=", or with nothing before it, are skipped.
        if (eq <= 0) continue;
        // Only the first "=" splits the line, so "A=b=c" gives the value "b=c".
        values->insert(line.left(eq).trimmed().toString().toUpper(), line.mid(eq + 1).trimmed().toString());
    }
    return true;
}

}  // namespace tcpsrv
