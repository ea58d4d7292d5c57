// The pieces of a row line of the export file and the ticket-number rule, case by case.
#include <gtest/gtest.h>
#include "handlers/masterdata/row_literals.h"
#include "handlers/masterdata/ticket_numbers.h"
#include "support/qstring_printer.h"

namespace {

using namespace tcpsrv;

// The cases show how splitRowLine splits a line. It splits only on commas outside single quotes.
// Quotes and doubled quotes stay in each field unchanged, and two adjacent commas give an empty
// field. An empty line gives one empty field, not none. When the line ends inside an open quote,
// it returns false but still fills in the fields it read.
TEST(RowLine, CommasInsideQuotedTextsBelongToTheValue) {
    struct Case { QString line; QStringList fields; bool closed; };
    const Case cases[] = {
        {QStringLiteral("1,'a,b',,'it''s, ok'"), {QStringLiteral("1"), QStringLiteral("'a,b'"), QString(), QStringLiteral("'it''s, ok'")}, true},
        {QStringLiteral("''"), {QStringLiteral("''")}, true},
        {QString(), {QString()}, true},
        {QStringLiteral("1,'open, still"), {QStringLiteral("1"), QStringLiteral("'open, still")}, false},
    };
    for (const Case& c : cases) {
        QStringList fields;
        // The return value only says whether every quote was closed. The field list is compared
        // even when it is false, so the partial split is part of what callers may rely on.
        EXPECT_EQ(splitRowLine(c.line, &fields), c.closed) << c.line.toStdString();
        EXPECT_EQ(fields, c.fields) << c.line.toStdString();
    }
}

// rowFieldLiteral trims spaces and turns an empty or blank field into NULL. One number or one
// quoted text passes through as it is, and a #date# field becomes a quoted text. Everything else
// is refused: two literals, text beside a quote, an unpaired quote, a function call, SQL after a
// value, or a date with no closing '#'. A bare null is kept as written.
TEST(RowLine, EachFieldMustBeOneLiteral) {
    struct Case { QString field; QString literal; };  // an empty literal: refused
    const Case cases[] = {
        {QString(), QStringLiteral("NULL")},
        {QStringLiteral("  "), QStringLiteral("NULL")},
        {QStringLiteral("null"), QStringLiteral("null")},
        {QStringLiteral(" 12 "), QStringLiteral("12")},
        {QStringLiteral("-1.5e3"), QStringLiteral("-1.5e3")},
        {QStringLiteral(".5"), QStringLiteral(".5")},
        {QStringLiteral("'it''s'"), QStringLiteral("'it''s'")},
        {QStringLiteral("''"), QStringLiteral("''")},
        {QStringLiteral("''''"), QStringLiteral("''''")},
        {QStringLiteral("#2005/03/01#"), QStringLiteral("'2005/03/01'")},
        {QStringLiteral("'a' 'b'"), QString()},
        {QStringLiteral("'a'x"), QString()},
        {QStringLiteral("x'a'"), QString()},
        {QStringLiteral("'a'''"), QStringLiteral("'a'''")},
        {QStringLiteral("'a''"), QString()},
        {QStringLiteral("'"), QString()},
        {QStringLiteral("1 2"), QString()},
        {QStringLiteral("lower('A')"), QString()},
        {QStringLiteral("0); DELETE FROM MENUITEM; --"), QString()},
        {QStringLiteral("#2005/03/01"), QString()},
    };
    for (const Case& c : cases) {
        QString literal, reason;
        const bool ok = rowFieldLiteral(c.field, &literal, &reason);
        // A field is accepted exactly when the case expects a literal, and a refused field must
        // come back with a reason that is not empty.
        EXPECT_EQ(ok, !c.literal.isEmpty()) << c.field.toStdString();
        if (ok) EXPECT_EQ(literal, c.literal) << c.field.toStdString();
        else EXPECT_FALSE(reason.isEmpty()) << c.field.toStdString();
    }
}

// The function takes the first run of digits as the number and everything before it as the prefix,
// and anything after the digits is dropped. "AB-12x" gives 12 and "AB-". With no digit at all, the
// number is 0 and the whole text is the prefix.
TEST(TicketNumbers, PrefixDigitsAndWidth) {
    QString prefix;
    EXPECT_EQ(fmTK101_GetNotNumCode(QStringLiteral("A0098"), &prefix), 98);
    EXPECT_EQ(prefix, QStringLiteral("A"));
    EXPECT_EQ(fmTK101_GetNotNumCode(QStringLiteral("0102"), &prefix), 102);
    EXPECT_EQ(prefix, QString());
    EXPECT_EQ(fmTK101_GetNotNumCode(QStringLiteral("AB-12x"), &prefix), 12);
    EXPECT_EQ(prefix, QStringLiteral("AB-"));
    EXPECT_EQ(fmTK101_GetNotNumCode(QStringLiteral("NONE"), &prefix), 0);
    EXPECT_EQ(prefix, QStringLiteral("NONE"));

    // The padding width comes from the first number, so A0098 goes on as A0100. Numbers still grow
    // past that width, as X9 becomes X10. The prefix comes from the last number, so A5..B5 is the
    // range 5..5 written as B5.
    struct Case { QString first, last; QStringList numbers; };
    const Case cases[] = {
        {QStringLiteral("A0098"), QStringLiteral("A0101"), {QStringLiteral("A0098"), QStringLiteral("A0099"), QStringLiteral("A0100"), QStringLiteral("A0101")}},
        {QStringLiteral("X9"), QStringLiteral("X11"), {QStringLiteral("X9"), QStringLiteral("X10"), QStringLiteral("X11")}},
        {QStringLiteral("A5"), QStringLiteral("B5"), {QStringLiteral("B5")}},
        {QStringLiteral("007"), QStringLiteral("007"), {QStringLiteral("007")}},
    };
    for (const Case& c : cases) {
        TicketRange range;
        QString reason;
        ASSERT_TRUE(TicketRange::fromNumbers(c.first, c.last, &range, &reason)) << c.first.toStdString();
        QStringList numbers;
        // first and last are the numeric ends, both included, and number(v) adds the prefix and
        // zero padding back.
        for (qint64 v = range.first; v <= range.last; ++v) numbers << range.number(v);
        EXPECT_EQ(numbers, c.numbers) << c.first.toStdString();
    }
    TicketRange range;
    QString reason;
    // A batch holds at most 100000 tickets, so 1..100000 passes and 1..100001 is one too many. A
    // reversed range is refused, and so are 22-digit numbers that do not fit in qint64.
    EXPECT_TRUE(TicketRange::fromNumbers(QStringLiteral("1"), QStringLiteral("100000"), &range, &reason));
    EXPECT_FALSE(TicketRange::fromNumbers(QStringLiteral("1"), QStringLiteral("100001"), &range, &reason));
    EXPECT_FALSE(TicketRange::fromNumbers(QStringLiteral("A2"), QStringLiteral("A1"), &range, &reason));
    EXPECT_FALSE(TicketRange::fromNumbers(QStringLiteral("1000000000000000000000"), QStringLiteral("1000000000000000000001"), &range, &reason));
}

}  // namespace
