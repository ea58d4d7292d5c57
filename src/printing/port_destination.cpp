/*
 * Maps printer port names to delivery targets and checks whether a target can be written.
 * portDestination first looks the upper-cased name up in the configured ports and falls back to
 * the built-in LPT/COM device names. It then classifies the target as TCP, device or file.
 * portRoute bundles that with the init wait, and isPortReady is the check made before sending raw
 * output.
 */
#include "printing/port_destination.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <fcntl.h>
#include <unistd.h>
#include "core/server_config.h"

namespace tcpsrv {

namespace {

QString defaultDevice(const QString& name) {
    if (name == QLatin1String("LPT1")) return QStringLiteral("/dev/lp0");
    if (name == QLatin1String("LPT2")) return QStringLiteral("/dev/lp1");
    // Only COM1 to COM4 map, one below the digit: "COM3" gives /dev/ttyS2, while "COM5" or "COM10"
    // gives no device.
    if (name.size() == 4 && name.startsWith(QLatin1String("COM")) && name.at(3) >= QLatin1Char('1') &&
        name.at(3) <= QLatin1Char('4'))
        return QStringLiteral("/dev/ttyS") + QString::number(name.at(3).digitValue() - 1);
    return QString();
}

}  // namespace

QString PortDestination::key() const {
    switch (kind) {
    // Two TCP printers differ in key only by host or port, so they get separate delivery lanes.
    case Kind::Tcp: return QStringLiteral("tcp://%1:%2").arg(host).arg(port);
    case Kind::Device:
    case Kind::File: return path;
    case Kind::None: break;
    }
    return QString();
}

PortDestination portDestination(const ServerConfig& config, const QString& portName) {
    const QString name = portName.trimmed().toUpper();
    PortDestination d;
    // A blank name, an unmapped name without a default device, or a malformed tcp URL each leave
    // the destination at Kind::None.
    if (name.isEmpty()) return d;
    QString target = config.ports.value(name).trimmed();
    if (target.isEmpty()) target = defaultDevice(name);
    if (target.isEmpty()) return d;
    if (target.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive)) {
        const QUrl url(target);
        // A tcp target without an explicit port (url.port() is -1) or without a host stays None
        // rather than guessing a port.
        if (url.isValid() && !url.host().isEmpty() && url.port() > 0) {
            d.kind = PortDestination::Kind::Tcp;
            d.host = url.host();
            d.port = static_cast<quint16>(url.port());
        }
        return d;
    }
    // Relative targets are resolved against the program folder, then normalised. Any path under
    // /dev/ is treated as a device, everything else as a plain file.
    if (QDir::isRelativePath(target)) target = QDir(config.programFolder).filePath(target);
    d.path = QDir::cleanPath(target);
    d.kind = d.path.startsWith(QLatin1String("/dev/")) ? PortDestination::Kind::Device
                                                        : PortDestination::Kind::File;
    return d;
}

PortRoute portRoute(const ServerConfig& config, const QString& portName) {
    return PortRoute{portName, portDestination(config, portName), config.portInitWaitMs};
}

bool isPortName(const QString& portName) {
    const QString name = portName.toUpper();
    return name.startsWith(QLatin1String("LPT")) || name.startsWith(QLatin1String("COM"));
}

bool isPortReady(const PortRoute& port) {
    if (!isPortName(port.name)) return false;
    const PortDestination& d = port.destination;
    switch (d.kind) {
    case PortDestination::Kind::Tcp: return true;
    case PortDestination::Kind::Device:
    case PortDestination::Kind::File: {
        // O_NONBLOCK keeps the open of a device from waiting. For a file, O_CREAT means the check
        // itself creates an empty file when none exists.
        int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        if (d.kind == PortDestination::Kind::File) flags |= O_CREAT;
        const int fd = ::open(QFile::encodeName(d.path).constData(), flags, 0644);
        if (fd < 0) return false;
        ::close(fd);
        return true;
    }
    case PortDestination::Kind::None: break;
    }
    return false;
}

}  // namespace tcpsrv
