#include "core/defaults_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <mutex>

#include "core/file_utils.h"
#include "core/logs.h"
#include "core/text_codec.h"

namespace tcpsrv {
namespace {

struct DefaultsTable {
    std::mutex mutex;
    bool loaded = false;
    bool lookedBesideProgram = false;  // tried once, so a missing file is logged once
    QHash<QString, QString> values;  // key upper-cased
};

DefaultsTable& table() {
    static DefaultsTable instance;
    return instance;
}

// Lines "Key=Value"; blank lines and lines starting with "#" or ";" are comments.
QHash<QString, QString> parse(const QString& text) {
    QHash<QString, QString> values;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';')) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) continue;
        values.insert(line.left(eq).trimmed().toString().toUpper(), line.mid(eq + 1).trimmed().toString());
    }
    return values;
}

bool loadLocked(DefaultsTable& t, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ErrLog(QStringLiteral("loadDefaultsFile"), fileFailure(file));
        return false;
    }
    t.values = parse(decodeBig5(file.readAll()));
    t.loaded = true;
    return true;
}

}  // namespace

QString defaultsFilePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tcpsrv.defaults"));
}

void loadDefaultsFile(const QString& path) {
    DefaultsTable& t = table();
    std::lock_guard lock(t.mutex);
    loadLocked(t, path);
}

bool defaultsFileLoaded() {
    DefaultsTable& t = table();
    std::lock_guard lock(t.mutex);
    return t.loaded;
}

QString defaultValue(const QString& key) {
    DefaultsTable& t = table();
    std::lock_guard lock(t.mutex);
    if (!t.loaded && !t.lookedBesideProgram) {
        t.lookedBesideProgram = true;
        loadLocked(t, defaultsFilePath());
    }
    return t.values.value(key.toUpper());
}

}  // namespace tcpsrv
