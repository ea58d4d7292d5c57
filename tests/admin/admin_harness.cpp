/*
 * Builds an in-process tcpsrv runtime for the admin handler and daily-task tests. The constructor
 * writes the daily times and a C: mapping into tcpsrv.INI in the temporary home folder, loads the
 * server config from that folder, and hands the platform the harness's fake clock, recording
 * launcher, shutdown and scripted file times. The runtime then gets a started SQLite service and
 * the recording lifecycle. call builds a request context the way the dispatcher does, runs one
 * handler and decodes what its sink collected into sent.
 */
#include "admin_harness.h"

#include "core/ini_file.h"
#include "core/text_codec.h"
#include "net/reply_sink.h"
#include "platform/system_services.h"

// Only the fields a test names; the rest keep their defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
std::shared_ptr<const tcpsrv::ServiceSnapshot> startedService(const QString& connection, const QString& provider,
                                                              const QString& dataSource) {
    // Only the three main-database fields are named; the other snapshot fields are
    // value-initialized.
    return std::make_shared<const tcpsrv::ServiceSnapshot>(
        tcpsrv::ServiceSnapshot{.mainConnectionString = connection, .mainProvider = provider, .mainDataSource = dataSource});
}
#pragma GCC diagnostic pop

AdminHarness::AdminHarness(const Times& times) {
    const QString ini = home.filePath(QStringLiteral("tcpsrv.INI"));
    const QString param = QStringLiteral("PARAM");
    // The INI has to be complete before loadServerConfig reads it below, so every key is written
    // first.
    tcpsrv::WriteINI(ini, param, QStringLiteral("ReStartTime"), times.reStart);
    tcpsrv::WriteINI(ini, param, QStringLiteral("RebootTime"), times.reboot);
    tcpsrv::WriteINI(ini, param, QStringLiteral("CheckDDTime"), times.checkDD);
    tcpsrv::WriteINI(ini, param, QStringLiteral("CheckDDType"), times.checkDDType);
    // The client's drive C: resolves to the temporary drive folder, the same one local() builds
    // paths in.
    tcpsrv::WriteINI(ini, QStringLiteral("PATHMAP"), QStringLiteral("C:"), drive.path());
    tcpsrv::ConfigSources sources;
    sources.programFolder = home.path();
    sources.installFolder = home.path();
    const std::shared_ptr<const tcpsrv::ServerConfig> config = tcpsrv::loadServerConfig(sources);
    tcpsrv::platform::Platform platform;
    platform.clock = clock;
    platform.launcher = launcher;
    platform.fileTimes = fileTimes;
    platform.shutdown = shutdown;
    const auto systemTimes = tcpsrv::platform::systemFileTimes();
    // By default the scripted reader forwards to the real system reader, which the lambda owns
    // through its captured pointer. A test may replace read_ to script times.
    fileTimes->read_ = [systemTimes](const QString& path, tcpsrv::platform::FileTimes* t, QString* error) {
        return systemTimes->read(path, t, error);
    };
    settings.open(home.filePath(QStringLiteral("settings.ini")));
    runtime = std::make_unique<tcpsrv::Runtime>(config, console, settings, platform);
    // Without a started snapshot the daily tasks do nothing, as the test for a not-yet-started
    // service shows.
    runtime->setService(startedService(QStringLiteral("Provider=SQLite;Data Source=test.db"), QStringLiteral("SQLite"),
                                       QStringLiteral("test.db")));
    runtime->setLifecycle(&lifecycle);
}

bool AdminHarness::call(tcpsrv::RequestHandler handler, const QString& body, QString* result) {
    QByteArray bytes;
    // The sink may be called several times for one reply; each chunk is appended.
    tcpsrv::ReplySink sink([&bytes](QByteArray b) { bytes += b; });
    tcpsrv::RequestContext ctx{1, QStringLiteral("10.0.0.9"), QStringLiteral("00"), sink, db, *runtime,
                               runtime->config(), runtime->service()};
    // result must point to a string; the handler writes its result there.
    const bool answered = handler(ctx, body, *result);
    // sent is replaced on each call, not appended to.
    sent = tcpsrv::decodeBig5(bytes);
    return answered;
}
