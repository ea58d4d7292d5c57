/*
 * A modal on-screen keypad for typing an upper-case code, such as a password, into a masked
 * display. On-screen keys append letters, digits, a dash or "00"; other keys give backspace,
 * clear, confirm and leave. Physical keys go through handleKey, both from the dialog's own key
 * presses and from the event filter installed on every key button, because focus usually sits on a
 * button. Only confirm sets confirmed_. EnterPWD opens the pad with a default text, places it at
 * the bottom right of the screen, runs it modally, and returns the text only when the pad was
 * confirmed.
 */
#include "ui/keypad_dialog.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include "ui/status_line.h"
#include "ui/twips.h"

namespace tcpsrv {
namespace {

constexpr int kKeySize = 56;  // touch-sized keys, in pixels
constexpr int kLetterColumns = 9;

}  // namespace

KeypadDialog::KeypadDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmANumKey"));
    setWindowTitle(QString());
    setModal(true);

    display_ = new QLineEdit(this);
    display_->setObjectName(QStringLiteral("txtDisp"));
    display_->setReadOnly(true);
    display_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    display_->setEchoMode(QLineEdit::Password);
    display_->setFocusPolicy(Qt::NoFocus);
    QFont big = display_->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    display_->setFont(big);
    // The display is at least three quarters of a key tall: 56*3/4 = 42 pixels.
    display_->setMinimumHeight(kKeySize * 3 / 4);

    auto* letters = new QGridLayout;
    letters->setSpacing(4);
    for (int i = 0; i < 26; ++i) {
        const QString letter(QChar(u'A' + i));
        QPushButton* key = addKey(letter, QStringLiteral("key") + letter);
        // On-screen keys move focus to OK after appending, so a following Enter confirms.
        connect(key, &QPushButton::clicked, this, [this, letter] { append(letter, true); });
        letters->addWidget(key, i / kLetterColumns, i % kLetterColumns);
    }
    QPushButton* dash = addKey(QStringLiteral("-"), QStringLiteral("keyDash"));
    connect(dash, &QPushButton::clicked, this, [this] { append(QStringLiteral("-"), true); });
    letters->addWidget(dash, 26 / kLetterColumns, 26 % kLetterColumns);

    auto* digits = new QGridLayout;
    digits->setSpacing(4);
    // Rows read 7 8 9, 4 5 6, 1 2 3; for example i = 4 gives '5' at row 1, column 1, with 0, 00
    // and back in row 3.
    const char* order = "789456123";
    for (int i = 0; i < 9; ++i) {
        const QString digit(QChar(QLatin1Char(order[i])));
        QPushButton* key = addKey(digit, QStringLiteral("key") + digit);
        connect(key, &QPushButton::clicked, this, [this, digit] { append(digit, true); });
        digits->addWidget(key, i / 3, i % 3);
    }
    QPushButton* zero = addKey(QStringLiteral("0"), QStringLiteral("key0"));
    connect(zero, &QPushButton::clicked, this, [this] { append(QStringLiteral("0"), true); });
    digits->addWidget(zero, 3, 0);
    QPushButton* doubleZero = addKey(QStringLiteral("00"), QStringLiteral("key00"));
    connect(doubleZero, &QPushButton::clicked, this, [this] { append(QStringLiteral("00"), true); });
    digits->addWidget(doubleZero, 3, 1);
    QPushButton* back = addKey(QString(), QStringLiteral("keyBack"));
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    back->setIconSize(QSize(kKeySize / 2, kKeySize / 2));
    connect(back, &QPushButton::clicked, this, &KeypadDialog::backspace);
    digits->addWidget(back, 3, 2);

    QPushButton* clear = addKey(QStringLiteral("清除"), QStringLiteral("cmdClear"));
    connect(clear, &QPushButton::clicked, this, &KeypadDialog::clearDisplay);
    ok_ = addKey(QStringLiteral("確定"), QStringLiteral("cmdOK"));
    connect(ok_, &QPushButton::clicked, this, &KeypadDialog::confirm);
    QPushButton* leave = addKey(QStringLiteral("離開"), QStringLiteral("cmdExit"));
    connect(leave, &QPushButton::clicked, this, &QDialog::reject);
    auto* commands = new QVBoxLayout;
    commands->setSpacing(4);
    commands->addWidget(clear);
    commands->addWidget(ok_);
    commands->addWidget(leave);
    commands->addStretch();

