// INI round trip: whatever the file held before, a value written with WriteINI reads back
// with ReadINI, and the other keys written keep theirs.
#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include "core/ini_file.h"
#include "core/text_codec.h"

using namespace tcpsrv;

namespace {

// A value the private-profile rules keep as written: one line, nothing to trim, not wrapped in
// quotes, at most 255 characters, all of it Big5, and its Big5 bytes not taken for UTF-8 text
// (pairs outside the standard table can also be valid UTF-8: a file of them alone is read as
// UTF-8, as an editor that saved it in UTF-8 would mean).
bool keepsAsWritten(const QString& value) {
    if (value.size() > 255 || value.trimmed() != value) return false;
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) || value.contains(QChar(0))) return false;
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        return false;
    const QByteArray big5 = encodeBig5(value);
    return decodeBig5(big5) == value && detectIniEncoding(big5) == IniEncoding::Big5;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.INI"));
    // Layout: a byte n, n bytes of prior file content, then writes of
    // [section index, key index, value length, value bytes...].
    size_t at = 0;
    const size_t prior = size ? data[at++] : 0;
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) abort();
        const size_t n = std::min(prior, size - at);
        f.write(reinterpret_cast<const char*>(data + at), qsizetype(n));
        at += n;
    }
    QMap<QPair<QString, QString>, QString> written;
    while (at + 3 <= size) {
        const QString section = QStringLiteral("S%1").arg(data[at] % 3);
        const QString key = QStringLiteral("Key%1").arg(data[at + 1] % 4);
        const size_t n = std::min<size_t>(data[at + 2], size - at - 3);
        const QString value = decodeBig5(QByteArrayView(reinterpret_cast<const char*>(data + at + 3), qsizetype(n)));
        at += 3 + n;
        WriteINI(path, section, key, value);
        if (keepsAsWritten(value)) written[{section.toUpper(), key.toUpper()}] = value;
        else written.remove({section.toUpper(), key.toUpper()});
    }
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        if (ReadINI(path, it.key().first, it.key().second) != it.value()) abort();
    return 0;
}
