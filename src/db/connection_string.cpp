/*
 * Splits a semicolon-separated "key=value" text once into an ordered list of pairs, keeping each
 * unwrapped value and the span of its raw text. The constructor finds each piece's "=" and hands
 * the value syntax to readValue, which handles quoted and braced values with doubled closers.
 * Lookups scan the list in order with case-insensitive keys, so the first of duplicate keys wins.
 * odbcPair goes the other way and writes one ODBC item, wrapping the value in braces when needed.
 */
#include "db/connection_string.h"

#include "core/logs.h"

namespace tcpsrv {

namespace {

// Reads a value starting at `pos` (after "="); returns the unwrapped value and moves `pos`
// to the ";" that ends it (or the end of the text).
QString readValue(const QString& s, qsizetype& pos, qsizetype* rawStart, qsizetype* rawLength) {
    while (pos < s.size() && s[pos] == u' ') ++pos;
    *rawStart = pos;
    QString value;
    // A value that opens with ", ' or { is wrapped, and for { the closer is }; inside, a doubled
    // closer is kept once. For example, {a}}b} reads as a}b with a raw length of 7.
    if (pos < s.size() && (s[pos] == u'"' || s[pos] == u'\'' || s[pos] == u'{')) {
        const QChar close = s[pos] == u'{' ? u'}' : s[pos];
        ++pos;
        while (pos < s.size()) {
            if (s[pos] == close) {
                // A doubled closing character stands for itself.
                if (pos + 1 < s.size() && s[pos + 1] == close) {
                    value += close;
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            value += s[pos++];
        }
        *rawLength = pos - *rawStart;
        while (pos < s.size() && s[pos] != u';') ++pos;
        return value;
    }
    // An unwrapped value runs to the next ";", so it cannot contain one. The value is trimmed, but
    // the raw span keeps the spaces before the ";".
    const qsizetype end = s.indexOf(u';', pos);
    const qsizetype stop = end < 0 ? s.size() : end;
    value = s.mid(pos, stop - pos).trimmed();
    *rawLength = stop - pos;
    pos = stop;
    return value;
}

}  // namespace

ConnectionString::ConnectionString(const QString& text) : text_(text) {
    qsizetype pos = 0;
    while (pos < text_.size()) {
        const qsizetype eq = text_.indexOf(u'=', pos);
        const qsizetype semi = text_.indexOf(u';', pos);
        // A ";" that comes before the next "=" means the piece has no "=". For example, "a;b=c"
        // skips "a" and then reads b=c.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A piece without "=": skip it.
            if (semi < 0) break;
            pos = semi + 1;
            continue;
        }
        Pair pair;
        pair.key = text_.mid(pos, eq - pos).trimmed();
        pos = eq + 1;
        pair.value = readValue(text_, pos, &pair.valueStart, &pair.valueLength);
        // A piece such as "=x" has its value consumed but is not stored, so has() never matches an
        // empty key.
        if (!pair.key.isEmpty()) pairs_.push_back(pair);
        // pos now sits on the ";" or at the end; stepping past the end ends the loop.
        ++pos;  // past ";"
    }
}

bool ConnectionString::has(const QString& key) const {
    for (const Pair& p : pairs_)
        if (p.key.compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString ConnectionString::value(const QString& key) const {
    for (const Pair& p : pairs_)
        if (p.key.compare(key, Qt::CaseInsensitive) == 0) return p.value;
    return QString();
}

QString ConnectionString::value(std::initializer_list<const char*> keys) const {
    for (const char* key : keys)
        if (has(QLatin1String(key))) return value(QLatin1String(key));
    return QString();
}

QString ConnectionString::masked() const { return maskSecrets(text_); }

QString odbcPair(const QString& key, const QString& value) {
    // Any ";" or brace, or an outer space, makes the value wrapped. For example, key K with value
    // a}b gives K={a}}b}, which readValue reads back as a}b.
    const bool wrap = value.contains(u';') || value.contains(u'{') || value.contains(u'}') ||
                      value.startsWith(u' ') || value.endsWith(u' ');
    if (!wrap) return key + u'=' + value;
    QString escaped = value;
    escaped.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return key + QStringLiteral("={") + escaped + u'}';
}

}  // namespace tcpsrv
