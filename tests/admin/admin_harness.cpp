#include "admin_harness.h"

#include "core/text_codec.h"
#include "net/reply_sink.h"
#include "platform/system_services.h"

AdminHarness::AdminHarness(const Times& times) {
    auto config = std::make_shared<const tcpsrv::ServerConfig>(tcpsrv::ServerConfig{
        .programFolder = home.path(),
        .reStartTime = times.reStart,
        .rebootTime = times.reboot,
        .checkDDTime = times.checkDD,
        .checkDDType = times.checkDDType,
        .pathMap = tcpsrv::platform::PathMap({{QStringLiteral("C:"), drive.path()}}),
    });
    tcpsrv::platform::Platform platform;
    platform.clock = clock;
    platform.launcher = launcher;
    platform.fileTimes = fileTimes;
    const auto systemTimes = tcpsrv::platform::systemFileTimes();
    fileTimes->read_ = [systemTimes](const QString& path, tcpsrv::platform::FileTimes* t, QString* error) {
        return systemTimes->read(path, t, error);
    };
    settings.open(home.filePath(QStringLiteral("settings.ini")));
    runtime = std::make_unique<tcpsrv::Runtime>(config, console, settings, platform);
    runtime->setService(std::make_shared<const tcpsrv::ServiceSnapshot>(tcpsrv::ServiceSnapshot{
        .mainConnectionString = QStringLiteral("Provider=SQLite;Data Source=test.db"),
        .mainProvider = QStringLiteral("SQLite"),
        .mainDataSource = QStringLiteral("test.db"),
    }));
    runtime->setLifecycle(&lifecycle);
}

bool AdminHarness::call(tcpsrv::RequestHandler handler, const QString& body, QString* result) {
    QByteArray bytes;
    tcpsrv::ReplySink sink([&bytes](QByteArray b) { bytes += b; });
    tcpsrv::RequestContext ctx{1, QStringLiteral("10.0.0.9"), QStringLiteral("00"), sink, db, *runtime,
                               runtime->config(), runtime->service()};
    const bool answered = handler(ctx, body, *result);
    sent = tcpsrv::decodeBig5(bytes);
    return answered;
}
