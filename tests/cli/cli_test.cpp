// tcpsrv-cli against the real server: login, requests from arguments and standard input,
// tables, orders, status.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include "reserved_port.h"
#include "server_process.h"
#include "temp_home.h"

namespace {

// Result of one client run: exit code and both streams decoded as UTF-8. status stays -1 when the
// process never started, because cli then returns a default CliRun.
struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

// Each test gets its own temporary home and its own server process, started in SetUp. server_ is
// declared after home_ so it is built from an already constructed TempHome.
class CliTest : public ::testing::Test {
protected:
    // ASSERT in SetUp stops the test before any client run when the server fails to start.
    void SetUp() override { ASSERT_TRUE(server_.start()); }

    // Runs the client against this fixture's server, with "--port N" placed before args. Standard
    // input is written and then closed, so the client sees end of input; with the default empty
    // input it reads nothing. Waits up to 60 s for the client to exit.
    CliRun cli(const QStringList& args, const QByteArray& input = {}) {
        QProcess p;
        p.start(QStringLiteral(TCPSRV_CLI_BINARY),
                QStringList{QStringLiteral("--port"), QString::number(server_.port())} + args);
        if (!p.waitForStarted()) return {};
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return CliRun{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // Drops the "(12 ms)" lines, which vary.
    static QString withoutTimes(QString text) {
        // Multiline mode lets ^ match at every line start, so each whole "(N ms)" line is removed
        // together with its newline. The pattern is static so it is compiled only once.
        static const QRegularExpression times(QStringLiteral("^\\(\\d+ ms\\)\\n"), QRegularExpression::MultilineOption);
        return text.remove(times);
    }

    // Login arguments that the tests prepend; runs that use them expect exit status 0, while the
    // password "0000" below is refused.
    const QStringList login{QStringLiteral("--password"), QStringLiteral("4826")};
    TempHome home_;
    ServerProcess server_{home_};
};

// Each request prints a header "VQ35 TYPE  code NN (text)  count NNNNNN", then a table whose
// column width is the longest of the header and the values plus two blanks, then a record count.
// For example, AreaNo is 6 wide and AreaName 8 wide.
TEST_F(CliTest, SelectIsPrintedAsAnAlignedTable) {
    const CliRun run = cli(login + QStringList{QStringLiteral("select select AreaNo, AreaName from TBLAREA order by AreaNo")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(withoutTimes(run.out), QStringLiteral("VQ35 SELECT  code 00 (success)  count 000000\n"
                                                    "AreaNo  AreaName\n"
                                                    "------  --------\n"
                                                    "1       一樓\n"
                                                    "2       二樓\n"
                                                    "90      外帶\n"
                                                    "(3 records)\n"));
    // the type segment of sub-code 01, and an empty result
    const CliRun typed = cli(login + QStringList{QStringLiteral("SELECT:01 select StoreID, StoreName from Store"),
                                                 QStringLiteral("SELECT select * from Store where 1 = 0")});
    // The ":01" sub-code adds a "(types: ...)" line before the count. The second request, "where 1
    // = 0", prints only its header, with no table and no count line.
    EXPECT_EQ(withoutTimes(typed.out), QStringLiteral("VQ35 SELECT  code 00 (success)  count 000000\n"
                                                      "StoreID  StoreName\n"
                                                      "-------  ---------\n"
                                                      "001      台北本店\n"
                                                      "(types: C C)\n"
                                                      "(1 record)\n"
                                                      "VQ35 SELECT  code 00 (success)  count 000000\n"));
    // the listings that are rows without an end marker
    const CliRun listing = cli(login + QStringList{QStringLiteral("LSTIDX xxxxxxxxxTBLINFO")});
    // The LSTIDX reply is shown as a SCHEMA table. Index Name is 26 wide because of its longest
    // value, sqlite_autoindex_TBLINFO_1.
    EXPECT_EQ(withoutTimes(listing.out), QStringLiteral("VQ35 SCHEMA  code 00 (success)  count 000000\n"
                                                        "TableName  Index No  Index Name                  Field\n"
                                                        "---------  --------  --------------------------  ------------\n"
                                                        "TBLINFO    1         IX_TBLINFO_TblName          TblName\n"
                                                        "TBLINFO    2         sqlite_autoindex_TBLINFO_1  AreaNo+TblNo\n"
                                                        "(2 records)\n"));
}

TEST_F(CliTest, OrdersFromStandardInputAndFailuresSplitOut) {
    // The C++ string escapes its backslashes, so the bytes sent contain a backslash followed by t
    // rather than tab characters. The "#" line and the blank line print nothing.
    const QByteArray input =
        "# an order for table A1 with one soup, then one with a header too short\n"
        "ORDERB 1\\t1\\tA1\\t2\\t120\\tU01\\tP01;A1\\t1\\t酸辣湯\\tNM\\t120\\t1\\t120\\t1\\t\\tPK\\tP01\\t\\t\\tI1\\tK1\n"
        "\n"
        "ORDERB 1\\t1\\tA1\n"
        "SELECT select OrderPID, ItemName, Qty from ORDERI\n"
        "nonsense\n"
        "ABCDEF body\n";
    const CliRun run = cli(login + QStringList{QStringLiteral("--linger"), QStringLiteral("5000")}, input);
    // The exit status is the worst of all lines, not the status of the last one.
    EXPECT_EQ(run.status, 2);  // the worst: the line that is no request
    // The reply to the unknown type ABCDEF has code 05, and the reply body is printed on the line
    // below the header.
    EXPECT_EQ(withoutTimes(run.out), QStringLiteral("VQ35 SELECT  code 00 (success)  count 000000\n"
                                                    "VQ35 SELECT  code 00 (success)  count 000000\n"
                                                    "VQ35 ORDERB  code 12 (request failed)  count 000000\n"
                                                    "VQ35 SELECT  code 00 (success)  count 000000\n"
                                                    "OrderPID  ItemName  Qty\n"
                                                    "--------  --------  ---\n"
                                                    "A1-1      酸辣湯    1\n"
                                                    "(1 record)\n"
                                                    "VQ35 ABCDEF  code 05 (unknown request type)  count 000000\n"
                                                    "未知的訊息類型\n"));
    // The line "nonsense" is not a request. It produces this hint on standard error and no line on
    // standard output.
    EXPECT_TRUE(run.err.contains(QStringLiteral("a request is TYPE[:SC] [body]"))) << run.err.toStdString();
}

TEST_F(CliTest, StatusAndLogin) {
    // status prints the server address on the first line, then the fields of the server's reply as
    // "Name :value" lines.
    const CliRun status = cli(login + QStringList{QStringLiteral("status")});
    EXPECT_EQ(status.status, 0) << status.err.toStdString();
    EXPECT_TRUE(status.out.startsWith(QStringLiteral("Server: 127.0.0.1:%1\nComputer Name :").arg(server_.port())))
        << status.out.toStdString();
    EXPECT_TRUE(status.out.contains(QStringLiteral("\nVersion :4.4\nShutDownTime :\nReply time: "))) << status.out.toStdString();

    // A wrong password ends the run with status 4, and the refusal code and message go to standard
    // error.
    const CliRun refused = cli({QStringLiteral("--password"), QStringLiteral("0000"), QStringLiteral("ECHOSV")});
    EXPECT_EQ(refused.status, 4);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("login refused: code 01 (wrong connection password) 連線密碼錯誤")))
        << refused.err.toStdString();

    // the password from the environment; a raw envelope
    QProcess p;
    // With no --password argument, the password comes from TCPSRV_PASSWORD. With --raw, the
    // envelope "=VQ35ECHOSV00" is sent as given and the reply is printed as one unformatted line.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TCPSRV_PASSWORD"), QStringLiteral("4826"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TCPSRV_CLI_BINARY), {QStringLiteral("--port"), QString::number(server_.port()), QStringLiteral("--raw"),
                                                QStringLiteral("=VQ35ECHOSV00")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("VQ35ECHOSV00000000127.0.0.1\n"));

    const ReservedPort nobody;  // held, so no other test's server can be there
    // --no-login with no server listening on the port gives exit status 3.
    const CliRun closed =
        cli({QStringLiteral("--port"), QString::number(nobody.port()), QStringLiteral("--no-login"), QStringLiteral("ECHOSV")});
    EXPECT_EQ(closed.status, 3);
}

}  // namespace
