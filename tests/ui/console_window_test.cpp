// The console window as a face on the console model: grid, status line, buttons, titles.
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include "app/connection_password.h"
#include "core/date_format.h"
#include "core/logs.h"
#include "core/password_hash.h"
#include "qstring_printer.h"
#include "temp_home.h"
#include "test_runtime.h"
#include "ui/console_actions.h"
#include "ui/console_window.h"
#include "ui/report_preview.h"
#include "ui/status_line.h"

using namespace tcpsrv;

namespace {

// Counts start, pause and exit requests so each test can see which button reached which action.
// Password changes go to the real setConnectionPassword on the runtime, so the settings store and
// server state really change.
class RecordingActions : public ConsoleActions {
public:
    explicit RecordingActions(Runtime& runtime) : runtime_(runtime) {}
    void startService() override { ++starts; }
    void pauseService() override { ++pauses; }
    void exitProgram() override { ++exits; }
    // Its bool result and failure text are what the window acts on, as the unwritable-store test
    // shows.
    bool setConnectionPassword(const QString& clearText, Failure* failure) override {
        return tcpsrv::setConnectionPassword(runtime_, clearText, failure);
    }
    // Each test builds a fresh fixture, so the counters start at zero and never carry over.
    int starts = 0, pauses = 0, exits = 0;

private:
    Runtime& runtime_;
};

// Fixed values that the title, field, save and preview tests read back: port 3599, 12 clients, the
// operator id, the calendar format and the two names.
std::shared_ptr<const ServerConfig> windowConfig(const QString& folder) {
    return std::make_shared<const ServerConfig>(ServerConfig{
        .programFolder = folder,
        .curUserID = QStringLiteral("OPERATOR"),
        .portNo = QStringLiteral("3599"),
        .maxClients = 12,
        .apName = QStringLiteral("測試系統"),
        .custName = QStringLiteral("好吃餐廳"),
        .calendar = QStringLiteral("CC/MM/DD"),
    });
}

// Member order matters. folder is built before t, whose config points into it, and t before
// actions, which keeps a reference to t.runtime.
struct ConsoleWindowTest : ::testing::Test {
    QTemporaryDir folder;
    TestRuntime t{windowConfig(folder.path())};
    RecordingActions actions{t.runtime};
    std::unique_ptr<ConsoleWindow> window;

    void SetUp() override {
        // Sends the log file, error file and console rows into the temporary folder and t.console,
        // so WriteFGLog, DispElaMsg and ErrLogBox in the tests reach this window.
        setLogTargets({folder.filePath(QStringLiteral("tcpsrv.LOG")), folder.filePath(QStringLiteral("tcpsrv.ERR")),
                       QStringLiteral("tcpsrv"), &t.console});
        // A known hash gives the password tests a before value to compare with.
        t.runtime.state().setPasswordHash(hashPassword(QStringLiteral("4826")));
        window = std::make_unique<ConsoleWindow>(t.console, t.runtime.config(), t.runtime.state(), actions);
    }
    void TearDown() override {
        // Destroys the window while the log targets still point at t.console, then detaches them
        // so later tests do not write into this fixture's console.
        window.reset();
        setLogTargets({});
    }

