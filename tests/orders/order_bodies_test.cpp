// The ORDERB and RTNODR bodies read without a server: the values the handlers store and the
// reasons they log for a malformed body.
#include <gtest/gtest.h>
#include <QStringList>
#include "orders/order_bodies.h"
#include "qstring_printer.h"

using namespace tcpsrv;

namespace {

// parseOrderBatch receives this as the line delimiter; fields within a line are split on TAB.
const QString kDelim = QStringLiteral(";");

// Builds `fields` TAB-separated values "f0", "f1", … and puts the item name in field 2. For
// example, fields 3 and name "x" give "f0\tf1\tx". The default of 15 is exactly the count an item
// line needs.
QString itemLine(const QString& name, int fields = 15) {
    QStringList f;
    for (int i = 0; i < fields; ++i) f << QStringLiteral("f%1").arg(i);
    if (fields > 2) f[2] = name;
    return f.join(u'\t');
}

TEST(OrderBodies, OrderBatchReadsTheHeaderAndEveryItemLine) {
    // The header carries "5x" as table number and an eighth field "extra"; the body has a blank
    // line of two spaces, and a second item line with 16 fields. All of these are accepted.
    const QString body = QStringLiteral("1\t5x\tA5\t4\t360\tU1\tPOS2\textra;") + itemLine(QStringLiteral("牛肉麵")) +
                         QStringLiteral(";  ;") + itemLine(QStringLiteral("魚"), 16);
    const OrderBatchBody batch = parseOrderBatch(body, kDelim);
    ASSERT_TRUE(batch.ok) << batch.reason.toStdString();
    EXPECT_EQ(batch.header.areaNo, 1);
    // Only the leading digits of "5x" count as the table number.
    EXPECT_EQ(batch.header.tblNo, 5);
    EXPECT_EQ(batch.header.tblName, QStringLiteral("A5"));
    EXPECT_EQ(batch.header.custTotal, QStringLiteral("4"));
    EXPECT_EQ(batch.header.batchAmount, QStringLiteral("360"));
    EXPECT_EQ(batch.header.userID, QStringLiteral("U1"));
    EXPECT_EQ(batch.header.posID, QStringLiteral("POS2"));
    ASSERT_EQ(batch.items.size(), 2u);
    // The blank line 2 is skipped and leaves a gap in the line numbers.
    EXPECT_EQ(batch.items[0].listNo, 1);
    EXPECT_EQ(batch.items[1].listNo, 3);
    const OrderBatchItem& first = batch.items[0];
    // Fields f0 to f14 map, in order, to the item members checked below.
    EXPECT_EQ(first.tblName, QStringLiteral("f0"));
    EXPECT_EQ(first.typeNo, QStringLiteral("f1"));
    EXPECT_EQ(first.itemName, QStringLiteral("牛肉麵"));
    EXPECT_EQ(first.itemType, QStringLiteral("f3"));
    EXPECT_EQ(first.price, QStringLiteral("f4"));
    EXPECT_EQ(first.qty, QStringLiteral("f5"));
    EXPECT_EQ(first.amt, QStringLiteral("f6"));
    EXPECT_EQ(first.priceType, QStringLiteral("f7"));
    EXPECT_EQ(first.priceCap, QStringLiteral("f8"));
    EXPECT_EQ(first.kPort, QStringLiteral("f9"));
    EXPECT_EQ(first.posID, QStringLiteral("f10"));
    EXPECT_EQ(first.delMark, QStringLiteral("f11"));
    EXPECT_EQ(first.remark, QStringLiteral("f12"));
    EXPECT_EQ(first.itemCode, QStringLiteral("f13"));
    EXPECT_EQ(first.refKPType, QStringLiteral("f14"));
    EXPECT_EQ(batch.items[1].itemName, QStringLiteral("魚"));
}

TEST(OrderBodies, OrderBatchCases) {
    struct Case {
        QString body;
        bool ok;
        size_t items;
        QString reason;
    };
    const QString head = QStringLiteral("1\t5\tA5\t4\t360\tU1\tPOS2");
    // Fourteen TABs split into 15 empty fields, exactly an item line's count.
    const QString tabs14 = QString(14, u'\t');
    // Item lines in the failure reasons are counted from 1 after the header. An empty body still
    // splits into one field, hence "1 fields".
    const std::vector<Case> cases = {
        {head, true, 0, {}},
        {head + QStringLiteral(";"), true, 0, {}},
        {head + QStringLiteral(";") + tabs14, true, 1, {}},  // a line of TABs is an item with empty fields
        {head + QStringLiteral(";\t"), false, 0, QStringLiteral("ORDERB item line 1 has 2 fields, 15 needed")},
        {QString(), false, 0, QStringLiteral("ORDERB header line has 1 fields, 7 needed")},
        {QStringLiteral("1\t5\tA5\t4\t360\tU1"), false, 0, QStringLiteral("ORDERB header line has 6 fields, 7 needed")},
        {head + QStringLiteral(";") + itemLine(QStringLiteral("a")) + QStringLiteral(";") + itemLine(QStringLiteral("b"), 14), false,
         0, QStringLiteral("ORDERB item line 2 has 14 fields, 15 needed")},
    };
    for (const Case& c : cases) {
        const OrderBatchBody batch = parseOrderBatch(c.body, kDelim);
        EXPECT_EQ(batch.ok, c.ok) << c.body.toStdString();
        EXPECT_EQ(batch.items.size(), c.items) << c.body.toStdString();
        EXPECT_EQ(batch.reason, c.reason) << c.body.toStdString();
    }
}

TEST(OrderBodies, ItemReturnCases) {
    struct Case {
        QString body;
        bool ok;
        double rno, qty;
        QString user, remark, reason;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("42\t1\tU1\t不要辣"), true, 42, 1, QStringLiteral("U1"), QStringLiteral("不要辣"), {}},
        {QStringLiteral("42x\t2.5\tU1\t\tmore"), true, 42, 2.5, QStringLiteral("U1"), QString(), {}},
        {QStringLiteral("abc\t\t\t"), true, 0, 0, QString(), QString(), {}},
        {QStringLiteral("42\t1\tU1"), false, 0, 0, {}, {}, QStringLiteral("RTNODR has 3 fields, 4 needed")},
        {QString(), false, 0, 0, {}, {}, QStringLiteral("RTNODR has 1 fields, 4 needed")},
    };
    for (const Case& c : cases) {
        const ItemReturnBody r = parseItemReturn(c.body);
        EXPECT_EQ(r.ok, c.ok) << c.body.toStdString();
        EXPECT_EQ(r.reason, c.reason) << c.body.toStdString();
        // The values are compared only for accepted bodies.
        if (!c.ok) continue;
        EXPECT_EQ(r.rno, c.rno) << c.body.toStdString();
        EXPECT_EQ(r.qty, c.qty) << c.body.toStdString();
        EXPECT_EQ(r.user, c.user) << c.body.toStdString();
        EXPECT_EQ(r.remark, c.remark) << c.body.toStdString();
    }
}

}  // namespace
