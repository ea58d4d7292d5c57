/*
 * Starts programs detached and opens documents with xdg-open, behind the ProgramLauncher interface
 * returned by systemLauncher(). open checks that the file exists and finds xdg-open on PATH. It
 * then reuses startDetached, with the document's folder as the working folder. Each failure names
 * the program or path in `error`.
 */
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/system_services.h"

namespace tcpsrv::platform {
namespace {

class SystemLauncher final : public ProgramLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder,
                       QString* error) override {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
        // Detached: the program outlives the request and is never waited for.
        process.setStandardInputFile(QProcess::nullDevice());
        // The local QProcess can be destroyed on return without ending the started program.
        if (process.startDetached()) return true;
        *error = QStringLiteral("cannot start %1: %2").arg(program, process.errorString());
        return false;
    }

    bool open(const QString& path, QString* error) override {
        if (!QFileInfo::exists(path)) {
            *error = QStringLiteral("cannot open %1: no such file").arg(path);
            return false;
        }
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty()) {
            *error = QStringLiteral("cannot open %1: xdg-open is not installed (package xdg-utils)").arg(path);
            return false;
        }
        return startDetached(opener, {path}, QFileInfo(path).absolutePath(), error);
    }
};

}  // namespace

std::shared_ptr<ProgramLauncher> systemLauncher() { return std::make_shared<SystemLauncher>(); }

}  // namespace tcpsrv::platform
