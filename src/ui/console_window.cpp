/*
 * Builds the server console window over the console model, the shared config, the server state and
 * the operator actions, and keeps it in step with them. The constructor builds the title row, the
 * field grid, the log grid, a hidden printers table, the button bar and the status line, then the
 * tray icon. It then registers a refresh trigger with the console model and runs a first refresh.
 * Models may change on any thread; the trigger folds each burst of changes into one queued refresh
 * on the application thread, which pulls rows, printers, status, beeps and notices. The exit
 * button, Alt+Z, the tray menu, a close request and a session commit all end in exitProgram, which
 * hands the exit to ConsoleActions.
 */
#include "ui/console_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include "core/date_format.h"
#include "core/logs.h"
#include "core/printer_board.h"
#include "ui/console_actions.h"
#include "ui/keypad_dialog.h"
#include "ui/log_report.h"
#include "ui/report_preview.h"
#include "ui/status_line.h"
#include "ui/tray_icon.h"
#include "ui/twips.h"

namespace tcpsrv {
namespace {

// Longer passwords are refused in setPassword before they reach the actions: a nine-character
// entry only sets a status message.
constexpr int kMaxPasswordLength = 8;
// Caps the beeps played in one refresh: if the model counted 12 beeps since the last pull, only 5
// sound and the rest are dropped.
constexpr int kMaxBeepsAtOnce = 5;
constexpr int kTrayTipLength = 63;  // the tip holds 64 characters with its terminating NUL

// Used by refreshRows to tell whether the model's first row is still the one the grid was built
// from; rows are equal only when time, kind and text all match.
bool sameRow(const Console::Row& a, const Console::Row& b) {
    return a.time == b.time && a.kind == b.kind && a.text == b.text;
}

// Display-only field: read-only and without focus, so Tab never stops on it. Its width is fixed in
// pixels.
QLineEdit* readOnlyField(QWidget* parent, const QString& name, int width) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    field->setFixedWidth(width);
    return field;
}

}  // namespace

ConsoleWindow::ConsoleWindow(Console& console, std::shared_ptr<const ServerConfig> config, ServerState& state,
                             ConsoleActions& actions, QWidget* parent)
    : QMainWindow(parent),
      console_(console),
      config_(std::move(config)),
      state_(state),
      actions_(actions),
      refreshQueued_(std::make_shared<std::atomic<bool>>(false)) {
    setObjectName(QStringLiteral("fmTCPSrv"));
    setWindowIcon(consoleIcon());
    // Default seams for the save dialog, the password prompt, the preview and the clock; the
    // public setters replace them. An unset seam makes save and print do nothing, and setPassword
    // return at once.
    chooseSaveFile_ = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("存檔"), proposed,
                                            QStringLiteral("Text (*.txt);;All (*)"));
    };
    // The keypad starts empty and reports false when the operator leaves without confirming.
    askPassword_ = [this](QString* password) { return EnterPWD(password, QString(), this); };
    runPreview_ = [](ReportPreview& preview) { preview.exec(); };
    now_ = [] { return QDateTime::currentDateTime(); };

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Frame1"));
    auto* layout = new QVBoxLayout(central);
    buildTitle(central, layout);
    buildFields(central, layout);

    // Three columns of time, kind and text, with widths in pixels; widenMessageColumn later
    // stretches the text column to fill the view.
    grid_ = new QTableWidget(0, 3, central);
    grid_->setObjectName(QStringLiteral("fgLog"));
    grid_->setHorizontalHeaderLabels(Console::headerTexts());
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->verticalHeader()->hide();
    // Row height is the font height plus a 6-pixel margin, so rows stay compact at any font size.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setWordWrap(false);
    grid_->setColumnWidth(0, 160);
    grid_->setColumnWidth(1, 130);
    grid_->setColumnWidth(2, 420);
    layout->addWidget(grid_, 1);

    printers_ = new QTableWidget(0, 5, central);
    printers_->setObjectName(QStringLiteral("tblPrinters"));
    printers_->setHorizontalHeaderLabels({QStringLiteral("印表機"), QStringLiteral("類別"), QStringLiteral("佇列"),
                                          QStringLiteral("最後列印"), QStringLiteral("最後錯誤")});
    printers_->horizontalHeader()->setStretchLastSection(true);
    printers_->verticalHeader()->hide();
    printers_->verticalHeader()->setDefaultSectionSize(printers_->fontMetrics().height() + 6);
    printers_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    printers_->setColumnWidth(0, 220);
    printers_->setColumnWidth(1, 110);
    printers_->setColumnWidth(2, 50);
    printers_->setColumnWidth(3, 140);
    printers_->setMaximumHeight(120);
    printers_->hide();  // shown once a destination got a ticket
    layout->addWidget(printers_);

    buildButtons(central, layout);

    status_ = new StatusLine(central);
    status_->setObjectName(QStringLiteral("elaMsg"));
    status_->setToolTip(QString());
    // A click clears the status in the model rather than in the label; the refresh that follows
    // then shows the empty text.
    connect(status_, &StatusLine::clicked, this, [this] { console_.setStatus(QString(), 0); });
    layout->addWidget(status_);
    setCentralWidget(central);
    resize(780, 560);

    // Single-shot: each status message restarts it, and on timeout the flood bar returns to 0
    // after kFloodMs.
    flood_ = new QTimer(this);
    flood_->setSingleShot(true);
    connect(flood_, &QTimer::timeout, this, [this] { status_->setFloodPercent(0); });
    // Created stopped; serviceStarted starts it, so the mode label shows the version text until
    // the service first runs.
    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &ConsoleWindow::tick);

    buildTray();
    // A session ending is handled like the operator's exit, through the same path as the Exit
    // button.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { exitProgram(); });

    // The listener is set before the first refresh, so a change made from here on queues another
    // refresh; the destructor removes it again.
    console_.setListener(refreshTrigger());
    refresh();
}

