/*
 * Runs the configured reboot or power-off command and waits for it, behind the ShutdownCommand
 * interface from systemShutdown(). Both command lines are split into words once, when the object
 * is built, and an empty line takes the systemctl default. run picks the list for the kind and
 * starts its first word as the program, with the rest as arguments. A failed start, a timeout, a
 * crash or a non-zero exit becomes an error text that quotes the command and its merged output.
 */
#include <QProcess>

#include "platform/system_services.h"

namespace tcpsrv::platform {
namespace {

// One minute for the start and another for the end.
constexpr int kWaitMs = 60'000;

class SystemShutdown final : public ShutdownCommand {
public:
    SystemShutdown(QStringList reboot, QStringList powerOff) : reboot_(std::move(reboot)), powerOff_(std::move(powerOff)) {}

    bool run(ShutdownKind kind, QString* error) override {
        const QStringList& command = kind == ShutdownKind::Reboot ? reboot_ : powerOff_;
        const QString line = command.join(QLatin1Char(' '));
        QProcess process;
        // Merged so that the error text also carries what the command wrote to standard error.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(command.first(), command.mid(1));
        if (!process.waitForStarted(kWaitMs)) {
            *error = QStringLiteral("%1: %2").arg(line, process.errorString());
            return false;
        }
        if (!process.waitForFinished(kWaitMs)) {
            // Kill and a short wait so that the timed-out process is ended and collected before
            // returning.
            process.kill();
            process.waitForFinished(1000);
            *error = QStringLiteral("%1: no end after %2 s").arg(line).arg(kWaitMs / 1000);
            return false;
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
            *error = QStringLiteral("%1: exit status %2%3")
                         .arg(line)
                         .arg(process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1)
                         .arg(output.isEmpty() ? QString() : QStringLiteral(" (") + output + QLatin1Char(')'));
            return false;
        }
        return true;
    }

private:
    QStringList reboot_;
    QStringList powerOff_;
};

QStringList commandOrDefault(const QString& line, const char* fallback) {
    const QStringList parts = QProcess::splitCommand(line);
    // A blank line splits to nothing and takes the default, so "" gives ["systemctl", "reboot"];
    // "\"/opt/a b/rb\" now" gives ["/opt/a b/rb", "now"].
    return parts.isEmpty() ? QProcess::splitCommand(QString::fromLatin1(fallback)) : parts;
}

}  // namespace

std::shared_ptr<ShutdownCommand> systemShutdown(const QString& rebootCommand, const QString& powerOffCommand) {
    return std::make_shared<SystemShutdown>(commandOrDefault(rebootCommand, "systemctl reboot"),
                                            commandOrDefault(powerOffCommand, "systemctl poweroff"));
}

}  // namespace tcpsrv::platform
