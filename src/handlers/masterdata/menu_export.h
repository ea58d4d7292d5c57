#pragma once
#include <QString>
#include "core/failure.h"

namespace tcpsrv {

class DbConnection;

// GenDDMenu: writes the master-data export file at `filePath` (a local path) from the
// sections of `conn`; mode "F" adds the five sections of the full export, which need at
// least one area. Each section is written only when its statement returns rows: its name,
// the column names joined by "," and one line per row, Big5 with CR LF. The file appears
// only once it is complete; on any failure (`failure` tells why) nothing is left behind.
bool GenDDMenu(const QString& filePath, DbConnection& conn, const QString& mode, Failure* failure);

}  // namespace tcpsrv
