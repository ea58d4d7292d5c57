#pragma once
#include <QString>

namespace tcpsrv {

struct ServerConfig;

// Where a printer port name leads. INI section PORTS maps each name to a device path, a
// plain file (relative paths are taken in the program folder) or "tcp://host:port" for a
// network receipt printer. Unmapped LPT1, LPT2, COM1 ... COM4 use /dev/lp0, /dev/lp1,
// /dev/ttyS0 ... /dev/ttyS3.
struct PortDestination {
    enum class Kind { None, Device, File, Tcp };
    Kind kind = Kind::None;
    QString path;      // Device, File
    QString host;      // Tcp
    quint16 port = 0;  // Tcp
    // The destination as text; tickets to one destination share one delivery lane.
    QString key() const;
};

PortDestination portDestination(const ServerConfig& config, const QString& portName);

// A receipt-printer port as the routing settings name it ("LPT1"), where the configuration
// sends it, and the wait the printer gets after ESC @ (INI PORTS InitWaitMs).
struct PortRoute {
    QString name;
    PortDestination destination;
    int initWaitMs = 500;
};

PortRoute portRoute(const ServerConfig& config, const QString& portName);

// True when the upper-cased name begins with "LPT" or "COM".
bool isPortName(const QString& portName);

// True when the port has a port name and its destination can take raw output: a device or
// file is opened for writing and closed again; a network printer counts as ready when its
// address is well formed (a connection is only made by delivery, so a printer busy with
// the previous ticket is not reported unusable).
bool isPortReady(const PortRoute& port);

}  // namespace tcpsrv
