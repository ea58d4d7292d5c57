#include "net/service.h"

#include <unistd.h>
#include <algorithm>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QNetworkInterface>
#include <QPointer>
#include <QThread>
#include "core/date_format.h"
#include "core/logs.h"
#include "core/settings_store.h"
#include "db/db_kind.h"
#include "db/db_session.h"
#include "db/embedded_database.h"
#include "db/parameters.h"
#include "net/client_connection.h"

namespace tcpsrv {
namespace {

constexpr int kWorkerThreads = 16;
// The longest a start waits for the workers' database connections.
constexpr int kOpenWorkersMs = 5000;

// The client sockets are served by epoll loops, one per two cores: the worker pool and the
// event thread have the other cores.
int ioThreads() { return std::max(1, QThread::idealThreadCount() / 2); }

QString firstLocalAddress() {
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
    return QStringLiteral("127.0.0.1");
}

// The main connection string with the database password added when the string names
// SQL Server and carries none; the window would ask, headless it comes from the settings.
QString withDatabasePassword(const QString& conn, const ServerConfig& config, SettingsStore& settings) {
    if (conn.indexOf(QLatin1String("SQLOLE"), 0, Qt::CaseInsensitive) <= 0) return conn;
    if (conn.contains(QLatin1String("Password="), Qt::CaseInsensitive)) return conn;
    const QString password = settings.get(QStringLiteral("Dorv"), config.baseName, QStringLiteral("DBPassword"),
                                          config.defaultValue(QStringLiteral("DbPassword")));
    return conn + QStringLiteral(";Password=") + password + QLatin1Char(';');
}

// DbServerName: the server of a SQL Server connection, the machine of a shared file, else this PC.
QString serverNameOf(const DbConnection& conn, const ServerConfig& config) {
    const QString source = conn.dataSource();
    if (conn.providerName().left(7).toUpper() == QLatin1String("SQLOLED")) return source;
    if (source.startsWith(QLatin1String("\\\\"))) {
        const QString rest = source.mid(2);
        const qsizetype slash = rest.indexOf(QLatin1Char('\\'));
        return slash < 0 ? rest : rest.left(slash);
    }
    return config.curPCName;
}

}  // namespace

// What the opening worker hands back to the event thread.
struct Service::Opened {
    std::shared_ptr<const ServiceSnapshot> snapshot;
    QString mainString;
    Failure failure;
};

bool openServiceDatabases(const ServerConfig& config, SettingsStore& settings, unsigned generation,
                          std::shared_ptr<const ServiceSnapshot>* snapshot, QString* mainString, Failure* failure) {
    const OdbcDrivers drivers{config.odbcDriverSqlServer, config.odbcDriverJet, config.odbcDriverOracle};
    QString main = withDatabasePassword(config.gcnt, config, settings);
    if (config.gcnt.isEmpty()) {
        const QString file = QDir(config.programFolder).filePath(QStringLiteral("data/tcpsrv.db"));
        const QString scripts = QDir(config.installFolder).filePath(QStringLiteral("db"));
        Failure created;
        if (!ensureEmbeddedDatabase(file, scripts, &created)) ErrLog(QStringLiteral("cmdStart_Click"), created);
        main = embeddedDatabaseConnectionString(config.programFolder);
    }
    *mainString = main;

    std::unique_ptr<DbConnection> mainConn;
    if (!ConnectADO(main, &mainConn, failure, drivers)) return false;

    // The menu database: GCNTMENU, or for the VQ35 system the main string naming VQ35MENU
    // instead of VQSQL; on the embedded default that is the embedded file itself. Letter case
    // is kept: file paths are case-sensitive here.
    QString menu = config.gcntMenu;
    if (config.apid == QLatin1String("VQ35") && menu.isEmpty()) {
        if (config.gcnt.isEmpty()) {
            menu = main;
        } else {
            menu = config.gcnt;
            menu.replace(QLatin1String("VQSQL"), QLatin1String("VQ35MENU"), Qt::CaseInsensitive);
            menu = withDatabasePassword(menu, config, settings);
        }
    }
    bool menuOk = false;
    QString menuProvider;
    if (!menu.isEmpty()) {
        std::unique_ptr<DbConnection> menuConn;
        menuOk = ConnectADO(menu, &menuConn, nullptr, drivers);
        if (menuOk) menuProvider = menuConn->providerName();
    }

    QString opDate;
    if (getParamValue(*mainConn, QStringLiteral("OPDATE"), &opDate)) {
        const QDateTime date = parseDateTime(opDate);
        opDate = date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : QString();
    }
    QString noAmt;
    const bool noAmtRead = getParamValue(*mainConn, QStringLiteral("PrintOrderNoAmt"), &noAmt);

    *snapshot = std::make_shared<const ServiceSnapshot>(ServiceSnapshot{
        .mainConnectionString = main,
        .menuConnectionString = menuOk ? menu : QString(),
        .kind = kindOf(*mainConn),
        .mainProvider = mainConn->providerName(),
        .mainDataSource = mainConn->dataSource(),
        .menuProvider = menuProvider,
        .menuConnOK = menuOk,
        .dbServerName = serverNameOf(*mainConn, config),
        .hostAddress = firstLocalAddress(),
        .curOpDate = opDate,
        .printOrderNoAmt = noAmtRead ? noAmt.toUpper() : QStringLiteral("N"),
        .drivers = drivers,
        .appLog = AppLogIdentity{config.curUserID, config.curPCName, config.baseName},
        .generation = generation,
    });
    return true;
}

Service::Service(Runtime& runtime, DispatchTable table, QObject* parent)
    : QObject(parent), runtime_(runtime), table_(table) {
    // A worker waiting for a client that does not read leaves its place in the pool to
    // another thread (ReplySink wait hooks), so such clients hold up only themselves.
    workers_.setMaxThreadCount(kWorkerThreads);
    workers_.setExpiryTimeout(-1);  // threads keep their database connections
    opener_.setMaxThreadCount(1);
    slots_.assign(runtime_.config()->maxClients + 1, nullptr);
    connect(&listener_, &Listener::accepted, this, &Service::onNewConnection);
    for (int i = 0; i < ioThreads(); ++i) {
        loops_.push_back(std::make_shared<IoLoop>());
        loops_.back()->start();
    }
    startTimer_.setSingleShot(true);
    connect(&startTimer_, &QTimer::timeout, this, [this] {
        WriteLog(QStringLiteral("TimerStart_Timer"));
        start();
    });
}

Service::~Service() {
    // A service stopped before (the operator's pause, the lifecycle) is not stopped again.
    if (listener_.isListening() || startTimer_.isActive() ||
        std::any_of(slots_.begin(), slots_.end(), [](const auto& slot) { return slot != nullptr; }))
        stop();
    workers_.waitForDone(5000);
    for (const auto& loop : loops_) loop->stop();
    opener_.waitForDone();
}

void Service::scheduleStart(int delaySeconds) {
    if (delaySeconds <= 0) {
        QMetaObject::invokeMethod(this, [this] { start(); }, Qt::QueuedConnection);
        return;
    }
    startTimer_.start(delaySeconds * 1000);
}

void Service::start() {
    if (starting_ || listening()) return;
    startTimer_.stop();
    starting_ = true;
    const std::shared_ptr<const ServerConfig> config = runtime_.config();
    // The slots follow the configuration in force at each start (SIGHUP may have changed it);
    // a stopped service holds no connection.
    if (std::none_of(slots_.begin(), slots_.end(), [](const auto& slot) { return slot != nullptr; }))
        slots_.assign(config->maxClients + 1, nullptr);
    WriteFGLog(QStringLiteral("PARAM"), QStringLiteral("LocalPort = ") + config->portNo);
    WriteFGLog(QStringLiteral("PARAM"), QStringLiteral("mvMaxClients = ") + QString::number(config->maxClients));

    QPointer<Service> self = this;
    SettingsStore* settings = &runtime_.settings();
    const unsigned generation = ++generation_;
    platform::JoiningThreadPool* workers = &workers_;
    opener_.start([self, config, settings, generation, workers, hook = beforeListening_] {
        auto opened = std::make_shared<Opened>();
        if (openServiceDatabases(*config, *settings, generation, &opened->snapshot, &opened->mainString, &opened->failure)) {
            if (hook) hook(opened->snapshot);
            // The workers' connections open now, before the first request can need one.
            DbSession::openOnWorkers(*workers, kWorkerThreads, opened->snapshot, kOpenWorkersMs);
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self, opened] {
                if (self) self->finishStart(opened);
            },
            Qt::QueuedConnection);
    });
}

