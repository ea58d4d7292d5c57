/*
 * Checks PathMap, which maps client paths (drive letters or UNC shares, written with either slash)
 * to local paths under configured roots, and maps local paths back. siteMap supplies four entries
 * in mixed spellings. The tests trace which client paths toLocal accepts or refuses, what toClient
 * produces, that a round trip keeps the client's text, which entries fromEntries rejects, and how
 * names are matched against real files without regard to case.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/path_map.h"
#include "qstring_printer.h"

using tcpsrv::platform::PathMap;

namespace {

// The folders need not exist: mapping is text work except for the letter-case lookup.
PathMap siteMap() {
    // The entries vary in case, slash style and trailing separator. The two hq entries nest, with
    // "//hq/vq35/DAT" the more specific one.
    return PathMap::fromEntries({{QStringLiteral("C:"), QStringLiteral("/srv/pos/c")},
                                 {QStringLiteral("d:\\"), QStringLiteral("/srv/pos/d/")},
                                 {QStringLiteral("\\\\HQ\\VQ35"), QStringLiteral("/srv/pos/hq")},
                                 {QStringLiteral("//hq/vq35/DAT"), QStringLiteral("/srv/pos/hqdat")}});
}

}  // namespace

TEST(PathMap, ClientPathsToLocal) {
    // An empty local string means toLocal must return false.
    struct Case { const char* client; const char* local; };  // local "" = refused
    const Case cases[] = {
        {"C:\\VQ35\\DAT\\MENU.TXT", "/srv/pos/c/VQ35/DAT/MENU.TXT"},
        {"c:/VQ35/DAT/MENU.TXT", "/srv/pos/c/VQ35/DAT/MENU.TXT"},
        {"C:\\VQ35/DAT\\\\MENU.TXT", "/srv/pos/c/VQ35/DAT/MENU.TXT"},
        {"C:", "/srv/pos/c"},
        {"C:\\", "/srv/pos/c"},
        {"C:VQ35", "/srv/pos/c/VQ35"},
        {"  C:\\IN  ", "/srv/pos/c/IN"},
        {"D:\\X", "/srv/pos/d/X"},
        {"\\\\HQ\\VQ35\\BIN\\a.exe", "/srv/pos/hq/BIN/a.exe"},
        {"\\\\hq\\vq35\\BIN", "/srv/pos/hq/BIN"},
        {"//HQ/VQ35/BIN", "/srv/pos/hq/BIN"},
        {"\\\\HQ\\VQ35", "/srv/pos/hq"},
        // The more specific root wins.
        {"\\\\HQ\\VQ35\\DAT\\MENU.TXT", "/srv/pos/hqdat/MENU.TXT"},
        {"\\\\HQ\\VQ35\\dat", "/srv/pos/hqdat"},
        // "." and ".." inside the root.
        {"C:\\VQ35\\.\\DAT\\..\\BIN\\x", "/srv/pos/c/VQ35/BIN/x"},
        {"C:\\VQ35\\..", "/srv/pos/c"},
        // Normalised before the root is chosen.
        {"\\\\HQ\\VQ35\\DAT\\..\\BIN", "/srv/pos/hq/BIN"},
        // ".." out of a root.
        {"C:\\..", ""},
        {"C:\\VQ35\\..\\..\\etc\\passwd", ""},
        {"C:/../srv/pos/c", ""},
        {"\\\\HQ\\VQ35\\..\\OTHER", ""},
        {"\\\\HQ\\..\\VQ35", ""},
        // Roots without a mapping, and what is no client path at all.
        {"E:\\VQ35", ""},
        {"\\\\HQ\\VQ35X\\a", ""},
        {"\\\\OTHER\\VQ35", ""},
        {"\\VQ35\\DAT", ""},
        {"VQ35\\DAT", ""},
        {"", ""},
        // Local paths: taken when they stay under a mapped local root.
        {"/srv/pos/c/VQ35/x", "/srv/pos/c/VQ35/x"},
        {"/srv/pos/c/VQ35/../../c/y", "/srv/pos/c/y"},
        {"/srv/pos/c/../../../etc/passwd", ""},
        {"/srv/pos/cc/x", ""},
        {"/etc/passwd", ""},
    };
    const PathMap map = siteMap();
    for (const auto& c : cases) {
        // The preset value is compared only when toLocal succeeds, so what a refusal leaves in
        // local is not checked.
        QString local = QStringLiteral("untouched");
        const bool ok = map.toLocal(QString::fromUtf8(c.client), &local);
        const QString expected = QString::fromUtf8(c.local);
        // Success is expected exactly when the case lists a local path.
        EXPECT_EQ(ok, !expected.isEmpty()) << c.client;
        if (ok) {
            EXPECT_EQ(local, expected) << c.client;
        }
    }
}

// Inside a root, the client form takes the entry's share spelling: the hqdat entry comes back as
// "\\hq\vq35\DAT". The "d:\" entry gives "D:". A path outside every root comes back unchanged.
TEST(PathMap, LocalPathsToClientForm) {
    struct Case { const char* local; const char* client; };
    const Case cases[] = {
        {"/srv/pos/c/VQ35/DAT/MENU.TXT", "C:\\VQ35\\DAT\\MENU.TXT"},
        {"/srv/pos/c", "C:"},
        {"/srv/pos/c/", "C:"},
        {"/srv/pos/d/X", "D:\\X"},
        {"/srv/pos/hq/BIN", "\\\\HQ\\VQ35\\BIN"},
        {"/srv/pos/hqdat/MENU.TXT", "\\\\hq\\vq35\\DAT\\MENU.TXT"},
        {"/srv/pos/c/./a/../b", "C:\\b"},
        // Outside every root: the path as it is.
        {"/srv/pos/cc/x", "/srv/pos/cc/x"},
        {"/tmp/x", "/tmp/x"},
    };
    const PathMap map = siteMap();
    for (const auto& c : cases) EXPECT_EQ(map.toClient(QString::fromUtf8(c.local)), QString::fromUtf8(c.client)) << c.local;
}

// "D:\X\Y" goes to /srv/pos/d/X/Y and back to the same text, because drive letters return upper
// case and the shares are written here in their entry's case.
TEST(PathMap, RoundTripKeepsTheClientsText) {
    const PathMap map = siteMap();
    for (const char* text : {"C:\\VQ35\\DAT\\MENU.TXT", "\\\\HQ\\VQ35\\BIN\\a.exe", "D:\\X\\Y"}) {
        QString local;
        ASSERT_TRUE(map.toLocal(QString::fromUtf8(text), &local)) << text;
        EXPECT_EQ(map.toClient(local), QString::fromUtf8(text));
    }
}

// Six entries are rejected: a two-letter drive, a server without a share, a share containing "..",
// a relative local root, an empty local root and a digit drive. Only C: survives.
TEST(PathMap, EntriesThatAreNoRootsAreRejected) {
    QStringList rejected;
    const PathMap map = PathMap::fromEntries({{QStringLiteral("C:"), QStringLiteral("/srv/c")},
                                              {QStringLiteral("CD:"), QStringLiteral("/srv/cd")},
                                              {QStringLiteral("\\\\HQ"), QStringLiteral("/srv/hq")},
                                              {QStringLiteral("\\\\HQ\\..\\X"), QStringLiteral("/srv/x")},
                                              {QStringLiteral("E:"), QStringLiteral("relative/e")},
                                              {QStringLiteral("F:"), QString()},
                                              {QStringLiteral("1:"), QStringLiteral("/srv/1")}},
                                             &rejected);
    ASSERT_EQ(map.roots().size(), 1);
    EXPECT_EQ(map.roots()[0].clientRoot, QStringLiteral("C:"));
    EXPECT_EQ(map.roots()[0].localRoot, QStringLiteral("/srv/c"));
    // Rejected entries are reported as "client=local", in input order. The empty local root gives
    // "F:=".
    EXPECT_EQ(rejected, (QStringList{QStringLiteral("CD:=/srv/cd"), QStringLiteral("\\\\HQ=/srv/hq"),
                                     QStringLiteral("\\\\HQ\\..\\X=/srv/x"), QStringLiteral("E:=relative/e"),
                                     QStringLiteral("F:="), QStringLiteral("1:=/srv/1")}));

    QString local;
    // A default-constructed map has no roots, so it refuses every path.
    EXPECT_FALSE(PathMap().toLocal(QStringLiteral("C:\\x"), &local));
}

// This test needs real files, because matching case is the only step of mapping that reads the
// disk.
TEST(PathMap, ExistingEntriesMatchWithoutRegardToCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("VQ35/dat")));
    QFile file(dir.filePath(QStringLiteral("VQ35/dat/Menu.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const PathMap map({{QStringLiteral("C:"), dir.path()}});

    QString local;
    // The client spells every part in the wrong case, and the result takes the spelling found on
    // disk.
    ASSERT_TRUE(map.toLocal(QStringLiteral("C:\\vq35\\DAT\\MENU.TXT"), &local));
    EXPECT_EQ(local, dir.filePath(QStringLiteral("VQ35/dat/Menu.txt")));
    // A name that matches nothing keeps the client's spelling, below the matched folders.
    ASSERT_TRUE(map.toLocal(QStringLiteral("C:\\VQ35\\DAT\\NEW\\A.TXT"), &local));
    // NEW matches nothing on disk, so NEW/A.TXT keeps the client's spelling under the matched
    // VQ35/dat.
    EXPECT_EQ(local, dir.filePath(QStringLiteral("VQ35/dat/NEW/A.TXT")));
    // toClient keeps the local spelling, which here is dat and Menu.txt.
    EXPECT_EQ(map.toClient(dir.filePath(QStringLiteral("VQ35/dat/Menu.txt"))), QStringLiteral("C:\\VQ35\\dat\\Menu.txt"));
}
