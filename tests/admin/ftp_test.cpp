// FTPGET and FTPPUT end to end: a real tcpsrv with a PATHMAP onto temporary folders,
// against the loopback vsftpd of the test command, and against scripted servers that show
// which host, login and data connection a request used.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSysInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <memory>

#include "ftp_env.h"
#include "ftp_recorder.h"
#include "server_process.h"
#include "temp_home.h"
#include "wire_client.h"

namespace {

// Request prefixes; each request below is a prefix, then kPad, then comma-separated fields.
const QString kGet = QStringLiteral("VQ35FTPGET00");
const QString kPut = QStringLiteral("VQ35FTPPUT00");
// The first six characters of the body carry no meaning.
const QString kPad = QStringLiteral("xxxxxx");

// A file that cannot be read gives "<missing>" rather than an empty array, so a comparison against
// expected bytes fails with a visible value.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Parent folders are created first. A failed ASSERT here ends only this helper, not the calling
// test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Multiplying by 7, which shares no factor with 256, makes the first 256 bytes hit every byte
// value (i = 37 gives 259 % 256 = 3). The trailing "\r\n\n" makes any line-ending translation
// during transfer change the content.
QByteArray binaryContent() {
    QByteArray bytes;
    for (int i = 0; i < 4096; ++i) bytes.append(char(i * 7 % 256));
    return bytes + "\r\n\n";
}

// A tcpsrv whose client drive C: is a temporary folder, with the FTP settings of the store.
class FtpServer {
public:
    // The client drive C: is mapped onto the temporary folder, so client paths such as C:\IN land
    // under drive.path().
    FtpServer() { home.setIni(QStringLiteral("PATHMAP"), QStringLiteral("C:"), drive.path()); }

    // Written to the INI file before start(), because the server reads it at launch.
    void setFtp(int port, int connectTimeout = 10, int transferTimeout = 30) {
        home.setIni(QStringLiteral("FTP"), QStringLiteral("Port"), QString::number(port));
        home.setIni(QStringLiteral("FTP"), QStringLiteral("ConnectTimeout"), QString::number(connectTimeout));
        home.setIni(QStringLiteral("FTP"), QStringLiteral("TransferTimeout"), QString::number(transferTimeout));
    }
    // The per-user settings: the store's FTP server and login, and the passive switch.
    void setSettings(const QString& host, const QString& user, const QString& password, const QString& passive) {
        // The per-user store holds the host, user and password that requests fall back to, and the
        // passive switch given as "Y" or "N".
        home.writeFile(QStringLiteral("settings.ini"),
                       QStringLiteral("[VQSendTZR/FTP]\nFtpHostIP=%1\nFtpUserName=%2\nFtpPassword=%3\n"
                                      "[HUBSET/AutoSC]\nchkPassiveMode=%4\n")
                           .arg(host, user, password, passive)
                           .toUtf8());
    }
    // Returns true only when the server launched, the client connected, and the login reply is
    // exactly the accepted one.
    bool start() {
        return server.start() && client.connectTo(server.port()) &&
               client.login() == QStringLiteral("VQ35TCPCNT00000000");
    }
    QString request(const QString& text) { return client.request(text, 60000); }
    // C:\... in the client's form to the local path under the temporary drive.
    QString local(const QString& pathOnC) const { return drive.path() + QLatin1Char('/') + pathOnC; }
    // Everything the server wrote to its logs and standard error so far.
    QString logs() {
        // tcpsrv.LOG, tcpsrv.ERR and the process's standard error are joined, so a search covers
        // all three.
        return home.readText(QStringLiteral("tcpsrv.LOG")) + home.readText(QStringLiteral("tcpsrv.ERR")) +
               server.errorOutput();
    }

