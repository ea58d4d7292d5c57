/*
 * Tests of the date-text helpers. DBDateDisp shows a date either in one of its upper-case fixed
 * formats, which use the given separator, or through a general pattern. It accepts QDate,
 * QDateTime or date text and gives an empty string for a non-date. parseDateTime reads the
 * accepted text forms, storedDateText and storedDateTimeText write the stored forms, and
 * formatDateTime applies patterns.
 */
#include <gtest/gtest.h>

#include "core/date_format.h"

using namespace tcpsrv;

namespace {

class DateFormatTest : public ::testing::Test {};

}  // namespace

TEST_F(DateFormatTest, DBDateDispFormats) {
    struct Case { QDate date; const char* format; const char* sep; const char* expected; };
    // CC is the year minus 1911, padded to at least two digits: 2011 gives 100, 1920 gives 09 and
    // 2010 gives 99. "YYYY/MM" keeps its "/" even when the separator is "-". The lower-case
    // "ccmmdd" goes through the general pattern, so "cc" stays literal.
    const Case cases[] = {
        {QDate(2011, 5, 3), "CCMMDD", "/", "1000503"},
        {QDate(1920, 12, 31), "CCMMDD", "/", "091231"},
        {QDate(2010, 1, 9), "CCMMDD", "/", "990109"},
        {QDate(2011, 5, 3), "CC/MM/DD", "/", "100/05/03"},
        {QDate(1920, 5, 3), "CC/MM/DD", "-", "09-05-03"},
        {QDate(2011, 5, 3), "YYYY/MM/DD", "/", "2011/05/03"},
        {QDate(2011, 5, 3), "YYYY/MM/DD", ".", "2011.05.03"},
        {QDate(2009, 11, 23), "YY/MM/DD", "/", "09/11/23"},
        {QDate(2011, 5, 3), "YYYY/MM", "-", "2011/05"},
        {QDate(2011, 5, 3), "YYMMDD", "/", "110503"},
        {QDate(2011, 5, 3), "yyyymmdd", "/", "20110503"},
        {QDate(2011, 5, 3), "yyyy\u5e74m\u6708d\u65e5", "/", "2011\u5e745\u67083\u65e5"},
        {QDate(2011, 5, 3), "\"D:\"dd hh:nn", "/", "D:03 00:00"},
        {QDate(2011, 5, 3), "ccmmdd", "/", "cc0503"},  // the fixed formats match in their letter case only
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DBDateDisp(c.date, QString::fromUtf8(c.format), QString::fromUtf8(c.sep)), QString::fromUtf8(c.expected))
            << c.format;
    }
}

TEST_F(DateFormatTest, DBDateDispOfTheCalendarSettingDropsTheTime) {
    // The time is always dropped. An empty format falls back to YYYY/MM/DD.
    EXPECT_EQ(DBDateDisp(QDateTime(QDate(2011, 5, 3), QTime(23, 59, 59)), QStringLiteral("CCMMDD")), QStringLiteral("1000503"));
    EXPECT_EQ(DBDateDisp(QDateTime(QDate(2011, 5, 3), QTime(23, 59, 59)), QString()), QStringLiteral("2011/05/03"));
    // Date text is parsed first and its time dropped, so "hh:nn" prints 00:00 although the text
    // has 10:11.
    EXPECT_EQ(DBDateDisp(QStringLiteral("2011/05/03 10:11:12"), QStringLiteral("YYYY/MM/DD hh:nn")), QStringLiteral("2011/05/03 00:00"));
}

TEST_F(DateFormatTest, DBDateDispOfANonDateIsEmpty) {
    // An empty variant, text that is not a date, a month of 13, a number, an invalid QDate and
    // empty text all give an empty string.
    for (const QVariant& v : {QVariant(), QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("2011/13/01")),
                              QVariant(42), QVariant(QDate()), QVariant(QStringLiteral(""))})
        EXPECT_EQ(DBDateDisp(v, QStringLiteral("YYYY/MM/DD")), QString()) << v.toString().toStdString();
}

TEST(ParseDateTime, AcceptedForms) {
    struct Case { const char* text; QDateTime expected; };
    // "/" and "-" are both accepted but not mixed in one date. One-digit parts and surrounding
    // blanks are allowed. A day or hour out of range, or digits with no separators, give an
    // invalid QDateTime.
    const Case cases[] = {
        {"2011/05/03", QDateTime(QDate(2011, 5, 3), QTime(0, 0))},
        {"2011-05-03", QDateTime(QDate(2011, 5, 3), QTime(0, 0))},
        {" 2011/5/3 ", QDateTime(QDate(2011, 5, 3), QTime(0, 0))},
        {"2011/05/03 14:05", QDateTime(QDate(2011, 5, 3), QTime(14, 5))},
        {"2011-05-03 14:05:06", QDateTime(QDate(2011, 5, 3), QTime(14, 5, 6))},
        {"2011-05-03T14:05:06.25", QDateTime(QDate(2011, 5, 3), QTime(14, 5, 6, 250))},
        {"2011/05-03", QDateTime()},
        {"2011/02/30", QDateTime()},
        {"2011/05/03 25:00", QDateTime()},
        {"20110503", QDateTime()},
        {"", QDateTime()},
    };
    for (const auto& c : cases) EXPECT_EQ(parseDateTime(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(StoredDateText, WritesTheStoredFormsWithFourDigitYears) {
    struct Case {
        QDateTime when;
        const char* date;
        const char* dateTime;
    };
    // The year is padded to at least four digits and never cut, milliseconds are dropped, and an
    // invalid date or time gives empty text.
    const Case cases[] = {
        {QDateTime(QDate(2011, 5, 3), QTime(14, 7, 9)), "2011/05/03", "2011/05/03 14:07:09"},
        {QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)), "9999/12/31", "9999/12/31 23:59:59"},
        {QDateTime(QDate(5, 1, 2), QTime(0, 0)), "0005/01/02", "0005/01/02 00:00:00"},
        {QDateTime(QDate(12345, 1, 2), QTime(1, 2, 3)), "12345/01/02", "12345/01/02 01:02:03"},
        {QDateTime(), "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storedDateText(c.when.date()), QString::fromUtf8(c.date));
        EXPECT_EQ(storedDateTimeText(c.when), QString::fromUtf8(c.dateTime));
    }
}

TEST(FormatDateTime, ProductLinePatterns) {
    const QDateTime t(QDate(2011, 5, 3), QTime(14, 7, 9));
    struct Case { const char* pattern; const char* expected; };
    // In these cases "mm" next to hh is minutes and "mm" elsewhere is the month, and "nn" is
    // always minutes. "q w y" gives quarter 2, weekday 3 counted from Sunday as 1, and day of year
    // 123 (31+28+31+30+3). A backslash makes the next letter literal.
    const Case cases[] = {
        {"YYYYMMDD", "20110503"},
        {"hh:mm:ss", "14:07:09"},
        {"h:m:s", "14:7:9"},
        {"hh:mm AM/PM", "02:07 PM"},
        {"yyyy/mm/dd hh:nn", "2011/05/03 14:07"},
        {"mm/dd", "05/03"},
        {"q w y", "2 3 123"},
        {"\\y\\e\\a\\r yy", "year 11"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatDateTime(t, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected)) << c.pattern;
}
