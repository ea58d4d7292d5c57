// Kitchen station tickets on a receipt printer for a batch that was printed before: the
// series keeps its number and reads as a reprint. Captured from a port file.
#include <QFile>
#include "orders/raw_bytes.h"
#include "page_ticket_fixture.h"
#include "printing/raw_tickets.h"

using namespace tcpsrv;

namespace {

// The fixture writes tcpsrv.INI into the test folder so that port LPT1 prints into lpt1.out there,
// with no wait after initialising. printed() reads that file back.
class RawStationReprint : public PageTicketTest {
protected:
    void SetUp() override {
        PageTicketTest::SetUp();
        // Writing the INI has no point when the base setup failed or skipped, since the folder may
        // not be usable.
        if (HasFatalFailure() || IsSkipped()) return;
        QFile ini(dir.filePath(QStringLiteral("tcpsrv.INI")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[PORTS]\r\nLPT1=lpt1.out\r\nInitWaitMs=0\r\n");
    }
    QByteArray printed() {
        // An EXPECT is used because this function returns a value. A timeout is then reported, and
        // whatever bytes did arrive are still compared; a file that cannot be opened reads as
        // empty.
        EXPECT_TRUE(waitPrinted());
        QFile f(dir.filePath(QStringLiteral("lpt1.out")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Both items carry kpMark 0012, which marks the batch as printed. The slip number comes back as 12
// from that mark, and no PK row appears in xxNO, so no new number was drawn. The expected bytes
// are one summary ticket headed with the reprint series, then one ticket per item.
TEST_P(RawStationReprint, MarkedBatchPrintsTheReprintSeriesWithoutDrawingANumber) {
    addOrder(QStringLiteral("A1-1"), QStringLiteral("A1"), 1, 1, 2);
    Item chicken{QStringLiteral("宮保雞丁"), QStringLiteral("NM"), 1, 180, 180};
    chicken.kpMark = QStringLiteral("0012");
    Item egg{QStringLiteral("加蛋"), QStringLiteral("A1"), 2, 20, 10};
    egg.kpMark = QStringLiteral("0012");
    egg.remark = QStringLiteral("全熟");
    addItems(QStringLiteral("A1-1"), QStringLiteral("12:00:15"), {chicken, egg});

    PrintContext ctx = context();
    qint64 slipNo = 0;
    ASSERT_TRUE(printRawStationTickets(ctx, QStringLiteral("A1-1"), QStringLiteral("12:00:15"), QStringLiteral("PK"),
                            QStringLiteral("LPT1"), QStringLiteral("Y"), QStringLiteral("Y"), &slipNo));
    EXPECT_EQ(slipNo, 12);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM xxNO WHERE NoCode = 'PK'")), QStringLiteral("0"));

    Bytes expected;
    expected.hex("1B 40 1B 61 00")
        .hex("1B 21 20 1C 21 04 1B 33 46").line(QStringLiteral(" <<PK補印單-0012>>"))
        .hex("1B 21 30 1C 21 0C").line(QStringLiteral("桌次: [A1-1]"))
        .hex("1B 21 00 1C 21 00 1B 33 46").line(QStringLiteral(" "))
        .line(QStringLiteral("點單人員: POS1")).line(QStringLiteral("點單時間: 12:00"))
        .hex("1B 33 14").line(QStringLiteral("               品名 x數量 ")).line(kRule42)
        .hex("1B 33 50 1B 21 20 1C 21 04")
        .line(QStringLiteral("宮保雞丁 x1")).line(QStringLiteral(" (加蛋)  x2")).line(QStringLiteral("  ->全熟"))
        .hex("1B 21 00 1C 21 00").line(kRule42)
        .hex("1B 33 14").line(QStringLiteral("  <本次點單共2項>"))
        .hex("1B 33 46").line(QStringLiteral("  <2025/01/02>"))
        .hex("1B 64 05 1B 69 01");
    const struct { QString text; QString remark; } items[] = {
        {QStringLiteral("宮保雞丁 x1"), QString()},
        {QStringLiteral(" (加蛋)  x2"), QStringLiteral("全熟")},
    };
    // n numbers the per-item tickets from 1, as in 第1項 and 第2項. A remark line is added only for
    // the item that has one.
    int n = 0;
    for (const auto& item : items) {
        expected.hex("1B 21 30 1C 21 0C").line(QStringLiteral("     [A1-1]"))
            .hex("1B 21 00 1C 21 00").line().hex("1B 33 46")
            .line(QStringLiteral(" 點單時間:12:00          印單時間:12:34:56"))
            .line(QStringLiteral(" 出菜單號:PK補印單-0012 第%1項").arg(++n)).line(kRule42)
            .hex("1B 21 30 1C 21 0C").line(pad(item.text, 40));
        if (!item.remark.isEmpty()) expected.line(QStringLiteral(" <") + item.remark + QStringLiteral(">"));
        expected.hex("1B 21 00 1C 21 00").line(kRule42).line(QStringLiteral("  <2025/01/02>")).hex("1B 64 05 1B 69 01");
    }
    expectBytes(printed(), expected);
}

// PB has none of the batch's items, so only the initialisation reaches the port, and the slip
// number passed in (77) is left as it was.
TEST_P(RawStationReprint, StationWithoutItemsInTheBatchPrintsOnlyTheInitialisation) {
    addOrder(QStringLiteral("A1-1"), QStringLiteral("A1"), 1, 1, 2);
    addItems(QStringLiteral("A1-1"), QStringLiteral("12:00:15"), {Item{QStringLiteral("宮保雞丁"), QStringLiteral("NM"), 1, 180, 180}});
    PrintContext ctx = context();
    qint64 slipNo = 77;
    ASSERT_TRUE(printRawStationTickets(ctx, QStringLiteral("A1-1"), QStringLiteral("12:00:15"), QStringLiteral("PB"),
                            QStringLiteral("LPT1"), QStringLiteral("Y"), QStringLiteral("Y"), &slipNo));
    EXPECT_EQ(slipNo, 77);
    expectBytes(printed(), Bytes().hex("1B 40 1B 61 00"));
}

INSTANTIATE_TEST_SUITE_P(Db, RawStationReprint, TICKET_DBS);

}  // namespace
