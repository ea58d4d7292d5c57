#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tcpsrv::platform {

// Client paths in Windows form (C:\VQ35\DAT\MENU.TXT, \\HQ\VQ35\DAT) translated to local
// paths through the roots of the INI section PATHMAP (C:=/srv/pos/c, \\HQ\VQ35=/srv/pos/hq).
// Both separators are accepted; ".." never climbs out of a mapped root.
class PathMap {
public:
    struct Root {
        QString clientRoot;  // "C:" or "\\HQ\VQ35": backslashes, drive letter in upper case
        QString localRoot;   // an absolute local folder
    };

    PathMap() = default;
    // Roots that are neither a drive ("C:") nor a UNC root ("\\server\share"), or whose
    // local folder is not absolute, are left out.
    explicit PathMap(QList<Root> roots);
    // From the key/value lines of the INI section PATHMAP, in file order; the lines left out
    // are listed in `rejected` as "key=value".
    static PathMap fromEntries(const QList<QPair<QString, QString>>& entries, QStringList* rejected = nullptr);

    const QList<Root>& roots() const { return roots_; }

    // The local path of a client path; false when its root has no mapping or the path leaves
    // its root. A path that already is a local absolute path under a mapped local root is
    // taken as it is. Below the root, an existing entry whose name differs only in letter
    // case is taken for the requested one (the client's file system ignores case).
    bool toLocal(const QString& clientPath, QString* localPath) const;
    // The client form of a local path under a mapped root (backslashes, the client's root);
    // the path itself when no root holds it.
    QString toClient(const QString& localPath) const;

private:
    QList<Root> roots_;
};

}  // namespace tcpsrv::platform