void Service::finishStart(const std::shared_ptr<Opened>& opened) {
    static const QString kProc = QStringLiteral("cmdStart_Click");
    starting_ = false;
    const QString retryText = QString::number(retryMs_ / 1000) + QStringLiteral("秒後重試.");
    if (!opened->snapshot) {
        WriteFGLog(QStringLiteral("START"), QStringLiteral("連線失敗:") + maskConnectionString(opened->mainString),
                   Severity::Error, maskSecrets(opened->failure.description));
        WriteFGLog(QStringLiteral("START"), retryText);
        startTimer_.start(retryMs_);
        return;
    }
    runtime_.setService(opened->snapshot);

    // Nothing says the service listens before the port is really listened on; a port that
    // cannot be is tried again like an unreachable database.
    const QString portNo = runtime_.config()->portNo;
    bool portOk = false;
    const quint16 port = portNo.toUShort(&portOk);
    if (!portOk || port == 0 || !listener_.listen(QHostAddress::Any, port)) {
        const QString reason = !portOk || port == 0 ? QStringLiteral("not a port number (1-65535)") : listener_.errorString();
        const QString text = QStringLiteral("cannot listen on port ") + portNo;
        ErrLog(kProc, Failure{-1, text + QStringLiteral(": ") + reason});
        announce(Severity::Error, QStringLiteral("START"), text, reason);
        WriteFGLog(QStringLiteral("START"), retryText);
        startTimer_.start(retryMs_);
        emit listenFailed(text + QStringLiteral(": ") + reason);
        return;
    }
    WriteFGLog(QStringLiteral("START"), QStringLiteral("Listening to port: ") + portNo);
    DispElaMsg(QStringLiteral("服務已啟動...(") +
                   runtime_.platform().clock->now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + QLatin1Char(')'),
               0);
    emit startedListening();
}