ConsoleWindow::~ConsoleWindow() {
    // Detaching both listeners stops the models from queuing refreshes for this window; a refresh
    // already queued is dropped by the QPointer in the trigger.
    console_.setListener(nullptr);
    if (board_) board_->setListener(nullptr);
    removeTrayIcon();
}

// The models are written from any thread; the window pulls from them on its own thread,
// at most once per burst of changes.
std::function<void()> ConsoleWindow::refreshTrigger() {
    // The flag lives in a shared_ptr, so a queued call can still use it after the window is gone.
    // exchange(true) returns the old value: during a burst of three changes, only the first queues
    // a refresh and the other two return at once.
    QPointer<ConsoleWindow> self(this);
    std::shared_ptr<std::atomic<bool>> queued = refreshQueued_;
    return [self, queued] {
        if (queued->exchange(true)) return;
        // Runs in qApp's event loop. The flag is cleared before refresh runs, so a change that
        // arrives during the refresh queues one more pass instead of being lost.
        QMetaObject::invokeMethod(qApp, [self, queued] {
            queued->store(false);
            if (self) self->refresh();
        }, Qt::QueuedConnection);
    };
}

// The old board is detached before the new one is attached, so only one board queues refreshes. A
// null board empties the printer table and hides it.
void ConsoleWindow::setPrinterBoard(PrinterBoard* board) {
    if (board_) board_->setListener(nullptr);
    board_ = board;
    if (board_) board_->setListener(refreshTrigger());
    refreshPrinters();
}

