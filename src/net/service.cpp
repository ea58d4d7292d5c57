#include "net/service.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QNetworkInterface>
#include <QTcpSocket>
#include "core/date_format.h"
#include "core/defaults_file.h"
#include "core/file_utils.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/logs.h"
#include "core/server_state.h"
#include "core/settings_store.h"
#include "db/db_kind.h"
#include "db/db_session.h"
#include "db/embedded_database.h"
#include "db/parameters.h"
#include "net/client_connection.h"
#include "net/service_info.h"

namespace tcpsrv {
namespace {

constexpr int kRetryMs = 30000;
constexpr int kWorkerThreads = 16;

QString nowText() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")); }

QString firstLocalAddress() {
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
    return QStringLiteral("127.0.0.1");
}

// The main connection string with the database password added when the string names
// SQL Server and carries none; the window would ask, headless it comes from the settings.
QString withDatabasePassword(const QString& conn) {
    if (conn.indexOf(QLatin1String("SQLOLE"), 0, Qt::CaseInsensitive) <= 0) return conn;
    if (conn.contains(QLatin1String("Password="), Qt::CaseInsensitive)) return conn;
    const QString password = settings().get(QStringLiteral("Dorv"), globals().baseName, QStringLiteral("DBPassword"),
                                            defaultValue(QStringLiteral("DbPassword")));
    return conn + QStringLiteral(";Password=") + password + QLatin1Char(';');
}

// DbServerName: the server of a SQL Server connection, the machine of a shared file, else this PC.
QString serverNameOf(const DbConnection& conn) {
    const QString source = conn.dataSource();
    if (conn.providerName().left(7).toUpper() == QLatin1String("SQLOLED")) return source;
    if (source.startsWith(QLatin1String("\\\\"))) {
        const QString rest = source.mid(2);
        const qsizetype slash = rest.indexOf(QLatin1Char('\\'));
        return slash < 0 ? rest : rest.left(slash);
    }
    return GetPCName();
}

}  // namespace

Service::Service(QObject* parent) : QObject(parent) {
    workers_.setMaxThreadCount(kWorkerThreads);
    workers_.setExpiryTimeout(-1);  // threads keep their database connections
    slots_.assign(serverState().mvMaxClients + 1, nullptr);
    connect(&listener_, &QTcpServer::newConnection, this, &Service::onNewConnection);
    startTimer_.setSingleShot(true);
    connect(&startTimer_, &QTimer::timeout, this, [this] {
        WriteLog(QStringLiteral("TimerStart_Timer"));
        start();
    });
}

Service::~Service() {
    stop();
    workers_.waitForDone(5000);
}

void Service::scheduleStart(int delaySeconds) {
    if (delaySeconds <= 0) {
        QMetaObject::invokeMethod(this, [this] { start(); }, Qt::QueuedConnection);
        return;
    }
    startTimer_.start(delaySeconds * 1000);
}

bool Service::start() {
    static const QString kProc = QStringLiteral("cmdStart_Click");
    startTimer_.stop();
    ServerState& server = serverState();
    WriteFGLog(QStringLiteral("PARAM"), QStringLiteral("LocalPort = ") + server.mvPortNo);
    WriteFGLog(QStringLiteral("PARAM"), QStringLiteral("mvMaxClients = ") + QString::number(server.mvMaxClients));
    WriteFGLog(QStringLiteral("START"), QStringLiteral("Listening to port: ") + server.mvPortNo);
    DispElaMsg(QStringLiteral("服務已啟動...(") + nowText() + QLatin1Char(')'), 0);

    if (!openDatabases()) return false;

    bool portOk = false;
    const quint16 port = server.mvPortNo.toUShort(&portOk);
    if (!portOk || !listener_.listen(QHostAddress::Any, port)) {
        ErrLogBox(kProc, Failure{-1, QStringLiteral("cannot listen on port ") + server.mvPortNo + QStringLiteral(": ") +
                                         listener_.errorString()});
        return false;
    }
    server.setHostAddress(firstLocalAddress());
    emit startedListening();
    return true;
}

bool Service::openDatabases() {
    ServerState& server = serverState();
    const QString gcnt = ReadINI(globals().IniFile, QStringLiteral("PARAM"), QStringLiteral("GCNT"));
    QString mainString = withDatabasePassword(gcnt);
    if (gcnt.trimmed().isEmpty()) {
        const QString file = QDir(globals().programFolder).filePath(QStringLiteral("data/tcpsrv.db"));
        Failure failure;
        const QString scripts = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("db"));
        if (!ensureEmbeddedDatabase(file, scripts, &failure)) ErrLog(QStringLiteral("cmdStart_Click"), failure);
        mainString = embeddedDatabaseConnectionString(globals().programFolder);
    }

