#pragma once
#include <QDateTime>
#include <QMainWindow>
#include <atomic>
#include <functional>
#include <memory>
#include "core/console.h"
#include "core/server_config.h"
#include "core/server_state.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QSystemTrayIcon;
class QTableWidget;
class QTimer;
class QVBoxLayout;

namespace tcpsrv {

class ConsoleActions;
class PrinterBoard;
class ReportPreview;
class StatusLine;

// The TCP server console: a face on the console model (log rows, status line, notices,
// beeps) and on the service. It never holds a request: what it shows is pulled from the
// model after a change, and notices open as non-modal boxes.
class ConsoleWindow : public QMainWindow {
    Q_OBJECT
public:
    ConsoleWindow(Console& console, std::shared_ptr<const ServerConfig> config, ServerState& state,
                  ConsoleActions& actions, QWidget* parent = nullptr);
    ~ConsoleWindow() override;

    // Minimised to the tray; a desktop without a tray keeps the window visible and minimised.
    void showAtStart();
    bool hasTray() const { return tray_ != nullptr; }
    QSystemTrayIcon* trayIcon() const { return tray_; }
    // The tray icon's left click: the window in its normal size.
    void restoreFromTray();
    void removeTrayIcon();

    // Service events (the app connects them to the service).
    void serviceStarted(const QString& dataSource);
    void serviceStopped();
    void setConnections(int connections);
    void setSlotAddress(const QString& address);

    // The printers panel: every print destination with its queue, last delivery and last
    // error; a failed one is red until a ticket goes through again.
    void setPrinterBoard(PrinterBoard* board);

    // Pulls rows, status, notices, beeps and the printers from the models; queued after
    // every change.
    void refresh();

    // Seams for the operator's dialogs.
    using SaveFileChooser = std::function<QString(const QString& proposedPath)>;
    using PasswordPrompt = std::function<bool(QString* password)>;
    using PreviewRunner = std::function<void(ReportPreview& preview)>;
    using Clock = std::function<QDateTime()>;
    void setSaveFileChooser(SaveFileChooser chooser) { chooseSaveFile_ = std::move(chooser); }
    void setPasswordPrompt(PasswordPrompt prompt) { askPassword_ = std::move(prompt); }
    void setPreviewRunner(PreviewRunner runner) { runPreview_ = std::move(runner); }
    void setClock(Clock clock) { now_ = std::move(clock); }

    // The flood bar's fill after a status message, in milliseconds.
    static constexpr int kFloodMs = 200;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTitle(QWidget* parent, QVBoxLayout* layout);
    void buildFields(QWidget* parent, QVBoxLayout* layout);
    void buildButtons(QWidget* parent, QVBoxLayout* layout);
    void buildTray();
    std::function<void()> refreshTrigger();
    void refreshRows();
    void refreshPrinters();
    void showNotices();
    void save();
    void print();
    void setPassword();
    void exitProgram();
    void tick();
    void widenMessageColumn();

    Console& console_;
    std::shared_ptr<const ServerConfig> config_;
    ServerState& state_;
    ConsoleActions& actions_;
    std::shared_ptr<std::atomic<bool>> refreshQueued_;

    QLabel* titleLeft_ = nullptr;
    QLabel* head_ = nullptr;
    QLabel* titleRight_ = nullptr;
    QLabel* user_ = nullptr;
    QLabel* mode_ = nullptr;
    QLineEdit* maxClients_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* port_ = nullptr;
    QLineEdit* connections_ = nullptr;
    QLineEdit* password_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QTableWidget* printers_ = nullptr;
    PrinterBoard* board_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QCheckBox* debug_ = nullptr;
    StatusLine* status_ = nullptr;
    QTimer* flood_ = nullptr;
    QTimer* clock_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QMessageBox* noticeBox_ = nullptr;

    // The rows the grid shows: how many, and the first one (a cleared model starts anew).
    size_t shownRows_ = 0;
    Console::Row firstShown_;

    SaveFileChooser chooseSaveFile_;
    PasswordPrompt askPassword_;
    PreviewRunner runPreview_;
    Clock now_;
};

}  // namespace tcpsrv
