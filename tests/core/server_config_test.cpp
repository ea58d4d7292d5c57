/*
 * Tests loadServerConfig, which reads the INI beside the program into a ServerConfig shared
 * through a pointer to const. It checks file locations, defaults, the [PARAM], [PORTS] and
 * [PATHMAP] sections, the MaxClients range and the default values from a defaults file. Each test
 * writes its INI into a fresh temporary folder used as programFolder. load sets installFolder to
 * the tools folder of the source tree. trimLogFile's size rule is tested on its own here.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/file_utils.h"
#include "core/logs.h"
#include "core/server_config.h"
#include "core/text_codec.h"

using namespace tcpsrv;

namespace {

class ServerConfigTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir_.filePath(name); }
    void writeBytes(const QString& name, qint64 size) {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
    }
    void writeIni(const QString& text) {
        QFile ini(file(QStringLiteral("tcpsrv.INI")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Encoded as Big5, the form the INI is read back in.
        ini.write(encodeBig5(text));
    }
    std::shared_ptr<const ServerConfig> load() {
        ConfigSources sources;
        sources.programFolder = dir_.path();
        // TCPSRV_SOURCE_DIR is a string macro joined to "/tools" by literal concatenation at
        // compile time.
        sources.installFolder = QStringLiteral(TCPSRV_SOURCE_DIR "/tools");
        return loadServerConfig(sources);
    }

    QTemporaryDir dir_;
};

}  // namespace

TEST_F(ServerConfigTest, FilesLieInTheProgramFolder) {
    const auto config = load();
    EXPECT_EQ(config->iniFile, file(QStringLiteral("tcpsrv.INI")));
    EXPECT_EQ(config->logFile, file(QStringLiteral("tcpsrv.LOG")));
    EXPECT_EQ(config->errFile, file(QStringLiteral("tcpsrv.ERR")));
}

TEST_F(ServerConfigTest, LogOfExactly102400BytesSurvivesOneMoreIsDeleted) {
    writeBytes(QStringLiteral("tcpsrv.LOG"), 102400);
    writeBytes(QStringLiteral("tcpsrv.ERR"), 102401);
    // trimLogFile keeps a file of exactly 102400 bytes and deletes one of 102401.
    trimLogFile(file(QStringLiteral("tcpsrv.LOG")));
    trimLogFile(file(QStringLiteral("tcpsrv.ERR")));
    EXPECT_EQ(QFileInfo(file(QStringLiteral("tcpsrv.LOG"))).size(), 102400);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("tcpsrv.ERR"))));
}

// Besides the general defaults: APID VQ35, port 3501, 32 clients, a 500 ms port wait and a
// 60-second write timeout.
TEST_F(ServerConfigTest, DefaultsWithoutAnIniFile) {
    const auto config = load();
    EXPECT_EQ(config->calendar, QStringLiteral("YYYY/MM/DD"));
    EXPECT_EQ(config->dateSep, QStringLiteral("/"));
    EXPECT_EQ(config->amtFmt, QStringLiteral("#,##0"));
    EXPECT_EQ(config->custName, QString());
    EXPECT_EQ(config->curUserID, GetWinUserName().left(20));
    EXPECT_FALSE(config->curUserID.isEmpty());
    EXPECT_EQ(config->curPCName, GetPCName());
    EXPECT_EQ(config->fieldDelim, QStringLiteral(";"));
    EXPECT_EQ(config->msgTerminator, QString(QChar(3)));
    EXPECT_EQ(config->apid, QStringLiteral("VQ35"));
    EXPECT_EQ(config->portNo, QStringLiteral("3501"));
    EXPECT_EQ(config->maxClients, 32);
    EXPECT_EQ(config->portInitWaitMs, 500);
    EXPECT_EQ(config->writeTimeoutSeconds, 60);
    EXPECT_FALSE(QFile::exists(config->iniFile));  // reading creates nothing
}

// NoUpdateStoreIP=Y reads as true, and a [PORTS] key written com2 is found as COM2. InitWaitMs in
// [PORTS] sets portInitWaitMs instead of adding a port. Of the two [PATHMAP] lines only the C:
// drive entry becomes a root, so nonsense=here adds nothing.
TEST_F(ServerConfigTest, ReadsParamPortsAndPathMap) {
    writeIni(QStringLiteral(
        "[PARAM]\r\nCustName=\u5c0f\u9910\u9928\r\nCorpName=Corp\r\nCalendar=CCMMDD\r\nDateSep=-\r\n"
        "LogoFile=logo.bmp\r\nDefUserID=CASHIER01\r\nAmtFmt=#,##0.00\r\nCaptionFile=cap.txt\r\nAPID=VQ36\r\n"
        "PORTNO=4000\r\nMaxClients=8\r\nNoUpdateStoreIP=Y\r\nWriteTimeout=5\r\n"
        "[PORTS]\r\ncom2=tcp://bar:9100\r\nInitWaitMs=0\r\n[PATHMAP]\r\nC:=/srv/pos/c\r\nnonsense=here\r\n"));
    const auto config = load();
    EXPECT_EQ(config->custName, QStringLiteral("\u5c0f\u9910\u9928"));
    EXPECT_EQ(config->corpName, QStringLiteral("Corp"));
    EXPECT_EQ(config->calendar, QStringLiteral("CCMMDD"));
    EXPECT_EQ(config->dateSep, QStringLiteral("-"));
    EXPECT_EQ(config->logoFile, QStringLiteral("logo.bmp"));
    EXPECT_EQ(config->curUserID, QStringLiteral("CASHIER01"));
    EXPECT_EQ(config->amtFmt, QStringLiteral("#,##0.00"));
    EXPECT_EQ(config->captionFile, QStringLiteral("cap.txt"));
    EXPECT_EQ(config->apid, QStringLiteral("VQ36"));
    EXPECT_EQ(config->portNo, QStringLiteral("4000"));
    EXPECT_EQ(config->maxClients, 8);
    EXPECT_TRUE(config->noUpdateStoreIP);
    EXPECT_EQ(config->writeTimeoutSeconds, 5);
    EXPECT_EQ(config->ports.value(QStringLiteral("COM2")), QStringLiteral("tcp://bar:9100"));
    EXPECT_EQ(config->portInitWaitMs, 0);
    ASSERT_EQ(config->pathMap.roots().size(), 1);
    EXPECT_EQ(config->pathMap.roots()[0].localRoot, QStringLiteral("/srv/pos/c"));
}

TEST_F(ServerConfigTest, MaxClientsOutsideItsRangeIs32) {
    // Zero, a non-number, 32768 and a negative all fall back to 32, while 8 in the previous test
    // is kept.
    for (const char* value : {"0", "text", "32768", "-3"}) {
        writeIni(QStringLiteral("[PARAM]\r\nMaxClients=") + QLatin1String(value) + QStringLiteral("\r\n"));
        EXPECT_EQ(load()->maxClients, 32) << value;
    }
}

TEST_F(ServerConfigTest, DefaultsFileGivesTheFactoryPasswords) {
    const auto config = load();
    // Keys are looked up without regard to case, and an unknown key gives an empty string.
    EXPECT_FALSE(config->defaultValue(QStringLiteral("LoginPWD")).isEmpty());
    EXPECT_EQ(config->defaultValue(QStringLiteral("loginpwd")), config->defaultValue(QStringLiteral("LoginPWD")));
    EXPECT_FALSE(config->defaultValue(QStringLiteral("EchoPassword")).isEmpty());
    EXPECT_FALSE(config->defaultValue(QStringLiteral("DbPassword")).isEmpty());
    EXPECT_FALSE(config->defaultValue(QStringLiteral("StoreDbKey")).isEmpty());
    EXPECT_EQ(config->defaultValue(QStringLiteral("NoSuchKey")), QString());
}
