#include "platform/wildcard.h"

namespace tcpsrv::platform {
namespace {

bool sameLetter(QChar a, QChar b) { return a == b || a.toCaseFolded() == b.toCaseFolded(); }

bool matchesPlain(const QString& name, const QString& pattern) {
    // Greedy scan that returns to the last "*" on a mismatch: linear in practice, no recursion.
    qsizetype n = 0, p = 0;
    qsizetype starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || sameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*')) ++p;
    return p == pattern.size();
}

}  // namespace

bool matchesWildcard(const QString& name, const QString& pattern) {
    if (matchesPlain(name, pattern)) return true;
    // A trailing ".*" also takes names without an extension: "*.*" is every file, "MENU.*" takes MENU.
    return pattern.endsWith(QLatin1String(".*")) && !name.contains(QLatin1Char('.')) &&
           matchesPlain(name, pattern.chopped(2));
}

}  // namespace tcpsrv::platform
