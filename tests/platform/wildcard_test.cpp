/*
 * Runs a table of name and pattern cases through matchesWildcard. Matching ignores case and covers
 * the whole name. "*" takes any run of characters, even an empty one. "?" takes exactly one
 * character. A trailing ".*" also takes names with no extension.
 */
#include <gtest/gtest.h>

#include "platform/wildcard.h"

using tcpsrv::platform::matchesWildcard;

TEST(Wildcard, Patterns) {
    struct Case { const char* name; const char* pattern; bool matches; };
    const Case cases[] = {
        {"MENU.TXT", "MENU.TXT", true},
        {"menu.txt", "MENU.TXT", true},
        {"MENU.TXT", "*.TXT", true},
        {"MENU.TXT.BAK", "*.TXT", false},
        {"MENU.TXT", "M?NU.*", true},
        {"MNU.TXT", "M?NU.*", false},
        {"MENU.TXT", "*", true},
        {"", "*", true},
        {"", "?", false},
        {"A", "??", false},
        {"AB", "??", true},
        {"DDMENU_001.txt", "DDMENU_*.TXT", true},
        {"DDMENU_.txt", "DDMENU_*.TXT", true},
        {"abcabcabd", "*abd", true},
        {"abcabcabd", "a*c*d", true},
        {"abcabcabe", "a*c*d", false},
        {"a.b.c", "*.c", true},
        {"MENU", "MENU.TXT", false},
        // A trailing ".*" takes names without an extension as well.
        {"README", "*.*", true},
        {"MENU", "MENU.*", true},
        {"MENU.", "MENU.*", true},
        {"MENUS", "MENU.*", false},
        {"訂單.TXT", "訂單.*", true},
        {"訂單.TXT", "??.txt", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesWildcard(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)), c.matches)
            << c.name << " ~ " << c.pattern;
}
