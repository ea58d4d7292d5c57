#pragma once
#include <QString>
#include <QStringList>
#include <mutex>
#include <utility>
#include <vector>

namespace tcpsrv {

// The per-user settings store (application, section, key -> text), kept in one UTF-8
// file with a section "[Application/Section]" per application and section and lines
// "Key=Value". Thread-safe; every write is saved at once.
//
// Others may edit the file while the server runs (an operator setting a printer, a second
// program on the same store): a write takes the file's lock, reads the file again, changes
// only its own key and replaces the file in one step, so their values are kept. Reads come
// from the copy of the last open, reload or write.
class SettingsStore {
public:
    void open(const QString& file);
    QString file() const;
    // Reads the file again (SIGHUP).
    void reload();

    QString get(const QString& app, const QString& section, const QString& key,
                const QString& fallback = QString()) const;
    // False when the file could not be locked or written (logged); the copy in memory then
    // still holds the new value.
    bool set(const QString& app, const QString& section, const QString& key, const QString& value);
    bool remove(const QString& app, const QString& section, const QString& key);

    // Applications, sections of an application ("Section" names) and the keys/values of one section,
    // in file order, for the settings export.
    QStringList applications() const;
    QStringList sections(const QString& app) const;
    std::vector<std::pair<QString, QString>> values(const QString& app, const QString& section) const;

private:
    struct Entry { QString group; QString key; QString value; };
    // False when the file exists but cannot be read (the copy in memory is kept).
    bool load();
    // Under the file's lock: reads the file again, applies `change` (false: nothing to
    // write) and replaces the file.
    template <typename Change>
    bool update(Change change);
    bool save() const;

    mutable std::mutex mutex_;
    QString file_;
    std::vector<Entry> entries_;
};

}  // namespace tcpsrv
