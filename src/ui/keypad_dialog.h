#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tcpsrv {

class StatusLine;

// The alphanumeric keypad: a touch-sized pad of digits, "00", the capital letters and
// "-", with back-space, clear, OK and leave, and the same keys from the keyboard. The
// display is masked. Every key press is consumed by the pad.
class KeypadDialog : public QDialog {
    Q_OBJECT
public:
    explicit KeypadDialog(QWidget* parent = nullptr);

    QString displayText() const;
    void setDisplayText(const QString& text);
    bool confirmed() const { return confirmed_; }
    // Screen position: bottom right, 375 twips above the bottom edge.
    void placeBottomRight();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* addKey(const QString& caption, const QString& name);
    void append(const QString& text, bool focusOk);
    void backspace();
    void clearDisplay();
    void confirm();
    bool handleKey(QKeyEvent* event);

    QLineEdit* display_;
    QPushButton* ok_ = nullptr;
    StatusLine* status_;
    bool confirmed_ = false;
};

// The keypad's password entry: true when the operator confirmed; `pvInputText` then gets
// the display text and is left untouched otherwise.
bool EnterPWD(QString* pvInputText, const QString& pvDefault = QString(), QWidget* parent = nullptr);

}  // namespace tcpsrv