void Service::stop() {
    startTimer_.stop();
    listener_.close();
    for (std::shared_ptr<ClientConnection>& slot : slots_) {
        if (!slot) continue;
        slot->shutdown();
        slot.reset();
    }
    runtime_.state().resetConnections();
    WriteFGLog(QStringLiteral("ShutDown"), QStringLiteral("*** Server ShutDown ***"));
    emit connectionsChanged(0);
    emit stopped();
}

int Service::broadcast(const QString& text) {
    int sent = 0;
    for (const std::shared_ptr<ClientConnection>& slot : slots_) {
        if (slot && slot->isOpen()) {
            slot->sendNotice(text);
            ++sent;
        }
    }
    return sent;
}

int Service::liveConnections() const {
    int live = 0;
    for (int i = 1; i < int(slots_.size()); ++i)
        if (slots_[i]) ++live;
    return live;
}

bool Service::waitForRequests(int timeoutMs) { return workers_.waitForDone(timeoutMs); }

void Service::onNewConnection(int fd, const QString& peer) {
    const QString requestId = QString::number(fd);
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
        ::close(fd);
        return;
    }
    QPointer<Service> self = this;
    const std::shared_ptr<IoLoop>& loop = loops_[nextLoop_++ % loops_.size()];
    auto client = std::make_shared<ClientConnection>(
        free, fd, peer, loop, workers_, runtime_, table_, throttle_, [self](int slot, ClientConnection* gone) {
            // On the loop's thread: the slot is given back on the event thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [self, slot, gone] {
                    if (self) self->onClientGone(slot, gone);
                },
                Qt::QueuedConnection);
        });
    slots_[free] = client;
    client->open();
    emit connectionsChanged(runtime_.state().addConnection());
    WriteFGLog(peer, QStringLiteral("接受連線:(") + QString::number(free) + QStringLiteral(") Request id:") + requestId);
}

void Service::onClientGone(int slot, ClientConnection* gone) {
    if (slot <= 0 || slot >= int(slots_.size()) || slots_[slot].get() != gone) return;
    const std::shared_ptr<ClientConnection> client = std::move(slots_[slot]);
    const QString label = client->label();
    const QString peer = client->peerAddress();
    client->shutdown();
    WriteFGLog(label, QStringLiteral("Connection closed"));
    WriteLog(QStringLiteral("中斷連線，IP:") + peer);
    const int left = runtime_.state().removeConnection();
    emit connectionsChanged(left);
    // The automatic restart recovers slots that leaked: it runs only when the counter no
    // longer agrees with the connections the slots hold, never because many are connected.
    if (left != liveConnections()) {
        stop();
        WriteFGLog(label, QStringLiteral("連線數超過32, 程式自動重啟"));
        start();
    }
}

}  // namespace tcpsrv