void ConsoleWindow::buildTitle(QWidget* parent, QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    titleLeft_ = new QLabel(config_->custName, parent);
    titleLeft_->setObjectName(QStringLiteral("lblTitleLeft"));
    // The tooltip with the executable's modification time is set only when the application path
    // names an existing file.
    const QFileInfo program(QCoreApplication::applicationFilePath());
    if (program.isFile())
        titleLeft_->setToolTip(QStringLiteral("檔案日期:") + program.lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));

    const QString title = config_->apName + QStringLiteral("-通訊服務");
    head_ = new QLabel(title, parent);
    head_->setObjectName(QStringLiteral("lblHead"));
    head_->setToolTip(QStringLiteral("V2.6"));
    head_->setAlignment(Qt::AlignCenter);
    QFont big = head_->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    head_->setFont(big);
    // Lets eventFilter catch mouse presses on the heading.
    head_->installEventFilter(this);
    setWindowTitle(title);

    // The date is formatted once, with the configured calendar and separator; tick updates only
    // the mode label, so this date is not refreshed while the window runs.
    titleRight_ = new QLabel(DBDateDisp(QDate::currentDate(), config_->calendar, config_->dateSep), parent);
    titleRight_->setObjectName(QStringLiteral("lblTitleRight"));
    titleRight_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    row->addWidget(titleLeft_, 1);
    row->addWidget(head_, 2);
    row->addWidget(titleRight_, 1);
    layout->addLayout(row);
}

void ConsoleWindow::buildFields(QWidget* parent, QVBoxLayout* layout) {
    auto* grid = new QGridLayout;
    auto label = [&](const QString& text, int r, int c) { grid->addWidget(new QLabel(text, parent), r, c, Qt::AlignRight); };

    label(QStringLiteral("最大連線數:"), 0, 0);
    maxClients_ = readOnlyField(parent, QStringLiteral("txtMaxClients"), 70);
    // Max clients and port come from the config once. Address and connection count are updated
    // later through setSlotAddress and setConnections.
    maxClients_->setText(QString::number(config_->maxClients));
    grid->addWidget(maxClients_, 0, 1);
    label(QStringLiteral("IP 位址:"), 0, 2);
    address_ = readOnlyField(parent, QStringLiteral("txtAddress"), 130);
    grid->addWidget(address_, 0, 3);
    label(QStringLiteral("通訊埠:"), 0, 4);
    port_ = readOnlyField(parent, QStringLiteral("txtPort"), 70);
    port_->setText(config_->portNo);
    grid->addWidget(port_, 0, 5);
    label(QStringLiteral("目前連線數:"), 0, 6);
    connections_ = readOnlyField(parent, QStringLiteral("txtConnections"), 60);
    connections_->setText(QString::number(state_.connections()));
    grid->addWidget(connections_, 0, 7);

    user_ = new QLabel(config_->curUserID, parent);
    user_->setObjectName(QStringLiteral("lblStatus"));
    user_->setFrameShape(QFrame::Panel);
    user_->setFrameShadow(QFrame::Sunken);
    grid->addWidget(user_, 1, 0, 1, 2);
    // Shows the version text until the clock starts; tick then overwrites it with the time every
    // second.
    mode_ = new QLabel(QString::fromLatin1(kVersionText), parent);
    mode_->setObjectName(QStringLiteral("lblMode"));
    mode_->setFrameShape(QFrame::Panel);
    mode_->setFrameShadow(QFrame::Sunken);
    mode_->setAlignment(Qt::AlignCenter);
    grid->addWidget(mode_, 1, 2, 1, 2);
    label(QStringLiteral("連線密碼:"), 1, 4);
    // The field shows a mask of fixed length: the password itself is kept only as a hash.
    password_ = readOnlyField(parent, QStringLiteral("txtPWD"), 90);
    password_->setEchoMode(QLineEdit::Password);
    // Eight masked characters whatever the stored password's length, so the field never reveals
    // the real length.
    password_->setText(QStringLiteral("********"));
    grid->addWidget(password_, 1, 5);
    auto* setPwd = new QPushButton(QStringLiteral("設定密碼"), parent);
    setPwd->setObjectName(QStringLiteral("cmdSetPWD"));
    connect(setPwd, &QPushButton::clicked, this, &ConsoleWindow::setPassword);
    grid->addWidget(setPwd, 1, 6, 1, 2);
    grid->setColumnStretch(8, 1);
    layout->addLayout(grid);
}