    auto* keys = new QHBoxLayout;
    keys->addLayout(letters);
    keys->addSpacing(8);
    keys->addLayout(digits);
    keys->addSpacing(8);
    keys->addLayout(commands);

    status_ = new StatusLine(this);
    status_->setObjectName(QStringLiteral("elaMsg"));
    status_->setText(QStringLiteral("英文/數字輸入視窗"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(display_);
    layout->addLayout(keys);
    layout->addWidget(status_);
}

QPushButton* KeypadDialog::addKey(const QString& caption, const QString& name) {
    auto* key = new QPushButton(caption, this);
    key->setObjectName(name);
    key->setMinimumSize(kKeySize, kKeySize);
    // No key becomes the default button, so Enter cannot press the focused key; handleKey treats
    // Enter as confirm.
    key->setAutoDefault(false);
    // The focused key receives the key presses, so each key forwards them to handleKey through
    // this dialog's filter.
    key->installEventFilter(this);
    return key;
}

QString KeypadDialog::displayText() const { return display_->text(); }
void KeypadDialog::setDisplayText(const QString& text) { display_->setText(text); }

void KeypadDialog::placeBottomRight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    adjustSize();
    const QRect area = screen->geometry();
    const QSize frame = frameGeometry().size().expandedTo(size());
    // Aligns the frame with the bottom-right corner of the whole screen, raised by 375 twips.
    // expandedTo guards against a frame size still smaller than the client size before the dialog
    // is shown.
    move(area.right() + 1 - frame.width(), area.bottom() + 1 - frame.height() - twipsToPixels(375));
}

void KeypadDialog::append(const QString& text, bool focusOk) {
    display_->setText(display_->text() + text);
    if (focusOk) ok_->setFocus();
}

void KeypadDialog::backspace() {
    QString text = display_->text();
    text.chop(1);
    display_->setText(text);
}

void KeypadDialog::clearDisplay() { display_->clear(); }

void KeypadDialog::confirm() {
    confirmed_ = true;
    accept();
}

bool KeypadDialog::handleKey(QKeyEvent* event) {
    const int key = event->key();
    // Enter confirms; Escape rejects without setting confirmed_.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        confirm();
    } else if (key == Qt::Key_Escape) {
        reject();
    } else if (key == Qt::Key_Delete || (key == Qt::Key_Period && (event->modifiers() & Qt::KeypadModifier))) {
        clearDisplay();
    } else if (key == Qt::Key_Backspace) {
        backspace();
    } else {
        const QString typed = event->text();
        if (typed.size() == 1) {
            const char16_t c = typed.front().unicode();
            // Codes 48 to 63 take in the digits and :;<=>?. Lower-case letters are stored
            // upper-case, so typing 'b' adds "B"; any other character, and any multi-character
            // text, is ignored.
            if (c >= 48 && c <= 63) append(typed, false);        // digits and :;<=>?
            else if (c >= u'A' && c <= u'Z') append(typed, false);
            else if (c >= u'a' && c <= u'z') append(typed.toUpper(), false);
        }
    }
    return true;  // every key press belongs to the pad
}

bool KeypadDialog::eventFilter(QObject* watched, QEvent* event) {
    // Key presses on the buttons are handled by the pad and swallowed, so Space or Enter never
    // triggers the focused button directly.
    if (event->type() == QEvent::KeyPress) return handleKey(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

// Covers key presses that reach the dialog itself when no key button has focus.
void KeypadDialog::keyPressEvent(QKeyEvent* event) { handleKey(event); }

bool EnterPWD(QString* pvInputText, const QString& pvDefault, QWidget* parent) {
    KeypadDialog pad(parent);
    pad.setDisplayText(pvDefault);
    pad.placeBottomRight();
    pad.exec();
    // Leaving, Escape or closing the window leaves confirmed false; the output string is then not
    // touched.
    if (!pad.confirmed()) return false;
    if (pvInputText) *pvInputText = pad.displayText();
    return true;
}

}  // namespace tcpsrv
