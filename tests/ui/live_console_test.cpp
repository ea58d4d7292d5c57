// The console window on a real service in this process: the password set through the
// keypad logs connected clients out, and Exit tells every client once that the server ends.
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include "app/console_face.h"
#include "app/console_setup.h"
#include "app/dispatch_table.h"
#include "app/server_lifecycle.h"
#include "core/logs.h"
#include "core/password_hash.h"
#include "loop_client.h"
#include "net/service.h"
#include "qstring_printer.h"
#include "server_process.h"
#include "temp_home.h"
#include "ui/console_window.h"

using namespace tcpsrv;

namespace {

// Records each stop reason instead of stopping, so the test process keeps running after Exit or a
// close.
class RecordingLifecycle : public Lifecycle {
public:
    void stop(StopReason reason) override { reasons.push_back(reason); }
    std::vector<StopReason> reasons;
};

// Builds a real configuration from a temporary home on a free port, then the runtime, the form
// state and a service over the runtime, in that order.
struct LiveConsole : ::testing::Test {
    TempHome home;
    int port = ServerProcess::freePort();
    Console console;
    SettingsStore settings;
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<Service> service;

    void SetUp() override {
        home.setIni(QStringLiteral("PARAM"), QStringLiteral("PORTNO"), QString::number(port));
        ConfigSources sources;
        sources.programFolder = home.path();
        // The folder of TCPSRV_BINARY serves as the install folder.
        sources.installFolder = QFileInfo(QStringLiteral(TCPSRV_BINARY)).absolutePath();
        sources.settingsFile = home.settingsPath();
        auto config = loadServerConfig(sources);
        setLogTargets({config->logFile, config->errFile, QStringLiteral("tcpsrv"), &console});
        settings.open(config->settingsFile);
        runtime = std::make_unique<Runtime>(config, console, settings, platform::systemPlatform(QString(), QString()));
        InitForm(*runtime, 0);
        service = std::make_unique<Service>(*runtime, dispatchTable());
    }
    // The service is destroyed before the log targets are cleared.
    void TearDown() override {
        service.reset();
        setLogTargets({});
    }

    // Starts the service and spins the event loop for up to 20 seconds until startedListening
    // fires. The server shares this thread, so it only progresses while events run.
    bool startListening() {
        bool listening = false;
        QObject::connect(service.get(), &Service::startedListening, [&] { listening = true; });
        service->start();
        QDeadlineTimer deadline(20000);
        while (!listening && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return listening;
    }
};

TEST_F(LiveConsole, ThePasswordSetThroughTheKeypadLogsConnectedClientsOut) {
    RecordingLifecycle lifecycle;
    ConsoleFace face(*runtime, *service, lifecycle);
    ASSERT_TRUE(startListening());
    EXPECT_TRUE(face.window().findChild<QPushButton*>(QStringLiteral("cmdStop"))->isVisibleTo(&face.window()));

    LoopClient client;
    ASSERT_TRUE(client.connectTo(port));
    // Only the 12-character head of the login reply is checked; the echo request then answers 00
    // with the peer address.
    EXPECT_EQ(client.request(QStringLiteral("VQ35TCPCNT004826")).left(12), QStringLiteral("VQ35TCPCNT00"));
    EXPECT_EQ(client.request(QStringLiteral("VQ35ECHOSV00")), QStringLiteral("VQ35ECHOSV00000000127.0.0.1"));

    // Nine characters are refused: the client stays logged in.
    face.window().setPasswordPrompt([](QString* typed) {
        *typed = QStringLiteral("ABCDEFGHI");
        return true;
    });
    QTest::mouseClick(face.window().findChild<QPushButton*>(QStringLiteral("cmdSetPWD")), Qt::LeftButton);
    EXPECT_EQ(console.status(), QStringLiteral("密碼不可大於八碼"));
    // A refused password leaves the existing session working.
    EXPECT_EQ(client.request(QStringLiteral("VQ35ECHOSV00")), QStringLiteral("VQ35ECHOSV00000000127.0.0.1"));

    // Eight are taken: the next request is refused with 01 until the client logs in again.
    face.window().setPasswordPrompt([](QString* typed) {
        *typed = QStringLiteral("ABCDEFGH");
        return true;
    });
    QTest::mouseClick(face.window().findChild<QPushButton*>(QStringLiteral("cmdSetPWD")), Qt::LeftButton);
    EXPECT_EQ(console.status(), QStringLiteral("密碼設定完成"));
    // After an accepted change the next request gets 01 with an error text. A login with the new
    // password in small letters is accepted and restores the session.
    EXPECT_EQ(client.request(QStringLiteral("VQ35ECHOSV00")), QStringLiteral("VQ35ECHOSV01000000連線密碼錯誤"));
    EXPECT_EQ(client.request(QStringLiteral("VQ35TCPCNT00abcdefgh")).left(12), QStringLiteral("VQ35TCPCNT00"));
    EXPECT_EQ(client.request(QStringLiteral("VQ35ECHOSV00")), QStringLiteral("VQ35ECHOSV00000000127.0.0.1"));

    // The store holds the hash, never the clear text.
    EXPECT_FALSE(home.readFile(QStringLiteral("settings.ini")).contains("ABCDEFGH"));
    EXPECT_TRUE(lifecycle.reasons.empty());
}

// With the real ServerLifecycle, Exit sends each of three logged-in clients one closing message,
// then closes the connection. It also leaves a hash in the store and an end line in the log.
TEST_F(LiveConsole, ExitSendsOneClosingNoticeToEveryConnectedClient) {
    ServerLifecycle lifecycle(*runtime, *service, {}, {});
    ConsoleFace face(*runtime, *service, lifecycle);
    ASSERT_TRUE(startListening());
    std::vector<std::unique_ptr<LoopClient>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<LoopClient>());
        ASSERT_TRUE(clients.back()->connectTo(port));
        EXPECT_EQ(clients.back()->request(QStringLiteral("VQ35TCPCNT004826")).left(12), QStringLiteral("VQ35TCPCNT00"));
    }
    EXPECT_EQ(runtime->state().connections(), 3);

    QTest::mouseClick(face.window().findChild<QPushButton*>(QStringLiteral("cmdExit")), Qt::LeftButton);
    for (auto& client : clients)
        EXPECT_EQ(client->receivedUntilClosed(), QByteArray("VQ35TCPCLS00000000\x03"));
    EXPECT_TRUE(isPasswordHash(settings.get(QStringLiteral("Dorv"), QStringLiteral("tcpsrv"), QStringLiteral("LoginPWD"))));
    EXPECT_TRUE(home.readText(QStringLiteral("tcpsrv.LOG")).contains(QStringLiteral("program end: exit")));
}

TEST_F(LiveConsole, ClosingTheWindowIsTheOperatorsExit) {
    RecordingLifecycle lifecycle;
    ConsoleFace face(*runtime, *service, lifecycle);
    // Closing the window reaches lifecycle.stop exactly once, with OperatorExit.
    face.window().close();
    ASSERT_EQ(lifecycle.reasons.size(), 1u);
    EXPECT_EQ(lifecycle.reasons[0], StopReason::OperatorExit);
}

}  // namespace