    QTemporaryDir drive;
    TempHome home;
    // server is constructed from home, so home must stay declared before it; members are built in
    // declaration order and destroyed in reverse.
    ServerProcess server{home};
    WireClient client;
};

// Against the vsftpd of the test command: real transfers.
class FtpTransferTest : public ::testing::Test {
protected:
    // passive is read here, after construction, so a derived class that sets it in its constructor
    // changes the settings written below. The remote test folder exists before the server starts.
    void SetUp() override {
        env = ftpEnv();
        REQUIRE_FTP(env);
        folder = std::make_unique<FtpTestFolder>(env);
        srv.setFtp(env.port);
        srv.setSettings(env.host, env.user, env.password, passive);
        ASSERT_TRUE(srv.start()) << srv.server.errorOutput().toStdString();
    }
    // "<test folder>/<sub>", the remote folder as the client names it.
    QString remote(const QString& sub = QString()) const {
        // With no sub, this gives the bare test folder name.
        return sub.isEmpty() ? folder->name() : folder->name() + QLatin1Char('/') + sub;
    }

    QString passive = QStringLiteral("Y");
    FtpEnv env;
    std::unique_ptr<FtpTestFolder> folder;
    FtpServer srv;
};

class FtpActiveTransferTest : public FtpTransferTest {
protected:
    // This runs before SetUp, so setSettings writes chkPassiveMode=N.
    FtpActiveTransferTest() { passive = QStringLiteral("N"); }
};

}  // namespace

TEST_F(FtpTransferTest, GetsOneFileReplacingTheOldCopy) {
    folder->mkdir(QStringLiteral("MENU"));
    folder->writeFile(QStringLiteral("MENU/MENU.TXT"), binaryContent());
    // A stale local copy with other content, to show the fetch overwrites it.
    writeFile(srv.local(QStringLiteral("IN/MENU.TXT")), "an old copy");

    // The fields are the remote folder, the local folder and the file name; the reply names the
    // local path it wrote.
    EXPECT_EQ(srv.request(kGet + kPad + remote(QStringLiteral("MENU")) + QStringLiteral(",C:\\IN,MENU.TXT")),
              QStringLiteral("VQ35FTPGET00000000C:\\IN\\MENU.TXT"));
    EXPECT_EQ(readFile(srv.local(QStringLiteral("IN/MENU.TXT"))), binaryContent());
}

// The local folder C:\NEW does not exist beforehand, and the spaces around the fields are dropped.
TEST_F(FtpTransferTest, CreatesTheLocalFolderAndTakesFieldsInAnyCase) {
    folder->writeFile(QStringLiteral("A.TXT"), "a");
    // Every field is upper-cased: the folder, the file and the login given in lower case.
    EXPECT_EQ(srv.request(kGet + kPad + remote().toLower() + QStringLiteral(" , c:\\new , a.txt , ") + env.host + QLatin1Char(',') +
                          env.user.toLower() + QLatin1Char(',') + env.password.toLower()),
              QStringLiteral("VQ35FTPGET00000000C:\\NEW\\A.TXT"));
    EXPECT_EQ(readFile(srv.local(QStringLiteral("NEW/A.TXT"))), QByteArray("a"));
}

TEST_F(FtpTransferTest, AnswersAPatternWithEveryFileItFetched) {
    folder->writeFile(QStringLiteral("A.TXT"), "a");
    folder->writeFile(QStringLiteral("B.TXT"), "b");
    folder->writeFile(QStringLiteral("C.DAT"), "c");
    folder->mkdir(QStringLiteral("D.TXT"));  // a folder is no file to fetch
    // The wildcard matches only plain files ending in .TXT, so C.DAT and the folder D.TXT stay
    // out.
    const QString reply = srv.request(kGet + kPad + remote() + QStringLiteral(",C:\\IN,*.TXT"));
    const QString prefix = QStringLiteral("VQ35FTPGET00000000C:\\IN\\");
    ASSERT_TRUE(reply.startsWith(prefix)) << reply.toStdString();
    // The order of the fetched names in the reply is not fixed, so they are sorted before
    // comparing.
    QStringList names = reply.mid(prefix.size()).split(QLatin1Char(','));
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("A.TXT"), QStringLiteral("B.TXT")}));
    EXPECT_EQ(readFile(srv.local(QStringLiteral("IN/A.TXT"))), QByteArray("a"));
    EXPECT_EQ(readFile(srv.local(QStringLiteral("IN/B.TXT"))), QByteArray("b"));
    EXPECT_FALSE(QFile::exists(srv.local(QStringLiteral("IN/C.DAT"))));
}

