// SIGHUP reads the settings store again: a printer route changed by hand while the server
// runs takes effect for the next order.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <csignal>
#include "core/settings_store.h"
#include "server_process.h"
#include "temp_home.h"
#include "wire_client.h"

namespace {

// Waits until `file` of the home holds `text` (tickets are delivered after the reply).
bool waitForText(const TempHome& home, const QString& file, const QString& text) {
    // Decodes the whole file from Big5 on each pass, every 20 ms for up to 10 seconds, and returns
    // false once the time is up.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        if (fromBig5(home.readFile(file)).contains(text)) return true;
        QThread::msleep(20);
    }
    return false;
}

const QString kOrder = QStringLiteral(
    "VQ35ORDERB001\t1\tA1\t2\t120\tU01\tP01;A1\t1\t酸辣湯\tNM\t120\t1\t120\t1\t\tPK\tP01\t\t\tI1\tK1");

TEST(SettingsWhileRunning, SighupRereadsTheStoreAndTheNextOrderFollowsTheNewRoute) {
    TempHome home;
    // Both printer ports write to plain files in the home, and settings.ini first routes the
    // kitchen list to LPT1.
    home.setIni(QStringLiteral("PORTS"), QStringLiteral("LPT1"), QStringLiteral("lpt1.out"));
    home.setIni(QStringLiteral("PORTS"), QStringLiteral("LPT2"), QStringLiteral("lpt2.out"));
    home.setIni(QStringLiteral("PORTS"), QStringLiteral("InitWaitMs"), QStringLiteral("0"));
    home.writeFile(QStringLiteral("settings.ini"), "[VQ3/KP]\nKPrinterType=LPT1\nKPrintList=Y\n");
    // Passed with --clock-file, this file sets the time the server sees, so the test decides which
    // minute each order falls in.
    home.writeFile(QStringLiteral("clock"), "2025-01-02 12:00:00\n");
    ServerProcess server(home);
    ASSERT_TRUE(server.start({QStringLiteral("--clock-file"), home.file(QStringLiteral("clock"))}));
    WireClient client;
    ASSERT_TRUE(client.connectTo(server.port()));
    ASSERT_EQ(client.login(), QStringLiteral("VQ35TCPCNT00000000"));

    client.send(kOrder);
    ASSERT_EQ(client.readReply(), QStringLiteral("VQ35SELECT00000000"));
    // The first order must reach lpt1.out before the route is changed.
    ASSERT_TRUE(waitForText(home, QStringLiteral("lpt1.out"), QStringLiteral("PK出菜單")));

    {
        // The route is changed through a separate SettingsStore, as another program would; it goes
        // out of scope before the signal is sent.
        tcpsrv::SettingsStore byHand;
        byHand.open(home.settingsPath());
        ASSERT_TRUE(byHand.set(QStringLiteral("VQ3"), QStringLiteral("KP"), QStringLiteral("KPrinterType"), QStringLiteral("LPT2")));
    }
    ::kill(pid_t(server.process().processId()), SIGHUP);
    QElapsedTimer timer;
    timer.start();
    while (!server.errorOutput().contains(QStringLiteral("settings reloaded")) && timer.elapsed() < 10000) QThread::msleep(20);
    ASSERT_TRUE(server.errorOutput().contains(QStringLiteral("settings reloaded")));
    EXPECT_TRUE(server.running());

    home.writeFile(QStringLiteral("clock"), "2025-01-02 12:01:00\n");  // a batch of its own
    client.send(kOrder);
    ASSERT_EQ(client.readReply(), QStringLiteral("VQ35SELECT00000000"));
    // The identical second order must now land in lpt2.out, proving the reread route is used.
    EXPECT_TRUE(waitForText(home, QStringLiteral("lpt2.out"), QStringLiteral("PK出菜單"))) << server.errorOutput().toStdString();
}

}  // namespace