    // Finds a widget by object name. A missing name fails the test with that name but still
    // returns null, which callers use directly.
    template <typename T>
    T* child(const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QTableWidget* grid() { return child<QTableWidget>("fgLog"); }
    StatusLine* status() { return child<StatusLine>("elaMsg"); }
    // One event-loop pass delivers queued signals, such as logged rows, before the grid is read.
    void settle() { QCoreApplication::processEvents(); }
    // A real press and release, so the button's clicked signal fires as it would for the operator.
    void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
};

// Checks the face built from windowConfig. The title and centre label show the application name
// plus a fixed suffix, and the date label uses DBDateDisp with the configured calendar. The
// password field is masked and read-only.
TEST_F(ConsoleWindowTest, TitlesFieldsAndTheirTips) {
    const QString title = QStringLiteral("測試系統-通訊服務");
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_EQ(child<QLabel>("lblHead")->text(), title);
    EXPECT_EQ(child<QLabel>("lblHead")->toolTip(), QStringLiteral("V2.6"));
    // Comparing against DBDateDisp of today, not a literal, keeps the check valid on any day; it
    // can only disagree if the date turns between construction and this check.
    EXPECT_EQ(child<QLabel>("lblTitleRight")->text(), DBDateDisp(QDate::currentDate(), QStringLiteral("CC/MM/DD")));
    EXPECT_TRUE(child<QLabel>("lblTitleLeft")->toolTip().startsWith(QStringLiteral("檔案日期:")));
    EXPECT_EQ(child<QLabel>("lblStatus")->text(), QStringLiteral("OPERATOR"));
    // Before the service starts the mode label holds a fixed text; ServiceEventsKeepTheFieldsLive
    // shows serviceStarted replacing it with the start time.
    EXPECT_EQ(child<QLabel>("lblMode")->text(), QStringLiteral("4.4"));
    EXPECT_EQ(child<QLineEdit>("txtMaxClients")->text(), QStringLiteral("12"));
    EXPECT_EQ(child<QLineEdit>("txtPort")->text(), QStringLiteral("3599"));
    EXPECT_EQ(child<QLineEdit>("txtConnections")->text(), QStringLiteral("0"));
    auto* pwd = child<QLineEdit>("txtPWD");
    EXPECT_EQ(pwd->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(pwd->isReadOnly());
    // Three columns, in the order logRow fills them: time in 0, kind in 1, message in 2.
    EXPECT_EQ(grid()->columnCount(), 3);
    EXPECT_EQ(grid()->horizontalHeaderItem(0)->text(), QStringLiteral("時  間"));
    EXPECT_EQ(grid()->horizontalHeaderItem(1)->text(), QStringLiteral("作業別"));
    EXPECT_EQ(grid()->horizontalHeaderItem(2)->text(), QStringLiteral("作  業  訊  息"));
}

TEST_F(ConsoleWindowTest, ServiceEventsKeepTheFieldsLive) {
    const QDateTime now(QDate(2026, 3, 4), QTime(13, 14, 15));
    // A fixed clock makes the start time predictable: serviceStarted writes 13:14:15 into lblMode.
    window->setClock([now] { return now; });
    // isVisibleTo the window, not isVisible, because the window is never shown here. Start and
    // Stop swap visibility with the service state.
    EXPECT_TRUE(child<QPushButton>("cmdStart")->isVisibleTo(window.get()));
    EXPECT_FALSE(child<QPushButton>("cmdStop")->isVisibleTo(window.get()));

    // The path becomes the status label's tooltip while its text keeps the operator id.
    window->serviceStarted(QStringLiteral("/srv/pos/data/tcpsrv.db"));
    window->setConnections(3);
    window->setSlotAddress(QStringLiteral("10.0.0.5"));
    EXPECT_FALSE(child<QPushButton>("cmdStart")->isVisibleTo(window.get()));
    EXPECT_TRUE(child<QPushButton>("cmdStop")->isVisibleTo(window.get()));
    EXPECT_EQ(child<QLabel>("lblMode")->text(), QStringLiteral("13:14:15"));
    EXPECT_EQ(child<QLabel>("lblStatus")->toolTip(), QStringLiteral("/srv/pos/data/tcpsrv.db"));
    EXPECT_EQ(child<QLineEdit>("txtConnections")->text(), QStringLiteral("3"));
    EXPECT_EQ(child<QLineEdit>("txtAddress")->text(), QStringLiteral("10.0.0.5"));

    window->serviceStopped();
    EXPECT_TRUE(child<QPushButton>("cmdStart")->isVisibleTo(window.get()));
    EXPECT_FALSE(child<QPushButton>("cmdStop")->isVisibleTo(window.get()));
}

// Stop is shown only after serviceStarted, so the window is put in the started state before Stop
// is clicked.
TEST_F(ConsoleWindowTest, ButtonsReachTheActionsAndTheCore) {
    click("cmdStart");
    window->serviceStarted(QString());
    click("cmdStop");
    EXPECT_EQ(actions.starts, 1);
    EXPECT_EQ(actions.pauses, 1);

    auto* debug = child<QCheckBox>("chkDebug");
    EXPECT_EQ(debug->text(), QStringLiteral("偵錯記錄模式"));
    // The checkbox writes straight into the shared server state; two clicks test both directions.
    debug->click();
    EXPECT_TRUE(t.runtime.state().debugLogging());
    debug->click();
    EXPECT_FALSE(t.runtime.state().debugLogging());
}

// Each exit path calls exitProgram once: the button, Alt+Z and the close box. That takes the
// counter to 1, 2 and 3.
TEST_F(ConsoleWindowTest, ExitButtonAltZAndTheCloseBoxAllEndThroughTheLifecycle) {
    window->show();
    // A status set first shows that Exit clears the console status.
    t.console.setStatus(QStringLiteral("something"), 0);
    click("cmdExit");
    EXPECT_EQ(actions.exits, 1);
    EXPECT_TRUE(t.console.status().isEmpty());

    // The window must be active for the Alt+Z shortcut to reach it.
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(actions.exits, 2);

    EXPECT_FALSE(window->close());  // the close is refused: the process ends instead
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(actions.exits, 3);
}

TEST_F(ConsoleWindowTest, LoggedRowsAppearNewestInViewAndAFullGridStartsOver) {
    // WriteFGLog goes through the log targets to t.console. Its row reaches the grid only after an
    // event-loop pass.
    WriteFGLog(QStringLiteral("START"), QStringLiteral("Listening to port: 3599"));
    settle();
    ASSERT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(grid()->item(0, 1)->text(), QStringLiteral("START"));
    EXPECT_EQ(grid()->item(0, 2)->text(), QStringLiteral("Listening to port: 3599"));

    // Together with the row already there, this fills the grid to exactly Console::kMaxRows.
    for (int i = 1; i < Console::kMaxRows; ++i) t.console.logRow(QStringLiteral("K"), QString::number(i));
    settle();
    EXPECT_EQ(grid()->rowCount(), Console::kMaxRows);
    // One row past the limit empties the grid, which starts over with only the new row; the oldest
    // rows are not dropped one by one.
    t.console.logRow(QStringLiteral("K"), QStringLiteral("the 1001st"));
    settle();
    ASSERT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(grid()->item(0, 2)->text(), QStringLiteral("the 1001st"));

    // Rows written from another thread arrive too.
    std::thread writer([this] { t.console.logRow(QStringLiteral("W"), QStringLiteral("from a worker")); });
    // Joining before settle guarantees the worker's row is queued, so the grid then holds the
    // restarted row plus this one: 2.
    writer.join();
    settle();
    EXPECT_EQ(grid()->rowCount(), 2);
}

TEST_F(ConsoleWindowTest, ClearEmptiesTheGridAndKeepsTheHeader) {
    t.console.logRow(QStringLiteral("A"), QStringLiteral("1"));
    t.console.logRow(QStringLiteral("B"), QStringLiteral("2"));
    settle();
    // Clear removes the rows from both the grid and the console's stored list, while the header
    // items stay.
    click("cmdClear");
    settle();
    EXPECT_EQ(grid()->rowCount(), 0);
    EXPECT_TRUE(t.console.rows().empty());
    EXPECT_EQ(grid()->horizontalHeaderItem(0)->text(), QStringLiteral("時  間"));
}

TEST_F(ConsoleWindowTest, SaveWritesTheGridAsCommaSeparatedBig5) {
    t.console.logRow(QStringLiteral("PARAM"), QStringLiteral("LocalPort = 3599"));
    // A comma and double quotes in one message exercise the field quoting.
    t.console.logRow(QStringLiteral("10.0.0.9(1)"), QStringLiteral("a, \"quoted\" text"));
    settle();
    QString proposed;
    const QString target = folder.filePath(QStringLiteral("saved.txt"));
    // Stands in for the file dialog: it records the proposed path and answers with a fixed target.
    window->setSaveFileChooser([&](const QString& p) {
        proposed = p;
        return target;
    });
    click("cmdSave");
    // The proposed file sits in the program folder and its name is built from the name tcpsrv.
    EXPECT_EQ(proposed, QDir(folder.path()).filePath(QStringLiteral("Logtcpsrv.txt")));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Times come back from the console rows, so the expected text matches whatever clock stamped
    // them.
    const std::deque<Console::Row> rows = t.console.rows();
    // The file holds the header line, then one line per row, with CRLF endings and Big5 text. A
    // field with a comma or quote is wrapped in quotes and each inner quote is doubled, so a,
    // "quoted" text becomes "a, ""quoted"" text".
    const QByteArray expected = toBig5(
        QStringLiteral("時  間,作業別,作  業  訊  息\r\n") + Console::timeText(rows[0].time) +
        QStringLiteral(",PARAM,LocalPort = 3599\r\n") + Console::timeText(rows[1].time) +
        QStringLiteral(",10.0.0.9(1),\"a, \"\"quoted\"\" text\"\r\n"));
    EXPECT_EQ(file.readAll(), expected);

    // A cancelled dialog saves nothing.
    QFile::remove(target);
    // An empty path from the chooser counts as a cancel.
    window->setSaveFileChooser([](const QString&) { return QString(); });
    click("cmdSave");
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(ConsoleWindowTest, PrintOpensThePreviewWithTheGrid) {
    t.console.logRow(QStringLiteral("START"), QStringLiteral("printed row"));
    int opened = 0;
    // The runner stands in for showing the preview. It gets the built ReportPreview and checks the
    // text items on its first page.
    window->setPreviewRunner([&](ReportPreview& preview) {
        ++opened;
        ASSERT_EQ(preview.pageCount(), 1);
        QStringList texts;
        // Collecting every text item keeps the checks free of item order and position.
        for (const PageItem& item : preview.pages().document.pages[0].items) texts << item.text;
        EXPECT_TRUE(texts.contains(QStringLiteral("LOG列印")));
        EXPECT_TRUE(texts.contains(QStringLiteral("printed row")));
        EXPECT_TRUE(texts.contains(QStringLiteral("程式編號:tcpsrv")));
        EXPECT_TRUE(texts.contains(QStringLiteral("好吃餐廳")));
    });
    click("cmdPrint");
    EXPECT_EQ(opened, 1);
}

TEST_F(ConsoleWindowTest, TheStatusLineFillsWhileAMessageIsShownAndAClickClearsIt) {
    // DispElaMsg sets the console status; the status line shows it with the flood bar at 100.
    DispElaMsg(QStringLiteral("本作業60秒後自動啟動"));
    settle();
    EXPECT_EQ(status()->text(), QStringLiteral("本作業60秒後自動啟動"));
    EXPECT_EQ(status()->floodPercent(), 100);
    // The bar empties on its own timer while events run.
    QDeadlineTimer deadline(5000);
    while (status()->floodPercent() != 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(status()->floodPercent(), 0);
    EXPECT_EQ(status()->text(), QStringLiteral("本作業60秒後自動啟動"));  // the text stays

    // A click on the status line clears the console status as well as the line's own text.
    QTest::mouseClick(status(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(t.console.status().isEmpty());
    EXPECT_TRUE(status()->text().isEmpty());
}

TEST_F(ConsoleWindowTest, NoticesOpenWithoutHoldingAnything) {
    // ErrLogBox shows the failure in a box named noticeBox.
    ErrLogBox(QStringLiteral("frmTMSlip_PrintPack"), Failure{-1, QStringLiteral("pack ticket: printer offline")});
    settle();
    auto* box = window->findChild<QMessageBox*>(QStringLiteral("noticeBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    // No modal widget exists, so the event loop keeps serving while the notice is up.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(box->text().contains(QStringLiteral("printer offline")));
    // A second notice goes into the same open box and adds its text next to the first.
    ErrLogBox(QStringLiteral("other"), Failure{-1, QStringLiteral("second")});
    settle();
    EXPECT_TRUE(box->text().contains(QStringLiteral("printer offline")));
    EXPECT_TRUE(box->text().contains(QStringLiteral("second")));
}

TEST_F(ConsoleWindowTest, TheCentreTitleTakesTheButtonFaceOnAClick) {
    auto* head = child<QLabel>("lblHead");
    // A click gives the centre title the palette's button colour as its filled background.
    QTest::mouseClick(head, Qt::LeftButton);
    EXPECT_TRUE(head->autoFillBackground());
    EXPECT_EQ(head->palette().color(QPalette::Window), head->palette().color(QPalette::Button));
}

TEST_F(ConsoleWindowTest, WithoutATrayTheWindowStartsVisibleAndMinimised) {
    // The offscreen platform has no notification area.
    ASSERT_FALSE(window->hasTray());
    // With no tray, showAtStart leaves the window visible but minimised; restoreFromTray brings it
    // back to normal size.
    window->showAtStart();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMinimized());
    window->restoreFromTray();
    EXPECT_FALSE(window->isMinimized());
}

// One keypad entry: the text typed, whether it should reach the store, and the console status
// expected afterwards.
struct PasswordCase {
    QString typed;
    bool stored;
    QString status;
};

TEST_F(ConsoleWindowTest, TheKeypadSetsThePasswordAsAHashUpToEightCharacters) {
    // Eight characters are accepted, nine are refused with a length status, and a single character
    // is accepted.
    const std::vector<PasswordCase> cases = {
        {QStringLiteral("ABCD1234"), true, QStringLiteral("密碼設定完成")},
        {QStringLiteral("ABCD12345"), false, QStringLiteral("密碼不可大於八碼")},
        {QStringLiteral("7"), true, QStringLiteral("密碼設定完成")},
    };
    for (const PasswordCase& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Hash and generation are taken before each case, so a refused entry can be shown to leave
        // both untouched.
        const QString before = t.runtime.state().passwordHash();
        const unsigned generation = t.runtime.state().passwordGeneration();
        // Stands in for the keypad. It captures c by reference, which holds because the click runs
        // inside this pass of the loop.
        window->setPasswordPrompt([&](QString* typed) {
            *typed = c.typed;
            return true;
        });
        click("cmdSetPWD");
        EXPECT_EQ(t.console.status(), c.status);
        // Reads the stored value from group Dorv, program tcpsrv, key LoginPWD.
        const QString stored = t.settings.get(QStringLiteral("Dorv"), QStringLiteral("tcpsrv"), QStringLiteral("LoginPWD"));
        if (c.stored) {
            EXPECT_TRUE(isPasswordHash(stored));
            EXPECT_TRUE(verifyPassword(stored, c.typed));
            EXPECT_EQ(t.runtime.state().passwordHash(), stored);
            // An accepted password also changes the state's generation counter.
            EXPECT_NE(t.runtime.state().passwordGeneration(), generation);
            QFile file(t.settings.file());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Not in the clear: no value of the file is the password (a hash may end in its characters).
            for (const QByteArray& line : file.readAll().split('\n'))
                EXPECT_NE(line.trimmed().split('=').last(), c.typed.toUtf8()) << line.toStdString();
        } else {
            EXPECT_EQ(t.runtime.state().passwordHash(), before);
            EXPECT_EQ(t.runtime.state().passwordGeneration(), generation);
        }
    }

    // A cancelled keypad changes nothing.
    const QString before = t.runtime.state().passwordHash();
    // The status is cleared first, so an empty status afterwards proves the cancelled prompt wrote
    // none.
    t.console.setStatus(QString(), 0);
    window->setPasswordPrompt([](QString*) { return false; });
    click("cmdSetPWD");
    EXPECT_EQ(t.runtime.state().passwordHash(), before);
    EXPECT_TRUE(t.console.status().isEmpty());
}

TEST_F(ConsoleWindowTest, AStoreThatCannotBeWrittenKeepsTheOldPasswordAndSaysSo) {
    // A file where the store's folder should be: nothing can be written below it (even as root).
    const QString blocker = folder.filePath(QStringLiteral("blocker"));
    // A plain file named blocker makes blocker/settings.ini unwritable, since no path can pass
    // through a file.
    QFile block(blocker);
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    // The store now points below that file, so the write must fail and the old hash must stay.
    t.settings.open(blocker + QStringLiteral("/settings.ini"));
    const QString before = t.runtime.state().passwordHash();
    window->setPasswordPrompt([](QString* typed) {
        *typed = QStringLiteral("NEWPW");
        return true;
    });
    click("cmdSetPWD");
    settle();
    EXPECT_EQ(t.runtime.state().passwordHash(), before);
    EXPECT_TRUE(t.settings.get(QStringLiteral("Dorv"), QStringLiteral("tcpsrv"), QStringLiteral("LoginPWD")).isEmpty());
    EXPECT_NE(t.console.status(), QStringLiteral("密碼設定完成"));
    auto* box = window->findChild<QMessageBox*>(QStringLiteral("noticeBox"));
    ASSERT_NE(box, nullptr);
    // The notice names the failing handler and says the store cannot be written.
    EXPECT_TRUE(box->text().contains(QStringLiteral("fmTCPSrv_cmdSetPWD_Click")));
    EXPECT_TRUE(box->text().contains(QStringLiteral("cannot be written")));
}

// Sets a password and starts the service, then scans the window and every child widget. Each is
// checked for the clear text in any case, and for the hash from its fourth '$'-separated field to
// the end.
TEST_F(ConsoleWindowTest, NoWidgetShowsThePasswordOrItsHash) {
    window->setPasswordPrompt([](QString* typed) {
        *typed = QStringLiteral("SECRET42");
        return true;
    });
    click("cmdSetPWD");
    window->serviceStarted(QStringLiteral("db-host"));
    settle();
    const QString hash = t.runtime.state().passwordHash();
    ASSERT_TRUE(verifyPassword(hash, QStringLiteral("SECRET42")));
    // The window itself is added because findChildren returns only its descendants.
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets << window.get();
    for (QWidget* w : widgets) {
        QStringList texts{w->toolTip(), w->windowTitle(), w->statusTip(), w->accessibleName()};
        if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
        if (auto* edit = qobject_cast<QLineEdit*>(w)) texts << edit->text();
        for (const QString& text : texts) {
            EXPECT_FALSE(text.contains(QStringLiteral("SECRET42"), Qt::CaseInsensitive)) << w->objectName().toStdString();
            EXPECT_FALSE(text.contains(hash.section(QLatin1Char('$'), 3))) << w->objectName().toStdString();
        }
    }
}

}  // namespace
