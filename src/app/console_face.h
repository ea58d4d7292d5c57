#pragma once
#include <QObject>
#include <memory>
#include "core/lifecycle.h"
#include "net/runtime.h"
#include "ui/console_actions.h"

namespace tcpsrv {

class ConsoleWindow;
class PrinterBoard;
class Service;

// The console window put on the running core: its buttons drive the service, the password
// path and the lifecycle; the service's events keep its fields live.
class ConsoleFace : public QObject, public ConsoleActions {
    Q_OBJECT
public:
    // `printers`: the print destinations shown in the printers panel (null: no panel).
    ConsoleFace(Runtime& runtime, Service& service, Lifecycle& lifecycle, PrinterBoard* printers = nullptr,
                QObject* parent = nullptr);
    ~ConsoleFace() override;

    ConsoleWindow& window() { return *window_; }
    // The console at start: minimised to the tray (no tray: visible and minimised).
    void showAtStart();
    // Before the process ends: the tray icon goes away.
    void ending();

    void startService() override;
    void pauseService() override;
    void exitProgram() override;
    bool setConnectionPassword(const QString& clearText, Failure* failure) override;

private:
    Runtime& runtime_;
    Service& service_;
    Lifecycle& lifecycle_;
    std::unique_ptr<ConsoleWindow> window_;
};

// True when the platform can show windows: a display is named, or a Qt platform was
// chosen explicitly (offscreen included).
bool displayAvailable();

}  // namespace tcpsrv
