// The settings store is shared with others while the server runs: what they set survives
// the server's own writes and its stop.
#include <gtest/gtest.h>

#include "core/settings_store.h"
#include "server_process.h"
#include "temp_home.h"
#include "wire_client.h"

namespace {

TEST(SettingsWhileRunning, AValueSetByHandSurvivesTheServersWritesAndItsStop) {
    TempHome home;
    ServerProcess server(home);
    ASSERT_TRUE(server.start());
    WireClient client;
    ASSERT_TRUE(client.connectTo(server.port()));
    ASSERT_EQ(client.login(), QStringLiteral("VQ35TCPCNT00000000"));

    // An operator sets the kitchen printer while the server runs...
    {
        tcpsrv::SettingsStore byHand;
        byHand.open(home.settingsPath());
        ASSERT_TRUE(byHand.set(QStringLiteral("VQ3"), QStringLiteral("KP"), QStringLiteral("KPrinter"), QStringLiteral("Kitchen 2")));
    }
    // ...then the server writes keys of its own (the power-off time, the password at the stop).
    EXPECT_EQ(client.request(QStringLiteral("VQ35SHUTTM00x 2330")), QStringLiteral("VQ35ShutTM00000000設定成功"));
    client.close();
    server.stop();
    EXPECT_FALSE(server.running());

    tcpsrv::SettingsStore after;
    after.open(home.settingsPath());
    EXPECT_EQ(after.get(QStringLiteral("VQ3"), QStringLiteral("KP"), QStringLiteral("KPrinter")), QStringLiteral("Kitchen 2"));
    EXPECT_EQ(after.get(QStringLiteral("HUBSET"), QStringLiteral("tcpsrv"), QStringLiteral("ShutDownTime")), QStringLiteral("23:30"));
    EXPECT_FALSE(after.get(QStringLiteral("Dorv"), QStringLiteral("tcpsrv"), QStringLiteral("LoginPWD")).isEmpty());
}

}  // namespace
