// The confirmation dialog: button placement, heights, the record list.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include "qstring_printer.h"
#include "ui/confirm_dialog.h"
#include "ui/twips.h"
#include "when_modal.h"

using namespace tcpsrv;

namespace {

// Two field names and two records; each record lists its values in field order.
const RecordList kTwoRecords{{QStringLiteral("ItemNo"), QStringLiteral("Qty")},
                             {{QStringLiteral("A01"), QStringLiteral("2")}, {QStringLiteral("B07"), QStringLiteral("1")}}};

TEST(ConfirmDialog, OkAndCancelSplitTheFreeWidthInThirds) {
    ConfirmDialog dialog(QStringLiteral("msg"), QStringLiteral("title"), QStringLiteral("Y"), nullptr,
                         QStringLiteral("是"), QStringLiteral("否"), false);
    // The free width (total minus both buttons) is split into three equal gaps, with integer
    // division. OK sits one gap in, and Cancel sits after gap + button + gap.
    const int third = (ConfirmDialog::kWidthTwips - 2 * ConfirmDialog::kButtonWidthTwips) / 3;
    EXPECT_EQ(dialog.okLeftTwips(), third);
    EXPECT_EQ(dialog.cancelLeftTwips(), 2 * third + ConfirmDialog::kButtonWidthTwips);
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    EXPECT_EQ(ok->text(), QStringLiteral("是"));
    EXPECT_EQ(cancel->text(), QStringLiteral("否"));
    // Both sides go through the same twipsToPixels, so rounding cannot make them differ.
    EXPECT_EQ(ok->x(), twipsToPixels(third));
    EXPECT_TRUE(cancel->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("title"));
}

TEST(ConfirmDialog, ReturnNShowsOnlyOkCentred) {
    // The Return argument "N" hides Cancel in either case.
    for (const QString& n : {QStringLiteral("N"), QStringLiteral("n")}) {
        ConfirmDialog dialog(QStringLiteral("msg"), QString(), n, nullptr, QStringLiteral("確定"), QStringLiteral("取消"), false);
        // A single button is centred: half of the width that remains after the button.
        EXPECT_EQ(dialog.okLeftTwips(), (ConfirmDialog::kWidthTwips - ConfirmDialog::kButtonWidthTwips) / 2);
        EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->isVisibleTo(&dialog));
    }
}

TEST(ConfirmDialog, HeightsAndPanels) {
    const RecordList empty{{QStringLiteral("ItemNo")}, {}};
    struct Case {
        QString msg;
        const RecordList* records;
        bool shortSize;
        int height;
        bool list, message;
    };
    // Rows: short size gives the short height only without a list; a record list forces the tall
    // height; a message of spaces only hides the message panel; a record set with no rows shows no
    // list and keeps the short height.
    const std::vector<Case> cases = {
        {QStringLiteral("msg"), nullptr, true, ConfirmDialog::kShortTwips, false, true},
        {QStringLiteral("msg"), nullptr, false, ConfirmDialog::kTallTwips, false, true},
        {QStringLiteral("msg"), &kTwoRecords, true, ConfirmDialog::kTallTwips, true, true},  // a list needs the room
        {QStringLiteral("   "), &kTwoRecords, false, ConfirmDialog::kTallTwips, true, false},
        {QStringLiteral("msg"), &empty, true, ConfirmDialog::kShortTwips, false, true},  // an empty record set
    };
    for (const Case& c : cases) {
        // An empty Return argument keeps both buttons.
        ConfirmDialog dialog(c.msg, QString(), QString(), c.records, QStringLiteral("確定"), QStringLiteral("取消"), c.shortSize);
        EXPECT_EQ(dialog.heightTwips(), c.height);
        EXPECT_EQ(dialog.height(), twipsToPixels(c.height));
        EXPECT_EQ(dialog.listShown(), c.list);
        EXPECT_EQ(dialog.messageShown(), c.message);
    }
}

TEST(ConfirmDialog, TheListHoldsTheFieldNamesAndEveryRecord) {
    ConfirmDialog dialog(QStringLiteral("msg"), QString(), QString(), &kTwoRecords, QStringLiteral("確定"),
                         QStringLiteral("取消"), false);
    auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("fgList"));
    // Only the records count as rows; the field names go into the header.
    ASSERT_EQ(list->rowCount(), 2);
    // Header column 1 holds the second field name, and item(1, 0) is the first value of the second
    // record.
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), QStringLiteral("Qty"));
    EXPECT_EQ(list->item(1, 0)->text(), QStringLiteral("B07"));
}

TEST(ConfirmDialog, ShowMsgAnswersTrueOnlyForOk) {
    for (const char* button : {"cmdOK", "cmdCancel"}) {
        // whenModalOpens acts on the next modal dialog, which SHOWMSG opens below, and clicks the
        // button named for this round.
        whenModalOpens([button](QWidget* dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        });
        // SHOWMSG must answer true for cmdOK and false for cmdCancel.
        EXPECT_EQ(SHOWMSG(QStringLiteral("確認?"), QStringLiteral("t")), std::string(button) == "cmdOK");
    }
    // With OK only, closing the box is not an OK.
    whenModalOpens([](QWidget* dialog) { dialog->close(); });
    // The third argument "n" leaves only OK, and closing the window still gives false.
    EXPECT_FALSE(SHOWMSG(QStringLiteral("確認?"), QStringLiteral("t"), QStringLiteral("n")));
}

}  // namespace
