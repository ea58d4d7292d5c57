#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace tcpsrv {

// An OLE DB style connection string ("Provider=...;Data Source=...;Password=..."), parsed once.
// Keys match case-insensitively; values may be quoted ("..." or '...') or wrapped in {...}.
class ConnectionString {
public:
    struct Pair {
        QString key;       // as written, trimmed
        QString value;     // unwrapped
        qsizetype valueStart = 0;  // span of the raw value in the original text
        qsizetype valueLength = 0;
    };

    explicit ConnectionString(const QString& text);

    const QString& text() const { return text_; }
    const std::vector<Pair>& pairs() const { return pairs_; }
    bool has(const QString& key) const;
    // The first value of any of the keys; "" when none is present.
    QString value(const QString& key) const;
    QString value(std::initializer_list<const char*> keys) const;
    QString provider() const { return value("Provider"); }

    // The text with every Password/PWD value replaced by "****".
    QString masked() const;

private:
    QString text_;
    std::vector<Pair> pairs_;
};

// One ODBC "KEY=value" item, with the value wrapped in {} when it needs it.
QString odbcPair(const QString& key, const QString& value);

}  // namespace tcpsrv
