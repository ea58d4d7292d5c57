// The alphanumeric keypad: every key class from the buttons and from the keyboard.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include "qstring_printer.h"
#include "ui/keypad_dialog.h"
#include "when_modal.h"

using namespace tcpsrv;

namespace {

// Finds a key by object name; a missing one is reported by name and null is returned.
QPushButton* key(KeypadDialog& pad, const char* name) {
    auto* button = pad.findChild<QPushButton*>(QString::fromLatin1(name));
    EXPECT_NE(button, nullptr) << name;
    return button;
}

// Each case uses a fresh pad. key00 appends two zeros and keyBack removes the last character,
// doing nothing on an empty display. cmdClear empties the display, and no key in these cases
// confirms.
TEST(Keypad, ButtonsAppendTheirCaptionsAndEditTheDisplay) {
    struct Case {
        std::vector<const char*> keys;
        QString display;
    };
    const std::vector<Case> cases = {
        {{"key1", "key2", "key9"}, QStringLiteral("129")},
        {{"key0", "key00"}, QStringLiteral("000")},
        {{"keyA", "keyZ", "keyDash", "keyQ"}, QStringLiteral("AZ-Q")},
        {{"key7", "key8", "keyBack"}, QStringLiteral("7")},
        {{"keyBack"}, QString()},  // nothing to remove
        {{"keyA", "key5", "cmdClear", "keyB"}, QStringLiteral("B")},
    };
    for (const Case& c : cases) {
        KeypadDialog pad;
        pad.show();
        for (const char* name : c.keys) QTest::mouseClick(key(pad, name), Qt::LeftButton);
        EXPECT_EQ(pad.displayText(), c.display);
        EXPECT_FALSE(pad.confirmed());
    }
}

TEST(Keypad, TheDisplayIsMaskedReadOnlyAndTheCaptionEmpty) {
    KeypadDialog pad;
    auto* display = pad.findChild<QLineEdit*>(QStringLiteral("txtDisp"));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(display->isReadOnly());
    EXPECT_TRUE(display->alignment() & Qt::AlignRight);
    EXPECT_TRUE(pad.windowTitle().isEmpty());
    // Touch-sized keys.
    EXPECT_GE(key(pad, "key5")->minimumSize().width(), 48);
}

TEST(Keypad, ADigitOrLetterButtonMovesTheFocusToOk) {
    KeypadDialog pad;
    pad.show();
    // The pad must be the active window for focus to move; after the letter key, cmdOK holds the
    // focus.
    QApplication::setActiveWindow(&pad);
    QTest::mouseClick(key(pad, "keyK"), Qt::LeftButton);
    EXPECT_TRUE(key(pad, "cmdOK")->hasFocus());
}

// Digits, colon and question mark are appended, and small letters are stored as capitals. Minus,
// slash and the main-keyboard period are ignored. Backspace removes one character, while Delete
// and the keypad period clear the display.
TEST(Keypad, KeyboardKeysMapAsTheTableSays) {
    struct Case {
        Qt::Key key;
        char text;
        Qt::KeyboardModifiers modifiers;
        QString before, after;
    };
    const std::vector<Case> cases = {
        {Qt::Key_3, '3', Qt::NoModifier, QStringLiteral("A"), QStringLiteral("A3")},
        {Qt::Key_Colon, ':', Qt::NoModifier, QString(), QStringLiteral(":")},
        {Qt::Key_Question, '?', Qt::NoModifier, QString(), QStringLiteral("?")},
        {Qt::Key_G, 'G', Qt::ShiftModifier, QString(), QStringLiteral("G")},
        {Qt::Key_G, 'g', Qt::NoModifier, QString(), QStringLiteral("G")},  // small letters as capitals
        {Qt::Key_Minus, '-', Qt::NoModifier, QStringLiteral("AB"), QStringLiteral("AB")},  // not in the keyboard table
        {Qt::Key_Slash, '/', Qt::NoModifier, QStringLiteral("AB"), QStringLiteral("AB")},
        {Qt::Key_Backspace, '\b', Qt::NoModifier, QStringLiteral("AB"), QStringLiteral("A")},
        {Qt::Key_Delete, 0, Qt::NoModifier, QStringLiteral("AB"), QString()},
        {Qt::Key_Period, '.', Qt::KeypadModifier, QStringLiteral("AB"), QString()},
        {Qt::Key_Period, '.', Qt::NoModifier, QStringLiteral("AB"), QStringLiteral("AB")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        KeypadDialog pad;
        pad.setDisplayText(c.before);
        pad.show();
        // The character is sent with the key, so the pad sees the text the keyboard would produce.
        QTest::keyClick(&pad, c.key, c.modifiers, c.text);
        EXPECT_EQ(pad.displayText(), c.after);
    }
}

TEST(Keypad, KeyPressesOnAFocusedButtonBelongToThePad) {
    KeypadDialog pad;
    pad.show();
    // Space would click the focused button; the pad consumes it.
    QTest::keyClick(key(pad, "cmdOK"), Qt::Key_Space, Qt::NoModifier, ' ');
    EXPECT_FALSE(pad.confirmed());
    // Typing 7 while key1 has focus appends 7, not 1, because the key event goes to the pad.
    QTest::keyClick(key(pad, "key1"), Qt::Key_7, Qt::NoModifier, '7');
    EXPECT_EQ(pad.displayText(), QStringLiteral("7"));
}

// Enter closes the pad with confirmed set; Escape closes it with confirmed unset.
TEST(Keypad, EnterConfirmsEscLeaves) {
    KeypadDialog ok;
    ok.show();
    QTest::keyClick(&ok, Qt::Key_Return);
    EXPECT_TRUE(ok.confirmed());
    EXPECT_FALSE(ok.isVisible());

    KeypadDialog leave;
    leave.show();
    QTest::keyClick(&leave, Qt::Key_Escape);
    EXPECT_FALSE(leave.confirmed());
    EXPECT_FALSE(leave.isVisible());
}

// Runs `step` on the keypad once EnterPWD has opened it.
void whenKeypadOpens(std::function<void(KeypadDialog&)> step) {
    // whenModalOpens hands over the modal widget; the cast fails the test if it is not a keypad.
    whenModalOpens([step](QWidget* modal) {
        auto* pad = qobject_cast<KeypadDialog*>(modal);
        ASSERT_NE(pad, nullptr);
        step(*pad);
    });
}

// EnterPWD starts the keypad with the given text. On OK it writes the display into input and
// returns true; on Exit it returns false and leaves input as it was.
TEST(Keypad, EnterPWDGivesTheTextOnOkAndLeavesItUntouchedOnLeave) {
    QString input = QStringLiteral("old");
    whenKeypadOpens([](KeypadDialog& pad) {
        EXPECT_EQ(pad.displayText(), QStringLiteral("PRE"));
        QTest::mouseClick(pad.findChild<QPushButton*>(QStringLiteral("key4")), Qt::LeftButton);
        QTest::mouseClick(pad.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    // The step is armed before the call because EnterPWD runs the keypad modally.
    EXPECT_TRUE(EnterPWD(&input, QStringLiteral("PRE")));
    EXPECT_EQ(input, QStringLiteral("PRE4"));

    whenKeypadOpens([](KeypadDialog& pad) {
        QTest::mouseClick(pad.findChild<QPushButton*>(QStringLiteral("key4")), Qt::LeftButton);
        QTest::mouseClick(pad.findChild<QPushButton*>(QStringLiteral("cmdExit")), Qt::LeftButton);
    });
    EXPECT_FALSE(EnterPWD(&input));
    EXPECT_EQ(input, QStringLiteral("PRE4"));
}

}  // namespace
