#pragma once
#include <QString>

namespace tcpsrv::platform {

// File-name patterns as the client's file system knows them: "*" any run of characters
// (none included), "?" exactly one character, letter case ignored; the whole name must match.
// A trailing ".*" also takes a name without any ".": "*.*" is every file.
bool matchesWildcard(const QString& name, const QString& pattern);

}  // namespace tcpsrv::platform