TEST_F(FtpTransferTest, FailuresShowHostAndUserWithThePasswordMasked) {
    folder->writeFile(QStringLiteral("A.TXT"), "a");
    // Failure replies end with ",host,user,****"; the password is always shown as four stars.
    const QString login = QLatin1Char(',') + env.host + QLatin1Char(',') + env.user + QStringLiteral(",****");
    struct Case { QString body; QString reply; };
    const Case cases[] = {
        {QStringLiteral("NOSUCH,C:\\IN,A.TXT"), QStringLiteral("VQ35FTPGET22000000無法CD到下載目錄:NOSUCH") + login},
        {remote() + QStringLiteral(",C:\\IN,*.XYZ"), QStringLiteral("VQ35FTPGET22000000沒有下載檔案..") + login},
        {remote() + QStringLiteral(",C:\\IN,GONE.TXT"), QStringLiteral("VQ35FTPGET22000000沒有下載檔案..") + login},
        {remote() + QStringLiteral(",C:\\IN,A.TXT,") + env.host + QLatin1Char(',') + env.user + QStringLiteral(",WRONGPW7"),
         QStringLiteral("VQ35FTPGET22000000無法登入FTP") + login},
    };
    // The cases cover an unknown remote folder, a pattern and a name that match nothing, and a
    // wrong password from the request; each must give its exact reply.
    for (const Case& c : cases) EXPECT_EQ(srv.request(kGet + kPad + c.body), c.reply) << c.body.toStdString();
    // Neither the stored password nor the one of the request reaches a log.
    const QString logs = srv.logs();
    EXPECT_TRUE(logs.contains(QStringLiteral("無法登入FTP"))) << logs.toStdString();
    EXPECT_FALSE(logs.contains(QStringLiteral("WRONGPW7"))) << logs.toStdString();
    EXPECT_FALSE(logs.contains(env.password)) << logs.toStdString();
}

// The first three bodies have fewer than three fields after the six pad characters ("abc" and the
// empty body not even that), so each gets the argument-count reply.
TEST_F(FtpTransferTest, LocalFolderAndArgumentFailures) {
    folder->writeFile(QStringLiteral("A.TXT"), "a");
    struct Case { QString body; QString reply; };
    const Case cases[] = {
        {QStringLiteral("abc"), QStringLiteral("VQ35FTPGET22000000參數至要有三個")},
        {QString(), QStringLiteral("VQ35FTPGET22000000參數至要有三個")},
        {kPad + remote() + QStringLiteral(",C:\\IN"), QStringLiteral("VQ35FTPGET22000000參數至要有三個")},
        // A root without a mapping, a path out of its root, a folder two levels down.
        {kPad + remote() + QStringLiteral(",E:\\IN,A.TXT"), QStringLiteral("VQ35FTPGET22000000無法建立下載的目錄")},
        {kPad + remote() + QStringLiteral(",C:\\..\\IN,A.TXT"), QStringLiteral("VQ35FTPGET22000000無法建立下載的目錄")},
        {kPad + remote() + QStringLiteral(",C:\\X\\Y,A.TXT"), QStringLiteral("VQ35FTPGET22000000無法建立下載的目錄")},
    };
    // kGet is prefixed here, and kPad comes from each body, so the first cases can test bodies
    // that are too short.
    for (const Case& c : cases) EXPECT_EQ(srv.request(kGet + c.body), c.reply) << c.body.toStdString();
    // A folder two levels down is refused before anything is created, so C:\X is absent too.
    EXPECT_FALSE(QFile::exists(srv.local(QStringLiteral("X"))));
}