void ConsoleWindow::buildButtons(QWidget* parent, QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    auto button = [&](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(name);
        row->addWidget(b);
        return b;
    };
    start_ = button(QStringLiteral("啟動服務"), QStringLiteral("cmdStart"));
    stop_ = button(QStringLiteral("暫停服務"), QStringLiteral("cmdStop"));
    // Start and stop share one place in the bar: serviceStarted and serviceStopped swap which of
    // the two is visible.
    stop_->hide();
    connect(start_, &QPushButton::clicked, this, [this] { actions_.startService(); });
    connect(stop_, &QPushButton::clicked, this, [this] { actions_.pauseService(); });

    debug_ = new QCheckBox(QStringLiteral("偵錯記錄模式"), parent);
    debug_->setObjectName(QStringLiteral("chkDebug"));
    debug_->setChecked(state_.debugLogging());
    // The checkbox writes straight to the shared server state, with no round trip through the
    // actions.
    connect(debug_, &QCheckBox::toggled, this, [this](bool on) { state_.setDebugLogging(on); });
    row->addWidget(debug_);
    row->addStretch();

    connect(button(QStringLiteral("存檔"), QStringLiteral("cmdSave")), &QPushButton::clicked, this, &ConsoleWindow::save);
    connect(button(QStringLiteral("列印"), QStringLiteral("cmdPrint")), &QPushButton::clicked, this, &ConsoleWindow::print);
    // Clear empties the model; the refresh that follows sees fewer rows and rebuilds the grid from
    // nothing.
    connect(button(QStringLiteral("清除"), QStringLiteral("cmdClear")), &QPushButton::clicked, this, [this] { console_.clear(); });
    QPushButton* exit = button(QStringLiteral("結束"), QStringLiteral("cmdExit"));
    exit->setToolTip(QStringLiteral("Alt+Z"));
    connect(exit, &QPushButton::clicked, this, &ConsoleWindow::exitProgram);
    // The shortcut belongs to the main window, so Alt+Z exits from any focused child widget.
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Z), this);
    connect(shortcut, &QShortcut::activated, this, &ConsoleWindow::exitProgram);
    layout->addLayout(row);
}

void ConsoleWindow::buildTray() {
    // Without a system tray, tray_ stays null. showAtStart then minimises instead of hiding, and
    // changeEvent never hides the window.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    tray_ = new QSystemTrayIcon(consoleIcon(), this);
    // The tip is cut to kTrayTipLength characters; a long port text loses its end.
    tray_->setToolTip((QStringLiteral("TZR通訊服務:") + config_->portNo).left(kTrayTipLength));
    auto* menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("開啟")), &QAction::triggered, this, &ConsoleWindow::restoreFromTray);
    connect(menu->addAction(QStringLiteral("結束")), &QAction::triggered, this, &ConsoleWindow::exitProgram);
    tray_->setContextMenu(menu);
    // Only a plain click (Trigger) restores the window; the context menu covers the right click.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) restoreFromTray();
    });
}

void ConsoleWindow::showAtStart() {
    // Places the window at the top-left of the primary screen's usable area before it is first
    // shown.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().topLeft());
    if (tray_) {
        tray_->show();
        return;  // the window stays hidden until the icon is clicked
    }
    showMinimized();
}

void ConsoleWindow::restoreFromTray() {
    QCoreApplication::processEvents();
    showNormal();
    raise();
    activateWindow();
}

// Only hides the icon; the object stays owned by the window until it is destroyed.
void ConsoleWindow::removeTrayIcon() {
    if (tray_) tray_->hide();
}

void ConsoleWindow::serviceStarted(const QString& dataSource) {
    widenMessageColumn();
    user_->setToolTip(dataSource);
    start_->hide();
    stop_->show();
    // The clock starts only once. Calling tick at once shows the time without a one-second wait,
    // and later starts of the service do not restart the timer.
    if (!clock_->isActive()) {
        clock_->start();
        tick();
    }
}

void ConsoleWindow::serviceStopped() {
    stop_->hide();
    start_->show();
}

void ConsoleWindow::setConnections(int connections) { connections_->setText(QString::number(connections)); }

void ConsoleWindow::setSlotAddress(const QString& address) { address_->setText(address); }