    std::unique_ptr<DbConnection> mainConn;
    if (!ConnectADO(mainString, &mainConn)) {
        WriteFGLog(QStringLiteral("START"), QStringLiteral("連線失敗:") + maskConnectionString(mainString));
        WriteFGLog(QStringLiteral("START"), QStringLiteral("30秒後重試."));
        startTimer_.start(kRetryMs);
        return false;
    }
    SetDBType(*mainConn);
    server.setDbServerName(serverNameOf(*mainConn));

    // The menu database: GCNTMENU, or for the VQ35 system the main string naming VQ35MENU
    // instead of VQSQL; on the embedded default that is the embedded file itself. Letter case
    // is kept: file paths are case-sensitive here.
    QString menuString = ReadINI(globals().IniFile, QStringLiteral("PARAM"), QStringLiteral("GCNTMENU")).trimmed();
    if (server.mvAPID == QLatin1String("VQ35") && menuString.isEmpty()) {
        if (gcnt.trimmed().isEmpty()) {
            menuString = mainString;
        } else {
            menuString = gcnt.trimmed();
            menuString.replace(QLatin1String("VQSQL"), QLatin1String("VQ35MENU"), Qt::CaseInsensitive);
            menuString = withDatabasePassword(menuString);
        }
    }
    ServiceInfo info;
    info.mainProvider = mainConn->providerName();
    info.mainDataSource = mainConn->dataSource();
    if (!menuString.isEmpty()) {
        std::unique_ptr<DbConnection> menuConn;
        info.menuConnOK = ConnectADO(menuString, &menuConn);
        if (info.menuConnOK) info.menuProvider = menuConn->providerName();
    }
    setServiceInfo(info);
    setServiceDatabases(mainString, info.menuConnOK ? menuString : QString());

    QString opDate;
    if (getParamValue(*mainConn, QStringLiteral("OPDATE"), &opDate)) {
        const QDateTime date = parseDateTime(opDate);
        opDate = date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : QString();
    }
    server.setCurOpDate(opDate);
    QString noAmt;
    server.setPrintOrderNoAmt(getParamValue(*mainConn, QStringLiteral("PrintOrderNoAmt"), &noAmt) ? noAmt.toUpper()
                                                                                                   : QStringLiteral("N"));
    return true;
}

void Service::stop() {
    listener_.close();
    for (ClientConnection*& slot : slots_) {
        if (!slot) continue;
        slot->shutdown();
        slot->deleteLater();
        slot = nullptr;
    }
    serverState().mvConnections = 0;
    WriteFGLog(QStringLiteral("ShutDown"), QStringLiteral("*** Server ShutDown ***"));
    emit stopped();
}

void Service::broadcast(const QString& text) {
    for (ClientConnection* slot : slots_)
        if (slot && slot->isOpen()) slot->sendNotice(text);
}

void Service::onNewConnection() {
    while (QTcpSocket* socket = listener_.nextPendingConnection()) {
        QString peer = socket->peerAddress().toString();
        if (peer.startsWith(QLatin1String("::ffff:"))) peer = peer.mid(7);
        const QString requestId = QString::number(socket->socketDescriptor());
        WriteFGLog(QStringLiteral("要求連線"), QStringLiteral("Request id:") + requestId + QStringLiteral(" from ") + peer);
        WriteLog(QStringLiteral("要求連線，ID:") + requestId + QStringLiteral(" \u3000IP: ") + peer);

        int free = 0;
        for (int i = 1; i < int(slots_.size()); ++i) {
            if (!slots_[i]) {
                free = i;
                break;
            }
        }
        if (!free) {
            const QString text = QStringLiteral("超過最大連線數, 拒絕連線要求");
            WriteFGLog(peer, text);
            WriteLog(text);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* client = new ClientConnection(free, socket, workers_, this);
        slots_[free] = client;
        connect(client, &ClientConnection::disconnected, this, &Service::onClientGone, Qt::QueuedConnection);
        ServerState& server = serverState();
        ++server.mvConnections;
        WriteFGLog(peer, QStringLiteral("接受連線:(") + QString::number(free) + QStringLiteral(") Request id:") + requestId);
    }
}

void Service::onClientGone(int slot) {
    if (slot <= 0 || slot >= int(slots_.size()) || !slots_[slot]) return;
    ClientConnection* client = slots_[slot];
    const QString label = client->label();
    const QString peer = client->peerAddress();
    slots_[slot] = nullptr;
    client->shutdown();
    client->deleteLater();
    WriteFGLog(label, QStringLiteral("Connection closed"));
    WriteLog(QStringLiteral("中斷連線，IP:") + peer);
    ServerState& server = serverState();
    const int left = --server.mvConnections;
    if (left > server.mvMaxClients - 5) {
        stop();
        WriteFGLog(label, QStringLiteral("連線數超過32, 程式自動重啟"));
        start();
    }
}

}  // namespace tcpsrv
