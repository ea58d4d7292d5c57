// The service charge of an open order and the add-on summary of the order ticket, on
// SQLite and PostgreSQL.
#include "page_ticket_fixture.h"
#include "db/quoting.h"
#include "support/qstring_printer.h"
#include "printing/order_calcs.h"
#include "printing/print_settings.h"
#include "printing/print_values.h"

using namespace tcpsrv;

namespace {

using OrderCalcs = PageTicketTest;

// Each case gets its own order, so items from earlier cases in the same database never reach a
// later one. The settings and the table placement come from the case. Worked number: a +S table
// with CalcService Y at 10% charges Int(0.5 + 155 * 10 * 2 / 100) = Int(31.5) = 31. With
// CalcService N the rate is applied once, giving Int(0.5 + 15.5) = 16.
TEST_P(OrderCalcs, ServiceChargeOfAnOpenOrder) {
    using I = Item;
    // The three helpers return a changed copy so that an item can be built inline in the case
    // table. takeOut marks an item as take-out through its ServType rather than through its
    // remark.
    auto takeOut = [](I item) {
        item.servType = QStringLiteral("外帶");
        return item;
    };
    auto remark = [](I item, const QString& text) {
        item.remark = text;
        return item;
    };
    auto refKP = [](I item, const QString& code) {
        item.refKPType = code;
        return item;
    };
    struct Case {
        const char* what;
        QString calcService, rate, takeOutNS;
        QString tblName;
        int area, table;
        std::vector<I> items;
        double service, orderAmt;
    };
    // The fourth number of an item is its amount, as the order amounts show: 40 + 200 = 240 in the
    // first case. In the exempt-type case only the NM 100 is charged (10), out of 128 in all. In
    // the dine-in take-out case the take-out S1 200 and the S1 remarked 外帶不辣 are exempt, leaving
    // 100 + 50 = 150 charged, 15 out of 450. In the last case the -50 row leaves both sums, so 100
    // - 20 = 80 and Int(0.5 + 8) = 8.
    const Case cases[] = {
        {"only exempt types", "Y", "10%", "N", "A1", 1, 1,
         {I{"白飯", "NS", 2, 40, 20}, I{"套餐", "SN", 1, 200, 200}}, 0, 240},
        {"+S table pays twice the rate: Int(0.5 + 155 * 10 * 2 / 100)", "Y", "10%", "N", "A8+S", 1, 8,
         {I{"牛排", "NM", 1, 155, 155}}, 31, 155},
        {"+S table pays the rate once without CalcService", "N", "10%", "N", "A8+S", 1, 8,
         {I{"牛排", "NM", 1, 155, 155}}, 16, 155},
        {"other tables pay nothing without CalcService", "N", "10%", "N", "A2", 1, 2,
         {I{"牛排", "NM", 1, 155, 155}}, 0, 155},
        {"halves round up: Int(0.5 + 12.5)", "Y", "10%", "N", "A2", 1, 2,
         {I{"麵", "NM", 1, 125, 125}}, 13, 125},
        {"the rate by its leading number", "Y", "15% 服務費", "N", "A2", 1, 2,
         {I{"麵", "NM", 1, 100, 100}}, 15, 100},
        {"NI, NS, SN, SX, AN, TN and IA are exempt", "Y", "10%", "N", "A2", 1, 2,
         {I{"麵", "NM", 1, 100, 100}, I{"a", "NI", 1, 1, 1}, I{"b", "NS", 1, 2, 2}, I{"c", "SN", 1, 3, 3},
          I{"d", "SX", 1, 4, 4}, I{"e", "AN", 1, 5, 5}, I{"f", "TN", 1, 6, 6}, I{"g", "IA", 1, 7, 7}},
         10, 128},
        {"take-out order with TakeOutNS: all but NM exempt", "Y", "10%", "Y", "外帶", 1, 0,
         {I{"麵", "NM", 1, 100, 100}, I{"套餐", "S1", 1, 200, 200}, I{"加蛋", "A1", 1, 10, 10}}, 10, 310},
        {"take-out area 90 without TakeOutNS pays", "Y", "10%", "N", "T1", 90, 1,
         {I{"套餐", "S1", 1, 200, 200}}, 20, 200},
        {"dine-in take-out items: ServType, or a remark beginning 外帶", "Y", "10%", "Y", "A2", 1, 2,
         {takeOut(I{"套餐", "S1", 1, 200, 200}), remark(I{"便當", "NM", 1, 100, 100}, "外帶"),
          remark(I{"燴飯", "S1", 1, 100, 100}, "外帶不辣"), I{"湯", "T1", 1, 50, 50}},
         15, 450},
        {"a negative price without kitchen type is skipped entirely", "Y", "10%", "N", "A2", 1, 2,
         {I{"麵", "NM", 1, 100, 100}, refKP(I{"折扣", "NM", 1, -50, -50}, ""), I{"退麵", "NM", 1, -20, -20}},
         8, 80},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The running number keeps two cases on the same table, such as the two A8+S ones, from
        // sharing an order.
        const QString orderPID = c.tblName + QStringLiteral("-") + QString::number(++n);
        addOrder(orderPID, c.tblName, c.area, c.table, 2);
        addItems(orderPID, QStringLiteral("12:00:00"), c.items);
        ReceiptFormSettings s;
        s.CalcService = c.calcService;
        s.Servicerate = c.rate;
        s.TakeOutNS = c.takeOutNS;
        // Starting at -1, an output the call leaves unwritten cannot match any expected value,
        // since all of them are zero or above.
        double service = -1, orderAmt = -1;
        ASSERT_TRUE(orderServiceCharge(*conn, s, orderPID, c.area, c.table, c.tblName, &service, &orderAmt));
        EXPECT_EQ(service, c.service);
        EXPECT_EQ(orderAmt, c.orderAmt);
    }
}

// The 11:00 batch is given a different OPDate, so only the 12:00 and 12:10 batches count: 100 + 60
// = 160, with a charge of 16, which is 10% of it. The 999 item would change both numbers if it
// were counted.
TEST_P(OrderCalcs, ServiceChargeCountsEveryBatchOfTheOpenOrderOnly) {
    addOrder(QStringLiteral("A2-1"), QStringLiteral("A2"), 1, 2, 2);
    addItems(QStringLiteral("A2-1"), QStringLiteral("12:00:00"), {Item{QStringLiteral("麵"), QStringLiteral("NM"), 1, 100, 100}});
    addItems(QStringLiteral("A2-1"), QStringLiteral("12:10:00"), {Item{QStringLiteral("飯"), QStringLiteral("NM"), 1, 60, 60}});
    addItems(QStringLiteral("A2-1"), QStringLiteral("11:00:00"), {Item{QStringLiteral("舊"), QStringLiteral("NM"), 1, 999, 999}});
    exec(QStringLiteral("UPDATE ORDERI SET OPDate = '2025-01-01' WHERE OrderTime = '11:00:00'"));
    ReceiptFormSettings s;
    s.CalcService = QStringLiteral("Y");
    double service = 0, orderAmt = 0;
    ASSERT_TRUE(orderServiceCharge(*conn, s, QStringLiteral("A2-1"), 1, 2, QStringLiteral("A2"), &service, &orderAmt));
    EXPECT_EQ(service, 16);
    EXPECT_EQ(orderAmt, 160);
}

// A summary row as "main name|Qty|Amt|remark and add-ons|total".
QStringList summaryRows(const std::vector<AddOnSummaryRow>& rows) {
    // plainNumber writes 1.5 as 1.5 and whole numbers without decimals, which keeps the expected
    // strings short.
    QStringList out;
    for (const AddOnSummaryRow& r : rows)
        out << QStringList{r.mainName, plainNumber(r.mainQty), plainNumber(r.mainAmt), r.remarkAndAddOns,
                           plainNumber(r.total)}
                   .join(QLatin1Char('|'));
    return out;
}

// Each case is a separate order with one batch at 12:00:00, and the summary asks for that batch
// only. 加麵 has quantity 2 and amount 40, shown as 加麵x2(40), so the first row totals 150 + 10 + 40
// = 200. In the fourth case the leading 加蛋 opens a group with no add-ons, and 湯 has none either,
// so both are left out. AN 冰 then becomes the main item of 去冰.
TEST_P(OrderCalcs, AddOnSummaryGroupsAddOnsUnderTheirMainItem) {
    using I = Item;
    auto remark = [](I item, const QString& text) {
        item.remark = text;
        return item;
    };
    struct Case {
        const char* what;
        std::vector<I> items;
        QStringList expected;
    };
    const Case cases[] = {
        {"A1 and T1 join the item before them; quantity above 1 and amount above 0 shown",
         {remark(I{"牛肉麵", "NM", 1, 150, 150}, "少辣"), I{"加蛋", "A1", 1, 10, 10}, I{"加麵", "T1", 2, 40, 20},
          I{"紅茶", "NM", 2, 60, 30}},
         {"牛肉麵|1|150|少辣加蛋(10)/加麵x2(40)|200"}},
        {"free add-ons and fractional quantities",
         {I{"燙青菜", "NM", 1.5, 45, 30}, I{"蒜泥", "A1", 1, 0, 0}, I{"醬油", "T1", 1, 0, 0}},
         {"燙青菜|1.5|45|蒜泥/醬油|45"}},
        {"each main item its own group; items without add-ons are left out",
         {I{"乾麵", "NM", 1, 50, 50}, I{"加辣", "A1", 1, 5, 5}, I{"湯", "NM", 1, 30, 30}, I{"乾麵", "NM", 1, 50, 50},
          I{"加醬", "T1", 3, 15, 5}},
         {"乾麵|1|50|加辣(5)|55", "乾麵|1|50|加醬x3(15)|65"}},
        {"AN and TN close the group like any other item; an add-on first opens its own",
         {I{"加蛋", "A1", 1, 10, 10}, I{"湯", "NM", 1, 30, 30}, I{"冰", "AN", 1, 0, 0}, I{"去冰", "A1", 1, 0, 0}},
         {"冰|1|0|去冰|0"}},
        {"names ending in .. are left out", {I{"牛肉麵", "NM", 1, 150, 150}, I{"加蛋..", "A1", 1, 10, 10}}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString orderPID = QStringLiteral("A2-%1").arg(++n);
        addOrder(orderPID, QStringLiteral("A2"), 1, 2, 2);
        addItems(orderPID, QStringLiteral("12:00:00"), c.items);
        // An empty date with a batch time and false looks up only that batch of the open order.
        EXPECT_EQ(summaryRows(addOnSummary(*conn, kindOf(*conn), orderPID, QString(), QStringLiteral("12:00:00"), false)), c.expected);
    }
}

// The same two-batch order is summarised three ways and then closed; the expected list puts the
// 12:00 batch first.
TEST_P(OrderCalcs, AddOnSummaryOfOneBatchOrOfAllBatches) {
    addOrder(QStringLiteral("A2-1"), QStringLiteral("A2"), 1, 2, 2);
    addItems(QStringLiteral("A2-1"), QStringLiteral("12:00:00"),
             {Item{QStringLiteral("牛肉麵"), QStringLiteral("NM"), 1, 150, 150}, Item{QStringLiteral("加蛋"), QStringLiteral("A1"), 1, 10, 10}});
    addItems(QStringLiteral("A2-1"), QStringLiteral("12:10:00"),
             {Item{QStringLiteral("乾麵"), QStringLiteral("NM"), 1, 50, 50}, Item{QStringLiteral("加醬"), QStringLiteral("A1"), 1, 5, 5}});
    exec(QStringLiteral("UPDATE ORDERI SET FileDate = '2025-01-02 12:00:00' WHERE OrderTime = '12:00:00'"));
    exec(QStringLiteral("UPDATE ORDERI SET FileDate = '2025-01-02 12:10:00' WHERE OrderTime = '12:10:00'"));
    const QStringList both{QStringLiteral("牛肉麵|1|150|加蛋(10)|160"), QStringLiteral("乾麵|1|50|加醬(5)|55")};
    const QString pid = QStringLiteral("A2-1");
    EXPECT_EQ(summaryRows(addOnSummary(*conn, kindOf(*conn), pid, QString(), QStringLiteral("12:10:00"), false)),
              QStringList{QStringLiteral("乾麵|1|50|加醬(5)|55")});
    // Passing true returns every batch of the order even though a batch time is given. An empty
    // batch time with false, on the next line, gives the same two rows.
    EXPECT_EQ(summaryRows(addOnSummary(*conn, kindOf(*conn), pid, QString(), QStringLiteral("12:10:00"), true)), both);
    EXPECT_EQ(summaryRows(addOnSummary(*conn, kindOf(*conn), pid, QString(), QString(), false)), both);

    // a closed order is found by its order date only (stored as the order path writes it)
    exec(QStringLiteral("UPDATE ORDERI SET OPDate = '2025-01-02', OrderDate = ") + QuotDate(QStringLiteral("2025/01/02"), kindOf(*conn)));
    // Once OPDate and OrderDate are set, a lookup without a date no longer finds the order.
    // Passing the order date in the same text form finds both batches again.
    EXPECT_TRUE(addOnSummary(*conn, kindOf(*conn), pid, QString(), QString(), false).empty());
    EXPECT_EQ(summaryRows(addOnSummary(*conn, kindOf(*conn), pid, QStringLiteral("2025/01/02"), QString(), false)), both);
}

// Every test in this file runs once for each database listed in TICKET_DBS, each run with a fresh
// fixture.
INSTANTIATE_TEST_SUITE_P(Db, OrderCalcs, TICKET_DBS);

}  // namespace
