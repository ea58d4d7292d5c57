#include "platform/path_map.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace tcpsrv::platform {
namespace {

const QChar kBackslash = QLatin1Char('\\');

bool isDriveRoot(const QString& text) {
    return text.size() == 2 && text[0].isLetter() && text[0].unicode() < 128 && text[1] == QLatin1Char(':');
}

// "c:", "C:\", "//hq/vq35/" -> "C:", "\\hq\vq35": backslashes, no trailing separator, the
// drive letter in upper case. "" when the text is neither a drive nor a UNC root.
QString normalisedClientRoot(QString root) {
    root = root.trimmed();
    root.replace(QLatin1Char('/'), kBackslash);
    while (root.size() > 2 && root.endsWith(kBackslash)) root.chop(1);
    if (isDriveRoot(root)) return root.toUpper();
    if (!root.startsWith(QLatin1String("\\\\"))) return {};
    const QStringList parts = root.mid(2).split(kBackslash);
    // A server and a share at least, no empty component, no "." or "..".
    if (parts.size() < 2) return {};
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return {};
    return root;
}

// The part of `path` under `root` when `path` is `root` itself or lies below it, compared
// without regard to letter case; nullopt otherwise.
std::optional<QString> remainderUnder(const QString& path, const QString& root, Qt::CaseSensitivity cs,
                                      QChar separator) {
    if (!path.startsWith(root, cs)) return std::nullopt;
    if (path.size() == root.size()) return QString();
    if (root.endsWith(separator)) return path.mid(root.size());
    if (path[root.size()] != separator) return std::nullopt;
    return path.mid(root.size() + 1);
}

// "c:/VQ35/./DAT/../BIN" -> "C:\VQ35\BIN", "//hq/vq35/x" -> "\\hq\vq35\x": backslashes, "." and
// ".." resolved below the drive or the server's share; nullopt when ".." would climb above it
// or the text has no drive or UNC root.
std::optional<QString> normalisedClientPath(QString path) {
    path.replace(QLatin1Char('/'), kBackslash);
    QString base;
    QString rest;
    if (path.size() >= 2 && isDriveRoot(path.left(2))) {
        base = path.left(2).toUpper();
        rest = path.mid(2);  // "C:VQ35" names a folder of drive C like "C:\VQ35" does
    } else if (path.startsWith(QLatin1String("\\\\"))) {
        const QStringList parts = path.mid(2).split(kBackslash);
        if (parts.size() < 2 || parts[0].isEmpty() || parts[1].isEmpty()) return std::nullopt;
        for (int i = 0; i < 2; ++i)
            if (parts[i] == QLatin1String(".") || parts[i] == QLatin1String("..")) return std::nullopt;
        base = QLatin1String("\\\\") + parts[0] + kBackslash + parts[1];
        rest = parts.mid(2).join(kBackslash);
    } else {
        return std::nullopt;
    }
    QStringList out;
    for (const QString& part : rest.split(kBackslash, Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (out.isEmpty()) return std::nullopt;
            out.removeLast();
            continue;
        }
        out << part;
    }
    return out.isEmpty() ? base : base + kBackslash + out.join(kBackslash);
}

// The client's file system ignores letter case: an existing entry whose name differs from
// the requested one only in case is taken; a name nothing matches is kept as written (a
// file about to be created).
QString joinMatchingCase(QString folder, const QStringList& components) {
    bool folderExists = true;
    for (const QString& name : components) {
        QString next = folder + QLatin1Char('/') + name;
        if (folderExists && !QFileInfo::exists(next)) {
            const QStringList entries =
                QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString& entry : entries)
                if (entry.compare(name, Qt::CaseInsensitive) == 0) {
                    next = folder + QLatin1Char('/') + entry;
                    break;
                }
        }
        folderExists = folderExists && QFileInfo(next).isDir();
        folder = next;
    }
    return folder;
}

QString cleanLocal(const QString& path) {
    QString cleaned = QDir::cleanPath(path);
    if (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/'))) cleaned.chop(1);
    return cleaned;
}

}  // namespace

PathMap::PathMap(QList<Root> roots) {
    for (Root& root : roots) {
        root.clientRoot = normalisedClientRoot(root.clientRoot);
        root.localRoot = cleanLocal(root.localRoot);
        if (root.clientRoot.isEmpty() || !QDir::isAbsolutePath(root.localRoot)) continue;
        roots_ << root;
    }
}

PathMap PathMap::fromEntries(const QList<QPair<QString, QString>>& entries, QStringList* rejected) {
    QList<Root> roots;
    for (const auto& [client, local] : entries) {
        const QString clientRoot = normalisedClientRoot(client);
        const QString localRoot = local.trimmed();
        if (clientRoot.isEmpty() || localRoot.isEmpty() || !QDir::isAbsolutePath(localRoot)) {
            if (rejected) *rejected << client + QLatin1Char('=') + local;
            continue;
        }
        roots << Root{clientRoot, localRoot};
    }
    return PathMap(std::move(roots));
}

bool PathMap::toLocal(const QString& clientPath, QString* localPath) const {
    const QString path = clientPath.trimmed();
    if (path.isEmpty() || path.contains(QChar(0))) return false;

    // A local absolute path ("/srv/pos/c/VQ35"): taken when it stays under a mapped local root.
    if (path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1String("//"))) {
        const QString cleaned = cleanLocal(path);
        for (const Root& root : roots_)
            if (remainderUnder(cleaned, root.localRoot, Qt::CaseSensitive, QLatin1Char('/'))) {
                *localPath = cleaned;
                return true;
            }
        return false;
    }

    // Normalised first, then matched: "\\HQ\VQ35\DAT\..\BIN" is "\\HQ\VQ35\BIN" whatever roots exist.
    const std::optional<QString> client = normalisedClientPath(path);
    if (!client) return false;
    // The most specific root first ("\\HQ\VQ35\DAT" before "\\HQ\VQ35").
    const Root* best = nullptr;
    QString remainder;
    for (const Root& root : roots_) {
        const std::optional<QString> rest = remainderUnder(*client, root.clientRoot, Qt::CaseInsensitive, kBackslash);
        if (rest && (!best || root.clientRoot.size() > best->clientRoot.size())) {
            best = &root;
            remainder = *rest;
        }
    }
    if (!best) return false;
    *localPath = joinMatchingCase(best->localRoot, remainder.split(kBackslash, Qt::SkipEmptyParts));
    return true;
}

QString PathMap::toClient(const QString& localPath) const {
    const QString cleaned = cleanLocal(localPath);
    const Root* best = nullptr;
    QString remainder;
    for (const Root& root : roots_) {
        const std::optional<QString> rest = remainderUnder(cleaned, root.localRoot, Qt::CaseSensitive, QLatin1Char('/'));
        if (rest && (!best || root.localRoot.size() > best->localRoot.size())) {
            best = &root;
            remainder = *rest;
        }
    }
    if (!best) return localPath;
    if (remainder.isEmpty()) return best->clientRoot;
    remainder.replace(QLatin1Char('/'), kBackslash);
    return best->clientRoot + kBackslash + remainder;
}

}  // namespace tcpsrv::platform