void ConsoleWindow::tick() { mode_->setText(now_().toString(QStringLiteral("HH:mm:ss"))); }

void ConsoleWindow::widenMessageColumn() {
    // Text column = viewport width minus the first two columns minus a 400-twip margin. With a
    // 760-pixel viewport and a margin of 27 pixels, that is 760-160-130-27 = 443; a result of 0 or
    // less leaves the column unchanged.
    const int width = grid_->viewport()->width() - grid_->columnWidth(0) - grid_->columnWidth(1) - twipsToPixels(400);
    if (width > 0) grid_->setColumnWidth(2, width);
}

// Rows and printers are pulled first; then status and beeps are taken from the model, and
// takeBeeps consumes the count. Notices are shown last.
void ConsoleWindow::refresh() {
    refreshRows();
    refreshPrinters();
    const QString status = console_.status();
    const int beeps = console_.takeBeeps();
    // The status is set again when it changed or when beeps came with it, so a repeated message
    // that beeps still restarts the flood bar.
    if (status != status_->text() || beeps > 0) {
        status_->setText(status);
        if (!status.isEmpty()) {
            // The bar is full while a new message is shown, then empty again.
            status_->setFloodPercent(100);
            flood_->start(kFloodMs);
        }
    }
    for (int i = 0; i < std::min(beeps, kMaxBeepsAtOnce); ++i) QApplication::beep();
    showNotices();
}

// Appends only the new rows. The grid is rebuilt when the model shrank or its first row changed:
// with 100 rows shown, a model that dropped its oldest row no longer matches firstShown_, so the
// grid is emptied and all rows are added again. An empty model returns at the size check, so
// rows.front() is only read when rows exist.
void ConsoleWindow::refreshRows() {
    const std::deque<Console::Row> rows = console_.rows();
    if (rows.size() < shownRows_ || (shownRows_ > 0 && (rows.empty() || !sameRow(rows.front(), firstShown_)))) {
        grid_->setRowCount(0);
        shownRows_ = 0;
    }
    if (rows.size() == shownRows_) return;
    // Repaints are held off while the batch of rows is inserted, then turned on again once.
    grid_->setUpdatesEnabled(false);
    for (size_t i = shownRows_; i < rows.size(); ++i) {
        const int r = grid_->rowCount();
        grid_->insertRow(r);
        grid_->setItem(r, 0, new QTableWidgetItem(Console::timeText(rows[i].time)));
        grid_->setItem(r, 1, new QTableWidgetItem(rows[i].kind));
        grid_->setItem(r, 2, new QTableWidgetItem(rows[i].text));
    }
    grid_->setUpdatesEnabled(true);
    shownRows_ = rows.size();
    firstShown_ = rows.front();
    grid_->scrollToBottom();  // the newest row in view
}

void ConsoleWindow::refreshPrinters() {
    // Without a board the list is empty, which hides the table and sets its row count to zero.
    const std::vector<PrinterBoard::Destination> list = board_ ? board_->destinations() : std::vector<PrinterBoard::Destination>();
    printers_->setVisible(!list.empty());
    printers_->setRowCount(int(list.size()));
    for (int r = 0; r < int(list.size()); ++r) {
        const PrinterBoard::Destination& d = list[size_t(r)];
        const QStringList cells{d.name, PrinterBoard::kindText(d.kind), QString::number(d.queued),
                                d.lastDelivery.isValid() ? Console::timeText(d.lastDelivery) : QString(), d.lastError};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Every cell of a failed destination is drawn red, so the whole row stands out.
            if (d.failed) {
                item->setBackground(QColor(255, 205, 205));
                item->setForeground(QColor(170, 0, 0));
            }
            printers_->setItem(r, c, item);
        }
    }
}

