/*
 * Builds a modal confirmation dialog of fixed, twip-based size: a message panel, an optional
 * read-only table of records, and a button bar with OK and, unless asked otherwise, Cancel. The
 * constructor decides which panels show, where the buttons sit and the height; the button handlers
 * set answer_ before closing. SHOWMSG builds the dialog, runs it modally and returns that answer.
 */
#include "ui/confirm_dialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include "ui/twips.h"

namespace tcpsrv {

ConfirmDialog::ConfirmDialog(const QString& pvMsg, const QString& pvTitle, const QString& pvReturn,
                             const RecordList* pRST, const QString& pvButtonOKTitle,
                             const QString& pvButtonCancelTitle, bool pbShortSize, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmSure"));
    setModal(true);

    messagePanel_ = new QWidget(this);
    messagePanel_->setObjectName(QStringLiteral("panMsg"));
    message_ = new QLabel(pvMsg, messagePanel_);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    QFont big = message_->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    message_->setFont(big);
    (new QVBoxLayout(messagePanel_))->addWidget(message_);

    listPanel_ = new QWidget(this);
    listPanel_->setObjectName(QStringLiteral("panList"));
    list_ = new QTableWidget(listPanel_);
    list_->setObjectName(QStringLiteral("fgList"));
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    (new QVBoxLayout(listPanel_))->addWidget(list_);

    // The list: a header row with the field names, then one row per record.
    int listRows = 0;
    int listColumns = 0;
    // listRows counts the header row as well. For example, 3 fields and no records give listRows
    // 1, so the list stays hidden.
    if (pRST) {
        listColumns = int(pRST->fields.size());
        list_->setColumnCount(listColumns);
        list_->setHorizontalHeaderLabels(pRST->fields);
        list_->setRowCount(int(pRST->rows.size()));
        for (int r = 0; r < pRST->rows.size(); ++r)
            for (int c = 0; c < listColumns; ++c)
                list_->setItem(r, c, new QTableWidgetItem(pRST->rows[r].value(c)));
        listRows = 1 + int(pRST->rows.size());
    }
    listPanel_->setVisible(listColumns >= 1 && listRows > 1);
    // A message that is empty or only whitespace hides its panel.
    messagePanel_->setVisible(!pvMsg.trimmed().isEmpty());

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("panButtons"));
    bar->setFixedSize(twipsToPixels(kWidthTwips), twipsToPixels(kBarHeightTwips));
    ok_ = new QPushButton(pvButtonOKTitle, bar);
    ok_->setObjectName(QStringLiteral("cmdOK"));
    cancel_ = new QPushButton(pvButtonCancelTitle, bar);
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    const QSize buttonSize(twipsToPixels(kButtonWidthTwips), twipsToPixels(kButtonHeightTwips));
    ok_->setFixedSize(buttonSize);
    cancel_->setFixedSize(buttonSize);
    const int top = twipsToPixels((kBarHeightTwips - kButtonHeightTwips) / 2);
    // "N" in any letter case hides Cancel and centres OK. Otherwise the spare width is cut into
    // three equal gaps: OK sits after the first gap, and Cancel after the second gap plus one
    // button width.
    if (pvReturn.toUpper() == QLatin1String("N")) {
        cancel_->hide();
        okLeft_ = (kWidthTwips - kButtonWidthTwips) / 2;
        cancelLeft_ = -1;
    } else {
        const int third = (kWidthTwips - 2 * kButtonWidthTwips) / 3;
        okLeft_ = third;
        cancelLeft_ = 2 * third + kButtonWidthTwips;
        cancel_->move(twipsToPixels(cancelLeft_), top);
    }
    ok_->move(twipsToPixels(okLeft_), top);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] {
        answer_ = true;
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        answer_ = false;
        reject();
    });

    setWindowTitle(pvTitle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(messagePanel_, 1);
    layout->addWidget(listPanel_, 3);
    layout->addWidget(bar);

    // isVisibleTo is used because the dialog has not been shown yet. The short height applies only
    // when it was asked for and the list is hidden.
    heightTwips_ = pbShortSize && !listPanel_->isVisibleTo(this) ? kShortTwips : kTallTwips;
    setFixedSize(twipsToPixels(kWidthTwips), twipsToPixels(heightTwips_));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centred horizontally on the primary screen; taking 375 twips off the height places the
        // dialog half of that above the vertical centre.
        move((area.width() - width()) / 2, (area.height() - height() - twipsToPixels(375)) / 2);
    }
}

bool ConfirmDialog::listShown() const { return listPanel_->isVisibleTo(this); }
bool ConfirmDialog::messageShown() const { return messagePanel_->isVisibleTo(this); }

bool SHOWMSG(const QString& pvMsg, const QString& pvTitle, const QString& pvReturn, const RecordList* pRST,
             const QString& pvButtonOKTitle, const QString& pvButtonCancelTitle, bool pbShortSize, QWidget* parent) {
    // Pending events are processed before the dialog is built and its modal loop starts.
    QCoreApplication::processEvents();
    ConfirmDialog dialog(pvMsg, pvTitle, pvReturn, pRST, pvButtonOKTitle, pvButtonCancelTitle, pbShortSize, parent);
    dialog.exec();
    return dialog.answer();
}

}  // namespace tcpsrv