TEST_F(FtpTransferTest, TheDefaultLocalFolderIsTheServersShareThenDriveCThenTheProgramFolder) {
    folder->writeFile(QStringLiteral("A.TXT"), "a");
    // The empty second field leaves the local folder to the server's default.
    const QString body = kGet + kPad + remote() + QStringLiteral(",,A.TXT");
    // Nothing mapped: the program folder, in its local form.
    EXPECT_EQ(srv.request(body), QStringLiteral("VQ35FTPGET00000000") + srv.home.path() + QStringLiteral("\\A.TXT"));
    EXPECT_EQ(readFile(srv.home.file(QStringLiteral("A.TXT"))), QByteArray("a"));

    // Once C:\VQ35\DAT exists, the same request goes there instead.
    ASSERT_TRUE(QDir(srv.drive.path()).mkpath(QStringLiteral("VQ35/DAT")));
    EXPECT_EQ(srv.request(body), QStringLiteral("VQ35FTPGET00000000C:\\VQ35\\DAT\\A.TXT"));
    EXPECT_EQ(readFile(srv.local(QStringLiteral("VQ35/DAT/A.TXT"))), QByteArray("a"));
}

TEST(FtpDefaultFolder, TheDatabaseServersShareComesFirst) {
    const FtpEnv env = ftpEnv();
    REQUIRE_FTP(env);
    FtpTestFolder folder(env);
    folder.writeFile(QStringLiteral("A.TXT"), "a");
    FtpServer srv;
    QTemporaryDir share;
    ASSERT_TRUE(QDir(share.path()).mkpath(QStringLiteral("DAT")));
    ASSERT_TRUE(QDir(srv.drive.path()).mkpath(QStringLiteral("VQ35/DAT")));
    // The embedded database lives on this machine: its server name is this PC's.
    const QString shareRoot = QStringLiteral("\\\\") + QSysInfo::machineHostName() + QStringLiteral("\\VQ35");
    // The UNC share root is mapped onto a temporary folder. Its DAT subfolder must then win over
    // the existing C:\VQ35\DAT.
    srv.home.setIni(QStringLiteral("PATHMAP"), shareRoot, share.path());
    srv.setFtp(env.port);
    srv.setSettings(env.host, env.user, env.password, QStringLiteral("Y"));
    ASSERT_TRUE(srv.start()) << srv.server.errorOutput().toStdString();
    const QString reply = srv.request(kGet + kPad + folder.name() + QStringLiteral(",,A.TXT"));
    // Compared upper-cased, since the host name may come back in another letter case.
    EXPECT_EQ(reply.toUpper(), (QStringLiteral("VQ35FTPGET00000000") + shareRoot + QStringLiteral("\\DAT\\A.TXT")).toUpper());
    EXPECT_EQ(readFile(share.path() + QStringLiteral("/DAT/A.TXT")), QByteArray("a"));
}

TEST_F(FtpTransferTest, PutsAFileAsSentAndReplacesTheRemoteCopy) {
    folder->mkdir(QStringLiteral("Up"));
    // An old remote copy that the upload must replace.
    folder->writeFile(QStringLiteral("Up/menu.txt"), "old");
    writeFile(srv.local(QStringLiteral("Out/menu.txt")), binaryContent());
    // REG takes the settings' host, user and password; the folders keep their letter case.
    EXPECT_EQ(srv.request(kPut + kPad + QStringLiteral("C:\\Out,") + remote(QStringLiteral("Up")) + QStringLiteral(",menu.txt,REG,REG,REG")),
              QStringLiteral("VQ35FTPPUT00000000menu.txt"));
    EXPECT_EQ(readFile(folder->path(QStringLiteral("Up/menu.txt"))), binaryContent());
}

