// Pictures of the console and the report preview for the README, made when
// TCPSRV_SCREENSHOT_DIR names a folder (skipped otherwise). Offscreen grabs of real widgets.
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <gtest/gtest.h>
#include "core/logs.h"
#include "core/password_hash.h"
#include "test_runtime.h"
#include "no_actions.h"
#include "ui/console_window.h"
#include "ui/log_report.h"
#include "ui/report_preview.h"

using namespace tcpsrv;

namespace {

TEST(Screenshots, ConsoleAndReportPreview) {
    // The folder is created with mkpath, whose result is not checked; a folder that cannot be
    // written shows up only as a failed save.
    const QString folder = qEnvironmentVariable("TCPSRV_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "TCPSRV_SCREENSHOT_DIR not set";
    QDir().mkpath(folder);

    // The state gets a password hash before the window is built over the same console, config and
    // state.
    TestRuntime t(std::make_shared<const ServerConfig>(ServerConfig{
        .curUserID = QStringLiteral("OPERATOR"), .custName = QStringLiteral("好吃餐廳")}));
    t.runtime.state().setPasswordHash(hashPassword(QStringLiteral("4826")));
    NoActions actions;
    ConsoleWindow window(t.console, t.runtime.config(), t.runtime.state(), actions);
    window.resize(860, 560);
    window.show();
    window.setSlotAddress(QStringLiteral("192.168.1.20"));
    // These rows go into t.console, so the window shows them and the report below lays out the
    // same rows.
    t.console.logRow(QStringLiteral("PARAM"), QStringLiteral("LocalPort = 3501"));
    t.console.logRow(QStringLiteral("PARAM"), QStringLiteral("mvMaxClients = 32"));
    t.console.logRow(QStringLiteral("START"), QStringLiteral("Listening to port: 3501"));
    t.console.logRow(QStringLiteral("要求連線"), QStringLiteral("Request id:21 from 192.168.1.31"));
    t.console.logRow(QStringLiteral("192.168.1.31"), QStringLiteral("接受連線:(1) Request id:21"));
    t.console.setStatus(QStringLiteral("服務已啟動...(2026/12/13 09:00:00)"), 0);
    window.serviceStarted(QStringLiteral("data/tcpsrv.db"));
    window.setConnections(1);
    // Pending layout and painting run before the grab, so the picture holds the rows, status and
    // connection count.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(QDir(folder).filePath(QStringLiteral("console.png"))));

    ReportPreview preview(QStringLiteral("好吃餐廳"), QString());
    preview.setHeader(QStringLiteral("LOG列印"));
    preview.setProgramId(QStringLiteral("tcpsrv"));
    // The preview is built from the console's own rows, so both pictures match.
    preview.endDocument(logGridDocument(t.console.rows()));
    preview.resize(700, 900);
    preview.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(preview.grab().save(QDir(folder).filePath(QStringLiteral("report_preview.png"))));
}

}  // namespace
