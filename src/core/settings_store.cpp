/*
 * Keeps an INI-style settings file in memory as an ordered list of entries whose group is
 * "app/section", with groups and keys matched ignoring case. Readers use the in-memory copy under
 * the object's mutex. Writers go through update, which takes a lock file beside the store, reloads
 * the file, applies the change and saves the whole file. When no file is set, or the lock or the
 * read fails, the change still lands in memory but is not written, and set or remove return false.
 */
#include "core/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <algorithm>

#include "core/file_utils.h"
#include "core/logs.h"

namespace tcpsrv {
namespace {

QString groupName(const QString& app, const QString& section) { return app + QLatin1Char('/') + section; }

bool sameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The app is the text before the first "/" and the section is everything after it, so "a/b/c"
// gives app "a" and section "b/c".
QString appOf(const QString& group) { return group.section(QLatin1Char('/'), 0, 0); }
QString sectionOf(const QString& group) { return group.section(QLatin1Char('/'), 1); }

// A value that would not survive a plain "Key=Value" line is written in double quotes
// with backslash escapes.
bool needsQuotes(const QString& value) {
    // Leading or trailing blanks need quotes because load trims every line. A leading quote needs
    // them so the value is not read back as a quoted value, and a line break would split the line.
    if (value.isEmpty()) return false;
    return value.front().isSpace() || value.back().isSpace() || value.front() == QLatin1Char('"') ||
           value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'));
}

QString quote(const QString& value) {
    QString out = QStringLiteral("\"");
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default: out += c;
        }
    }
    return out + QLatin1Char('"');
}

// Drops the first and last characters, the quotes. A backslash followed by any other character
// yields that character, so escaped quotes and backslashes come back. A backslash just before the
// closing quote is kept as a literal backslash.
QString unquote(QStringView quoted) {
    QString out;
    for (qsizetype i = 1; i + 1 < quoted.size(); ++i) {
        QChar c = quoted[i];
        if (c == QLatin1Char('\\') && i + 2 < quoted.size()) {
            c = quoted[++i];
            if (c == QLatin1Char('n')) c = QLatin1Char('\n');
            else if (c == QLatin1Char('r')) c = QLatin1Char('\r');
            else if (c == QLatin1Char('t')) c = QLatin1Char('\t');
        }
        out += c;
    }
    return out;
}

QString readValue(QStringView raw) {
    const QStringView value = raw.trimmed();
    // Only a value that both starts and ends with a double quote is unquoted; one opened but not
    // closed is kept as written.
    if (value.size() >= 2 && value.front() == QLatin1Char('"') && value.back() == QLatin1Char('"'))
        return unquote(value);
    return value.toString();
}

}  // namespace

void SettingsStore::open(const QString& file) {
    std::lock_guard lock(mutex_);
    file_ = file;
    load();
}

QString SettingsStore::file() const {
    std::lock_guard lock(mutex_);
    return file_;
}

QString SettingsStore::get(const QString& app, const QString& section, const QString& key,
                           const QString& fallback) const {
    const QString group = groupName(app, section);
    std::lock_guard lock(mutex_);
    for (const Entry& e : entries_)
        if (sameName(e.group, group) && sameName(e.key, key)) return e.value;
    return fallback;
}

void SettingsStore::reload() {
    std::lock_guard lock(mutex_);
    load();
}

// The caller holds mutex_. The change always runs and reports whether it altered entries_. update
// returns true when the change was saved or altered nothing, and false when it lives only in
// memory.
template <typename Change>
bool SettingsStore::update(Change change) {
    if (file_.isEmpty()) {
        change();
        return false;
    }
    const QFileInfo info(file_);
    QDir().mkpath(info.absolutePath());
    // The lock keeps two writers from each replacing the file with their own old copy.
    QLockFile fileLock(file_ + QStringLiteral(".lock"));
    // Waits up to 5 seconds for the lock file; on timeout the change is applied in memory only.
    if (!fileLock.tryLock(5000)) {
        change();
        ErrLog(QStringLiteral("SaveSetting"), Failure{-1, QStringLiteral("the settings store is locked: ") + file_ + QStringLiteral(".lock")});
        return false;
    }
    // Reloading under the file lock picks up writes that other processes made since the last load,
    // so the save below keeps them. A failed load leaves entries_ as they were, so the change then
    // applies to the last copy read.
    if (!load()) {
        // Writing over a file we cannot read would lose what it holds.
        change();
        ErrLog(QStringLiteral("SaveSetting"), Failure{-1, QStringLiteral("the settings store cannot be read: ") + file_});
        return false;
    }
    if (!change()) return true;
    return save();
}