TEST_F(FtpTransferTest, PutFailures) {
    writeFile(srv.local(QStringLiteral("Out/a.txt")), "a");
    // The login suffix without a password: the last case appends the stored password in lower case
    // as the request's password field.
    const QString login = QLatin1Char(',') + env.host + QLatin1Char(',') + env.user + QLatin1Char(',');
    struct Case { QString body; QString reply; };
    const Case cases[] = {
        {QStringLiteral("ab"), QStringLiteral("VQ35FTPPUT23000000參數至要有三個")},
        {kPad + QStringLiteral("C:\\Out,") + remote(), QStringLiteral("VQ35FTPPUT23000000參數至要有三個")},
        {kPad + QStringLiteral("C:\\Nope,") + remote() + QStringLiteral(",a.txt,REG,REG,REG"),
         QStringLiteral("VQ35FTPPUT23000000C:\\Nope不存在")},
        {kPad + QStringLiteral("E:\\Out,") + remote() + QStringLiteral(",a.txt,REG,REG,REG"),
         QStringLiteral("VQ35FTPPUT23000000E:\\Out不存在")},
        {kPad + QStringLiteral("C:\\Out,") + remote() + QStringLiteral(",b.txt,REG,REG,REG"),
         QStringLiteral("VQ35FTPPUT23000000b.txt不存在")},
        {kPad + QStringLiteral("C:\\Out,") + remote() + QStringLiteral(",..\\..\\etc\\passwd,REG,REG,REG"),
         QStringLiteral("VQ35FTPPUT23000000..\\..\\etc\\passwd不存在")},
        {kPad + QStringLiteral("C:\\Out,NOSUCH,a.txt,REG,REG,REG"), QStringLiteral("VQ35FTPPUT23000000無法CD到上傳目錄:NOSUCH")},
        // Taken as sent: the password in lower case does not log in.
        {kPad + QStringLiteral("C:\\Out,") + remote() + QStringLiteral(",a.txt") + login + env.password.toLower(),
         QStringLiteral("VQ35FTPPUT23000000無法登入FTP")},
    };
    // Each case must fail before or at login; the password given in the request must not appear in
    // the logs either.
    for (const Case& c : cases) EXPECT_EQ(srv.request(kPut + c.body), c.reply) << c.body.toStdString();
    EXPECT_FALSE(srv.logs().contains(env.password.toLower()));
}

TEST_F(FtpActiveTransferTest, GetsAndPutsInActiveMode) {
    folder->writeFile(QStringLiteral("A.TXT"), binaryContent());
    EXPECT_EQ(srv.request(kGet + kPad + remote() + QStringLiteral(",C:\\IN,A.TXT")), QStringLiteral("VQ35FTPGET00000000C:\\IN\\A.TXT"));
    EXPECT_EQ(readFile(srv.local(QStringLiteral("IN/A.TXT"))), binaryContent());
    // The local folder C:\IN is filled by the GET just above, so the PUT sends that same file back
    // in active mode.
    EXPECT_EQ(srv.request(kPut + kPad + QStringLiteral("C:\\IN,") + remote() + QStringLiteral(",A.TXT,REG,REG,REG")),
              QStringLiteral("VQ35FTPPUT00000000A.TXT"));
}

TEST_F(FtpTransferTest, AHundredMegabyteFileIsStreamedToDisk) {
    constexpr qint64 kSize = 100LL * 1024 * 1024;
    QFile big(folder->path(QStringLiteral("BIG.BIN")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // resize extends the new file with zero bytes up to the full size.
    ASSERT_TRUE(big.resize(kSize));
    big.close();
    // Reads VmHWM, the peak resident size in kB, from /proc for the server process; for example,
    // "VmHWM:   51200 kB" gives 51200. The value is -1 when the file or the line is missing, as on
    // systems without /proc.
    const auto peakKb = [&] {
        QFile status(QStringLiteral("/proc/%1/status").arg(srv.server.process().processId()));
        if (!status.open(QIODevice::ReadOnly)) return qint64(-1);
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
        return qint64(-1);
    };
    const qint64 before = peakKb();
    // Guards the measurement itself, so a missing /proc fails here and not as a bogus memory
    // check.
    ASSERT_GT(before, 0);
    EXPECT_EQ(srv.request(kGet + kPad + remote() + QStringLiteral(",C:\\IN,BIG.BIN")), QStringLiteral("VQ35FTPGET00000000C:\\IN\\BIG.BIN"));
    EXPECT_EQ(QFileInfo(srv.local(QStringLiteral("IN/BIG.BIN"))).size(), kSize);
    // The peak memory of the server grows by far less than the file.
    EXPECT_LT(peakKb() - before, 32 * 1024);
}

// Scripted servers on three loopback addresses: the client's own (127.0.0.1), the one of the
// settings (127.0.0.2) and one named in the request (127.0.0.3).
class FtpLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int attempt = 0; attempt < 20 && !ready(); ++attempt) {
            peer = std::make_unique<FtpRecorder>(QStringLiteral("127.0.0.1"), 0);
            setting = std::make_unique<FtpRecorder>(QStringLiteral("127.0.0.2"), peer->port());
            named = std::make_unique<FtpRecorder>(QStringLiteral("127.0.0.3"), peer->port());
        }
        ASSERT_TRUE(ready());
        // tcpsrv has one FTP port for every host, which is why all three recorders share it.
        srv.setFtp(peer->port());
        srv.setSettings(QStringLiteral("127.0.0.2"), QStringLiteral("StoreUser"), QStringLiteral("StorePw"), passive);
        writeFile(srv.local(QStringLiteral("OUT/a.txt")), "a");
        ASSERT_TRUE(srv.start()) << srv.server.errorOutput().toStdString();
    }
    // peer is checked for null first, because ready() also runs before the first attempt.
    bool ready() const { return peer && peer->listening() && setting->listening() && named->listening(); }
    void clear() {
        for (FtpRecorder* r : {peer.get(), setting.get(), named.get()}) r->clear();
    }
    // Which server was reached, and with which login: "127.0.0.2 StoreUser/StorePw".
    QString reached() const {
        QStringList seen;
        const std::pair<const char*, FtpRecorder*> servers[] = {
            {"127.0.0.1", peer.get()}, {"127.0.0.2", setting.get()}, {"127.0.0.3", named.get()}};
        for (const auto& [address, r] : servers)
            if (!r->commands().isEmpty())
                seen << QStringLiteral("%1 %2/%3").arg(QLatin1String(address), r->lastArgument(QStringLiteral("USER")),
                                                       r->lastArgument(QStringLiteral("PASS")));
        return seen.join(QStringLiteral("; "));
    }

    QString passive = QStringLiteral("Y");
    std::unique_ptr<FtpRecorder> peer, setting, named;
    FtpServer srv;
};

