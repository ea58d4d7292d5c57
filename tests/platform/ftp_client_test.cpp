/*
 * Runs the FTP client from system_services against a live server described by ftpEnv. Each session
 * test runs twice, once passive and once active. A fixture builds the login from the environment
 * and connects. FtpTestFolder lays out files on the server side, and the session then lists,
 * fetches, uploads and changes into them. Two plain tests check that a failed login names user and
 * host but not the password, and that silent, closed or malformed hosts all end in CannotLogIn.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include "ftp_env.h"
#include "platform/system_services.h"
#include "qstring_printer.h"

using namespace tcpsrv::platform;

namespace {

// 40 rounds of every byte value 0..255 give 10240 bytes, and four line-end bytes make 10244.
// Comparing this after a transfer shows any truncation or text-mode conversion.
QByteArray allBytes() {
    QByteArray bytes;
    for (int round = 0; round < 40; ++round)
        for (int b = 0; b < 256; ++b) bytes.append(char(b));
    bytes.append("\r\n\n\r");  // line ends travel unchanged
    return bytes;
}

// A failing ASSERT here returns only from this helper, not from the calling test, so the test goes
// on and fails on its later comparison.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A missing file reads as "<missing>" rather than as empty, so it never equals an expected empty
// or short content by accident.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The bool parameter becomes FtpLogin::passive, so every TEST_P runs in both transfer modes.
class FtpClientTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        env_ = ftpEnv();
        REQUIRE_FTP(env_);
    }
    FtpLogin login() const {
        FtpLogin login;
        login.host = env_.host;
        login.port = env_.port;
        login.user = env_.user;
        login.password = env_.password;
        login.passive = GetParam();
        login.connectTimeoutSeconds = 10;
        login.transferTimeoutSeconds = 30;
        return login;
    }
    // EXPECT rather than ASSERT, because an ASSERT cannot return a value here. On failure the null
    // session comes back, and each caller stops on ASSERT_TRUE(session).
    std::unique_ptr<FtpSession> connected() {
        std::unique_ptr<FtpSession> session;
        QString error;
        EXPECT_EQ(curlFtpClient()->connect(login(), &session, &error), FtpClient::Connect::Connected) << error.toStdString();
        return session;
    }
    FtpEnv env_;
};

}  // namespace

TEST_P(FtpClientTest, ListsOrdinaryFilesByPatternAndFetchesThemUnchanged) {
    FtpTestFolder folder(env_);
    // A folder whose name matches "*.TXT" has to stay out of the listing, which should hold
    // ordinary files only.
    folder.mkdir(QStringLiteral("MENU/SUB.TXT"));
    folder.writeFile(QStringLiteral("MENU/A.TXT"), allBytes());
    folder.writeFile(QStringLiteral("MENU/b.txt"), "b");
    folder.writeFile(QStringLiteral("MENU/C.DAT"), "c");
    folder.writeFile(QStringLiteral("MENU/with space.txt"), "s");

    auto session = connected();
    ASSERT_TRUE(session);
    QString error;
    ASSERT_TRUE(session->changeFolder(folder.name() + QStringLiteral("/MENU"), &error)) << error.toStdString();
    QStringList names;
    // The match ignores case, so b.txt is kept, while C.DAT and the SUB.TXT folder are left out.
    // The sort removes the server's own ordering.
    ASSERT_TRUE(session->list(QStringLiteral("*.TXT"), &names, &error)) << error.toStdString();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("A.TXT"), QStringLiteral("b.txt"), QStringLiteral("with space.txt")}));
    // A pattern that matches nothing still succeeds, and it replaces the three names left from the
    // previous call with an empty list.
    ASSERT_TRUE(session->list(QStringLiteral("NONE*"), &names, &error)) << error.toStdString();
    EXPECT_TRUE(names.isEmpty());

    QTemporaryDir local;
    const QString target = local.filePath(QStringLiteral("A.TXT"));
    // The target already holds different content, so the byte comparison proves that get replaces
    // an existing file.
    writeFile(target, "an older copy, longer than nothing");
    ASSERT_TRUE(session->get(QStringLiteral("A.TXT"), target, &error)) << error.toStdString();
    EXPECT_EQ(readFile(target), allBytes());
    // A remote name containing a space is fetched like any other.
    ASSERT_TRUE(session->get(QStringLiteral("with space.txt"), local.filePath(QStringLiteral("s.txt")), &error));
    EXPECT_EQ(readFile(local.filePath(QStringLiteral("s.txt"))), QByteArray("s"));

    // A failed fetch leaves the local file as it was.
    EXPECT_FALSE(session->get(QStringLiteral("GONE.TXT"), target, &error));
    EXPECT_EQ(readFile(target), allBytes());
    // A failed fetch's message names the account as user@host.
    EXPECT_TRUE(error.contains(env_.user + QLatin1Char('@') + env_.host)) << error.toStdString();
}

TEST_P(FtpClientTest, PutsFilesUnchangedAndReplacesThem) {
    FtpTestFolder folder(env_);
    folder.mkdir(QStringLiteral("IN"));
    QTemporaryDir local;
    writeFile(local.filePath(QStringLiteral("up.bin")), allBytes());

    auto session = connected();
    ASSERT_TRUE(session);
    QString error;
    // An absolute folder starts at the FTP root.
    ASSERT_TRUE(session->changeFolder(QLatin1Char('/') + folder.name() + QStringLiteral("/IN"), &error)) << error.toStdString();
    // The server file is written with other content before the put, so the comparison shows that
    // put replaces it.
    folder.writeFile(QStringLiteral("IN/UP.BIN"), "old");
    ASSERT_TRUE(session->put(local.filePath(QStringLiteral("up.bin")), QStringLiteral("UP.BIN"), &error)) << error.toStdString();
    EXPECT_EQ(readFile(folder.path(QStringLiteral("IN/UP.BIN"))), allBytes());

    // A missing local source fails before anything is sent, and the message names the local file.
    EXPECT_FALSE(session->put(local.filePath(QStringLiteral("missing.bin")), QStringLiteral("M.BIN"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing.bin"))) << error.toStdString();
}

TEST_P(FtpClientTest, AMissingFolderIsRefusedAndTheSessionStaysWhereItWas) {
    FtpTestFolder folder(env_);
    folder.writeFile(QStringLiteral("HERE.TXT"), "here");
    auto session = connected();
    ASSERT_TRUE(session);
    QString error;
    ASSERT_TRUE(session->changeFolder(folder.name(), &error)) << error.toStdString();
    // A relative change into a missing folder fails with a message. The "*" listing that follows
    // proves the session is still in the test folder.
    EXPECT_FALSE(session->changeFolder(QStringLiteral("NOSUCH"), &error));
    EXPECT_FALSE(error.isEmpty());
    QStringList names;
    ASSERT_TRUE(session->list(QStringLiteral("*"), &names, &error)) << error.toStdString();
    EXPECT_EQ(names, QStringList{QStringLiteral("HERE.TXT")});
}

// The name generator gives the two instances the suffixes Passive and Active.
INSTANTIATE_TEST_SUITE_P(PassiveAndActive, FtpClientTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

// passive is left at its default and no transfer timeout is set, since only the login is tried.
TEST(FtpClient, LoginFailuresNameHostAndUserButNeverThePassword) {
    const FtpEnv env = ftpEnv();
    REQUIRE_FTP(env);
    FtpLogin login;
    login.host = env.host;
    login.port = env.port;
    login.user = env.user;
    login.password = QStringLiteral("WrongSecret");
    login.connectTimeoutSeconds = 10;
    std::unique_ptr<FtpSession> session;
    QString error;
    EXPECT_EQ(curlFtpClient()->connect(login, &session, &error), FtpClient::Connect::CannotLogIn);
    EXPECT_FALSE(session);
    EXPECT_TRUE(error.contains(QStringLiteral("%1@%2:%3").arg(env.user, env.host).arg(env.port))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("WrongSecret"))) << error.toStdString();
}

TEST(FtpClient, UnreachableSilentAndMalformedHostsCannotLogIn) {
    // A server that accepts connections (the kernel does, into the backlog) and never greets.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port is taken from a listener that is then closed, so nothing listens there when the
    // client connects.
    const quint16 closedPort = closed.serverPort();
    closed.close();

    struct Case { QString host; int port; };
    // Five cases: a listener that never greets, a port with nothing behind it, a host with path
    // text, a host with a user part, and an empty host.
    const Case cases[] = {
        {QStringLiteral("127.0.0.1"), silent.serverPort()},
        {QStringLiteral("127.0.0.1"), closedPort},
        {QStringLiteral("127.0.0.1/../x"), 21},
        {QStringLiteral("user@127.0.0.1"), 21},
        {QString(), 21},
    };
    for (const Case& c : cases) {
        FtpLogin login;
        login.host = c.host;
        login.port = c.port;
        login.user = QStringLiteral("u");
        login.password = QStringLiteral("Secret9");
        // One-second timeouts keep the silent-server case short, because it can only end by timing
        // out.
        login.connectTimeoutSeconds = 1;
        login.transferTimeoutSeconds = 1;
        std::unique_ptr<FtpSession> session;
        QString error;
        EXPECT_EQ(curlFtpClient()->connect(login, &session, &error), FtpClient::Connect::CannotLogIn) << c.host.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains(QStringLiteral("Secret9")));
    }
}