// All notices share one non-modal box. While it is visible, new notices are added below its text;
// once it is closed, the next batch starts with fresh text. The window title ends up as the title
// of the last notice in the batch.
void ConsoleWindow::showNotices() {
    const std::vector<Console::Notice> notices = console_.takeNotices();
    if (notices.empty()) return;
    if (!noticeBox_) {
        noticeBox_ = new QMessageBox(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok, this);
        noticeBox_->setObjectName(QStringLiteral("noticeBox"));
        noticeBox_->setModal(false);
        noticeBox_->setWindowModality(Qt::NonModal);
        // Closing the box clears its text, so nothing from an earlier batch is carried into the
        // next one.
        connect(noticeBox_, &QMessageBox::finished, noticeBox_, [box = noticeBox_] { box->setText(QString()); });
    }
    QString text = noticeBox_->isVisible() ? noticeBox_->text() : QString();
    for (const Console::Notice& notice : notices) {
        noticeBox_->setWindowTitle(notice.title);
        if (!text.isEmpty()) text += QStringLiteral("\n");
        text += notice.text.trimmed();
    }
    // A long run of notices keeps its latest part.
    constexpr int kMaxNoticeText = 4000;
    // Keeps the last 4000 characters, dropping the oldest notices first.
    if (text.size() > kMaxNoticeText) text = text.right(kMaxNoticeText);
    noticeBox_->setText(text);
    noticeBox_->show();
    noticeBox_->raise();
}

void ConsoleWindow::save() {
    // Proposes Log<baseName>.txt in the program folder; the chooser may pick any other path.
    const QString proposed = QDir(config_->programFolder).filePath(QStringLiteral("Log") + config_->baseName + QStringLiteral(".txt"));
    // A missing chooser or a cancelled dialog gives an empty path, and nothing is written.
    const QString path = chooseSaveFile_ ? chooseSaveFile_(proposed) : QString();
    if (path.isEmpty()) return;
    Failure failure;
    // On failure the error box names the handler and shows the failure.
    if (!console_.saveCsv(path, &failure)) ErrLogBox(QStringLiteral("cmdSave_Click"), failure);
}

void ConsoleWindow::print() {
    // The preview is built from a snapshot of the rows taken now; later log rows do not enter the
    // printout.
    ReportPreview preview(config_->custName, config_->logoFile, this);
    preview.setHeader(QStringLiteral("LOG列印"));
    preview.setProgramId(config_->baseName);
    preview.endDocument(logGridDocument(console_.rows()));
    if (runPreview_) runPreview_(preview);
}

void ConsoleWindow::setPassword() {
    QString password;
    // A cancelled prompt or an empty entry leaves the stored password unchanged, with no message.
    if (!askPassword_ || !askPassword_(&password) || password.isEmpty()) return;
    if (password.size() > kMaxPasswordLength) {
        console_.setStatus(QStringLiteral("密碼不可大於八碼"), 2);
        return;
    }
    Failure failure;
    if (!actions_.setConnectionPassword(password, &failure)) {
        ErrLogBox(QStringLiteral("fmTCPSrv_cmdSetPWD_Click"), failure);
        return;
    }
    console_.setStatus(QStringLiteral("密碼設定完成"), 2);
}

void ConsoleWindow::exitProgram() {
    // The status is cleared first, so the model holds no message while the exit runs.
    console_.setStatus(QString(), 0);
    actions_.exitProgram();
}

void ConsoleWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Minimised, the console leaves the task bar and lives behind its tray icon.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && tray_)
        QTimer::singleShot(0, this, [this] {
            if (isMinimized()) hide();
        });
}

void ConsoleWindow::closeEvent(QCloseEvent* event) {
    // The window never closes on its own: closing is the operator's exit.
    event->ignore();
    // Because the event is ignored, Qt does not close the window; whether the program ends is
    // decided by actions_.exitProgram.
    exitProgram();
}

bool ConsoleWindow::eventFilter(QObject* watched, QEvent* event) {
    // A press on the heading fills its background with the button colour and is swallowed. Nothing
    // in this code restores the original colour.
    if (watched == head_ && event->type() == QEvent::MouseButtonPress) {
        head_->setAutoFillBackground(true);
        QPalette palette = head_->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::Button));
        head_->setPalette(palette);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace tcpsrv