TEST_F(FtpLoginTest, HostUserAndPasswordOfFtpGet) {
    struct Case { const char* fields; const char* reached; };
    const Case cases[] = {
        {"", "127.0.0.2 StoreUser/StorePw"},
        {",host", "127.0.0.1 StoreUser/StorePw"},
        {",127.0.0.3", "127.0.0.3 StoreUser/StorePw"},
        {",127.0.0.3,usr", "127.0.0.3 USR/StorePw"},
        {",127.0.0.3,usr,pw", "127.0.0.3 USR/PW"},
        {",127.0.0.3,usr,pw,extra", "127.0.0.3 USR/StorePw"},
    };
    for (const Case& c : cases) {
        clear();
        // Remote folder "M" is accepted by the recorder's CWD, but no listing can be fetched, so
        // each case ends with the no-files reply, whose login suffix is checked below.
        const QString reply = srv.request(kGet + kPad + QStringLiteral("M,C:\\IN,A.TXT") + QString::fromUtf8(c.fields));
        EXPECT_TRUE(reply.startsWith(QStringLiteral("VQ35FTPGET22000000沒有下載檔案..,"))) << reply.toStdString();
        EXPECT_TRUE(reply.endsWith(QStringLiteral(",****"))) << reply.toStdString();
        EXPECT_EQ(reached(), QString::fromUtf8(c.reached)) << c.fields;
        // Only one recorder is reached, so the three modes joined give that one's mode. An empty
        // string would mean no data command was sent.
        EXPECT_EQ(named->dataMode() + setting->dataMode() + peer->dataMode(), QStringLiteral("passive")) << c.fields;
    }
}

