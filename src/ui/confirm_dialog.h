#pragma once
#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace tcpsrv {

// Records to show under the message: the field names and one text per field and record.
struct RecordList {
    QStringList fields;
    QList<QStringList> rows;
};

// The confirmation dialog: a message panel, an optional record list in its own panel and
// an OK / Cancel button bar. Sizes are in twips as the form states them.
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidthTwips = 7800;
    static constexpr int kTallTwips = 5910;
    static constexpr int kShortTwips = 4200;
    static constexpr int kButtonWidthTwips = 1500;
    static constexpr int kButtonHeightTwips = 600;
    static constexpr int kBarHeightTwips = 900;

    ConfirmDialog(const QString& pvMsg, const QString& pvTitle, const QString& pvReturn, const RecordList* pRST,
                  const QString& pvButtonOKTitle, const QString& pvButtonCancelTitle, bool pbShortSize,
                  QWidget* parent = nullptr);

    bool answer() const { return answer_; }
    bool listShown() const;
    bool messageShown() const;
    // Left edges of the two buttons in the bar, in twips (Cancel: -1 when hidden).
    int okLeftTwips() const { return okLeft_; }
    int cancelLeftTwips() const { return cancelLeft_; }
    int heightTwips() const { return heightTwips_; }

private:
    QWidget* messagePanel_;
    QLabel* message_;
    QWidget* listPanel_;
    QTableWidget* list_;
    QPushButton* ok_;
    QPushButton* cancel_;
    bool answer_ = false;
    int okLeft_ = 0;
    int cancelLeft_ = -1;
    int heightTwips_ = kTallTwips;
};

// Shows the dialog modally; true when OK was pressed. `pvReturn` "N" (any case) offers OK only.
bool SHOWMSG(const QString& pvMsg, const QString& pvTitle = QString(), const QString& pvReturn = QString(),
             const RecordList* pRST = nullptr, const QString& pvButtonOKTitle = QStringLiteral("確定"),
             const QString& pvButtonCancelTitle = QStringLiteral("取消"), bool pbShortSize = false,
             QWidget* parent = nullptr);

}  // namespace tcpsrv
