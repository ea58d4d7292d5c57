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
class SettingsStore {
public:
    void open(const QString& file);
    QString file() const;

    QString get(const QString& app, const QString& section, const QString& key,
                const QString& fallback = QString()) const;
    void set(const QString& app, const QString& section, const QString& key, const QString& value);
    void remove(const QString& app, const QString& section, const QString& key);

    // Applications, sections of an application ("Section" names) and the keys/values of one section,
    // in file order, for the settings export.
    QStringList applications() const;
    QStringList sections(const QString& app) const;
    std::vector<std::pair<QString, QString>> values(const QString& app, const QString& section) const;

private:
    struct Entry { QString group; QString key; QString value; };
    void load();
    void save() const;

    mutable std::mutex mutex_;
    QString file_;
    std::vector<Entry> entries_;
};

}  // namespace tcpsrv