// Unlike FTPGET, the user and password are sent as given, not upper-cased, and an empty or missing
// field falls back to redav rather than to the settings; REG in any letter case takes the setting.
TEST_F(FtpLoginTest, HostUserAndPasswordOfFtpPut) {
    struct Case { const char* fields; const char* reached; };
    const Case cases[] = {
        {"", "127.0.0.1 redav/redav"},
        {",REG,REG,REG", "127.0.0.2 StoreUser/StorePw"},
        {",reg,REG", "127.0.0.2 StoreUser/redav"},
        {",,,", "127.0.0.1 redav/redav"},
        {",127.0.0.3,usr,pw", "127.0.0.3 usr/pw"},
        {",127.0.0.3,usr", "127.0.0.3 usr/redav"},
        {",127.0.0.3,,REG", "127.0.0.3 redav/StorePw"},
        {",127.0.0.3,usr,pw,extra", "127.0.0.3 usr/redav"},
    };
    for (const Case& c : cases) {
        clear();
        // The recorder refuses every data connection, so each upload ends with the same failure
        // after login.
        EXPECT_EQ(srv.request(kPut + kPad + QStringLiteral("C:\\OUT,,a.txt") + QString::fromUtf8(c.fields)),
                  QStringLiteral("VQ35FTPPUT23000000無法存取檔案"))
            << c.fields;
        EXPECT_EQ(reached(), QString::fromUtf8(c.reached)) << c.fields;
        // Always the active mode, whatever the passive switch says.
        EXPECT_EQ(named->dataMode() + setting->dataMode() + peer->dataMode(), QStringLiteral("active")) << c.fields;
    }
    // The stored password, sent in several cases, must not reach the logs.
    EXPECT_FALSE(srv.logs().contains(QStringLiteral("StorePw")));
}

class FtpLoginActiveTest : public FtpLoginTest {
protected:
    FtpLoginActiveTest() { passive = QStringLiteral("N"); }
};

// Only the reply prefix matters here; the point is the data mode seen by the settings' server.
TEST_F(FtpLoginActiveTest, FtpGetIsActiveUnlessTheSwitchSaysPassive) {
    EXPECT_TRUE(srv.request(kGet + kPad + QStringLiteral("M,C:\\IN,A.TXT")).startsWith(QStringLiteral("VQ35FTPGET22000000")));
    EXPECT_EQ(setting->dataMode(), QStringLiteral("active"));
}

TEST(FtpSettings, WithoutAHostFtpGetAsksForTheStoresSetUp) {
    FtpServer srv;
    srv.setSettings(QString(), QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("Y"));
    ASSERT_TRUE(srv.start()) << srv.server.errorOutput().toStdString();
    // With no host in the settings and none in the request, the request fails without contacting
    // any server.
    EXPECT_EQ(srv.request(kGet + kPad + QStringLiteral("M,C:\\IN,A.TXT")),
              QStringLiteral("VQ35FTPGET22000000分店未設定FTP的IP，請在分店執行分店資料傳送作業"));
    // A trailing empty host field is treated the same as no host field.
    EXPECT_EQ(srv.request(kGet + kPad + QStringLiteral("M,C:\\IN,A.TXT,")),
              QStringLiteral("VQ35FTPGET22000000分店未設定FTP的IP，請在分店執行分店資料傳送作業"));
}

TEST(FtpTimeout, AServerThatNeverAnswersTimesOutWhileOtherClientsAreServed) {
    // The kernel accepts the connection into the backlog; nobody ever greets.
    QTcpServer silent;
    // Listens without ever calling nextPendingConnection; connections stay queued and never get a
    // greeting.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    FtpServer srv;
    // Short connect and transfer timeouts keep the wait brief.
    srv.setFtp(silent.serverPort(), 3, 3);
    srv.setSettings(QStringLiteral("127.0.0.1"), QStringLiteral("u"), QStringLiteral("SilentPw"), QStringLiteral("Y"));
    ASSERT_TRUE(srv.start()) << srv.server.errorOutput().toStdString();

    // send does not wait for the reply, so the second client can be served while this request is
    // pending.
    srv.client.send(kGet + kPad + QStringLiteral("M,C:\\IN,A.TXT"));
    WireClient other;
    ASSERT_TRUE(other.connectTo(srv.server.port()));
    EXPECT_EQ(other.login(), QStringLiteral("VQ35TCPCNT00000000"));
    EXPECT_EQ(other.request(QStringLiteral("VQ35ECHOSV00")).left(12), QStringLiteral("VQ35ECHOSV00"));
    // The other client was served while the transfer still waits for its server.
    EXPECT_TRUE(srv.client.readReply(0).isEmpty());
    // With no greeting before the timeout, the request ends as a login failure.
    EXPECT_EQ(srv.client.readReply(60000), QStringLiteral("VQ35FTPGET22000000無法登入FTP,127.0.0.1,u,****"));
}
