#pragma once
#include <QIcon>

namespace tcpsrv {

// The console's icon, drawn rather than shipped as a file.
QIcon consoleIcon();

}  // namespace tcpsrv
