/*
 * Builds the console window over the runtime's console, config and state, and passes its button
 * actions on to the service, the password setter and the lifecycle. The service's listening,
 * stopped and connection-count signals keep the window current. The constructor also fills the
 * window from the present state, so a service that is already listening shows as started.
 */
#include "app/console_face.h"

#include <QApplication>
#include <QNetworkInterface>
#include "app/connection_password.h"
#include "net/service.h"
#include "ui/console_window.h"

namespace tcpsrv {
namespace {

// The address slot 0 listens on, shown before the first start.
QString localAddress() {
    // Takes the first non-loopback IPv4 address in the order the interfaces are listed; with none
    // it shows 127.0.0.1.
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
    return QStringLiteral("127.0.0.1");
}

}  // namespace

ConsoleFace::ConsoleFace(Runtime& runtime, Service& service, Lifecycle& lifecycle, PrinterBoard* printers,
                         QObject* parent)
    : QObject(parent), runtime_(runtime), service_(service), lifecycle_(lifecycle) {
    // Hidden to the tray, the console has no visible window; that must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    window_ = std::make_unique<ConsoleWindow>(runtime_.console(), runtime_.config(), runtime_.state(), *this);
    // The platform clock is captured by value; with no clock, the window uses the system time.
    window_->setClock([clock = runtime_.platform().clock] {
        return clock ? clock->now() : QDateTime::currentDateTime();
    });
    window_->setSlotAddress(localAddress());
    window_->setConnections(runtime_.state().connections());
    window_->setPrinterBoard(printers);

    connect(&service_, &Service::startedListening, this, [this] {
        const std::shared_ptr<const ServiceSnapshot> snapshot = runtime_.service();
        // A snapshot with an empty host address keeps the address already shown.
        if (snapshot && !snapshot->hostAddress.isEmpty()) window_->setSlotAddress(snapshot->hostAddress);
        window_->serviceStarted(snapshot ? snapshot->mainDataSource : QString());
    });
    connect(&service_, &Service::stopped, this, [this] { window_->serviceStopped(); });
    connect(&service_, &Service::connectionsChanged, this, [this](int n) { window_->setConnections(n); });
    // The connections above only catch future starts; a service already listening will not emit
    // startedListening again, so the window is marked started here.
    if (service_.listening()) window_->serviceStarted(runtime_.service() ? runtime_.service()->mainDataSource : QString());
}

ConsoleFace::~ConsoleFace() = default;

void ConsoleFace::showAtStart() { window_->showAtStart(); }

void ConsoleFace::ending() { window_->removeTrayIcon(); }

void ConsoleFace::startService() { service_.start(); }

void ConsoleFace::pauseService() { service_.stop(); }

// Exit goes through the lifecycle with OperatorExit rather than quitting the application directly.
void ConsoleFace::exitProgram() { lifecycle_.stop(StopReason::OperatorExit); }

bool ConsoleFace::setConnectionPassword(const QString& clearText, Failure* failure) {
    return tcpsrv::setConnectionPassword(runtime_, clearText, failure);
}

// Only checks environment variables; it never tries to open a display.
bool displayAvailable() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace tcpsrv