bool SettingsStore::set(const QString& app, const QString& section, const QString& key, const QString& value) {
    const QString group = groupName(app, section);
    std::lock_guard lock(mutex_);
    return update([&] {
        auto lastOfGroup = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (!sameName(it->group, group)) continue;
            if (sameName(it->key, key)) {
                // An unchanged value returns false, so update skips the save and still returns
                // true.
                if (it->value == value) return false;
                it->value = value;
                return true;
            }
            lastOfGroup = it;
        }
        // New keys join the end of their section, so the file keeps one block per section.
        const auto at = lastOfGroup == entries_.end() ? entries_.end() : lastOfGroup + 1;
        entries_.insert(at, Entry{lastOfGroup == entries_.end() ? group : lastOfGroup->group, key, value});
        return true;
    });
}

bool SettingsStore::remove(const QString& app, const QString& section, const QString& key) {
    const QString group = groupName(app, section);
    std::lock_guard lock(mutex_);
    return update([&] {
        // remove_if packs the kept entries to the front and returns the new end. Every entry
        // matching both group and key is dropped, and no match means no save.
        const auto removed = std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
            return sameName(e.group, group) && sameName(e.key, key);
        });
        if (removed == entries_.end()) return false;
        entries_.erase(removed, entries_.end());
        return true;
    });
}

QStringList SettingsStore::applications() const {
    std::lock_guard lock(mutex_);
    QStringList apps;
    for (const Entry& e : entries_) {
        const QString app = appOf(e.group);
        if (!apps.contains(app, Qt::CaseInsensitive)) apps << app;
    }
    return apps;
}

QStringList SettingsStore::sections(const QString& app) const {
    std::lock_guard lock(mutex_);
    QStringList found;
    for (const Entry& e : entries_) {
        if (!sameName(appOf(e.group), app)) continue;
        const QString section = sectionOf(e.group);
        if (!found.contains(section, Qt::CaseInsensitive)) found << section;
    }
    return found;
}

std::vector<std::pair<QString, QString>> SettingsStore::values(const QString& app, const QString& section) const {
    const QString group = groupName(app, section);
    std::lock_guard lock(mutex_);
    std::vector<std::pair<QString, QString>> found;
    for (const Entry& e : entries_)
        if (sameName(e.group, group)) found.emplace_back(e.key, e.value);
    return found;
}

// Returns false only when an existing file cannot be opened, and then leaves entries_ untouched. A
// missing file or empty name empties the store and counts as success.
bool SettingsStore::load() {
    QFile in(file_);
    if (file_.isEmpty() || !in.exists()) {
        entries_.clear();
        return true;
    }
    if (!in.open(QIODevice::ReadOnly)) return false;
    entries_.clear();
    const QString text = QString::fromUtf8(in.readAll());
    QString group;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
        // The section header is trimmed and stored whole as the group, including its "/"
        // separator.
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.sliced(1, line.size() - 2).trimmed().toString();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines before the first section header, or with no key before "=", are skipped.
        if (group.isEmpty() || eq <= 0) continue;
        entries_.push_back(Entry{group, line.left(eq).trimmed().toString(), readValue(line.mid(eq + 1))});
    }
    return true;
}

bool SettingsStore::save() const {
    // Entries of one section are written together, sections in the order they first appear.
    QStringList groups;
    for (const Entry& e : entries_)
        if (!groups.contains(e.group, Qt::CaseInsensitive)) groups << e.group;
    QString text;
    for (const QString& group : groups) {
        // Groups are compared ignoring case, so entries whose group differs only in case are
        // written under the header of the first spelling seen.
        text += QLatin1Char('[') + group + QStringLiteral("]\n");
        for (const Entry& e : entries_)
            if (sameName(e.group, group))
                text += e.key + QLatin1Char('=') + (needsQuotes(e.value) ? quote(e.value) : e.value) + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }

    // The store holds the connection password's hash: a new file and folder are for the
    // owner only; the rewrite keeps the file's mode.
    makeOwnerOnlyPath(QFileInfo(file_).absolutePath());
    createOwnerOnlyFile(file_);
    QSaveFile out(file_);
    // QSaveFile writes to a temporary file and replaces the store only on commit, so a failed
    // write leaves the previous file in place.
    if (out.open(QIODevice::WriteOnly)) {
        if (out.write(text.toUtf8()) >= 0 && out.commit()) return true;
    }
    ErrLog(QStringLiteral("SaveSetting"), fileFailure(out));
    return false;
}

}  // namespace tcpsrv
