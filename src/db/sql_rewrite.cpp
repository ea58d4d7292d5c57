/*
 * Rewrites a statement by scanning it span by span: each pass finds the end of a quoted string or
 * name, a comment, a word or a single character and copies that span unchanged; only for a bare
 * left or right followed by "(" does it emit the word wrapped in double quotes instead.
 */
#include "db/sql_rewrite.h"

namespace tcpsrv {

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Index just past the quoted section that starts at `i` and closes with `close`
// (a doubled closing character stays inside).
qsizetype skipQuoted(const QString& s, qsizetype i, QChar close) {
    ++i;
    while (i < s.size()) {
        if (s[i] == close) {
            // Doubling escapes ', " and ` but not ]: in "[a]]" the name closes at the first ].
            if (close != u']' && i + 1 < s.size() && s[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // An unclosed quote runs to the end, so the rest is copied unchanged.
    return s.size();
}

}  // namespace

QString quoteLeftRightCalls(const QString& sql) {
    // Fast path: most statements do not mention either word.
    if (!sql.contains(QLatin1String("left"), Qt::CaseInsensitive) &&
        !sql.contains(QLatin1String("right"), Qt::CaseInsensitive))
        return sql;

    QString out;
    out.reserve(sql.size() + 8);
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        qsizetype end = i + 1;
        if (c == u'\'' || c == u'"' || c == u'`') {
            end = skipQuoted(sql, i, c);
        } else if (c == u'[') {
            end = skipQuoted(sql, i, u']');
        } else if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
            // The newline itself is left for the next pass and copied as a single character.
            end = sql.indexOf(u'\n', i);
            end = end < 0 ? sql.size() : end;
        } else if (c == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*') {
            end = sql.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? sql.size() : end + 2;
        } else if (isWordChar(c)) {
            while (end < sql.size() && isWordChar(sql[end])) ++end;
            const QStringView word = QStringView(sql).mid(i, end - i);
            const bool candidate = word.compare(QLatin1String("left"), Qt::CaseInsensitive) == 0 ||
                                   word.compare(QLatin1String("right"), Qt::CaseInsensitive) == 0;
            // A word right after a dot, as in t.left(...), is qualified and stays as it is.
            const bool qualified = i > 0 && sql[i - 1] == u'.';
            if (candidate && !qualified) {
                qsizetype next = end;
                while (next < sql.size() && sql[next].isSpace()) ++next;
                if (next < sql.size() && sql[next] == u'(') {
                    out += u'"';
                    out += word;
                    out += u'"';
                    // Only the word is consumed: in "LEFT (a, 1)" the blank and "(" are copied on
                    // later passes, giving the quoted "LEFT" followed by " (a, 1)".
                    i = end;
                    continue;
                }
            }
        }
        out += QStringView(sql).mid(i, end - i);
        i = end;
    }
    return out;
}

}  // namespace tcpsrv
