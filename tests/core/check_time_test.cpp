/*
 * Table test of CheckTime, which checks a time text in place. On success a four-digit HHMM text is
 * rewritten as HH:MM and the message stays empty. On failure the text is kept as it was and a
 * message is set. Empty text passes only when emptyAllowed is true, and anything but exactly four
 * ASCII digits is refused before any range check.
 */
#include <gtest/gtest.h>
#include "qstring_printer.h"

#include "core/check_time.h"

TEST(CheckTime, FourDigitsBecomeATimeOfDay) {
    struct Case {
        const char* time;
        bool emptyAllowed;
        bool ok;
        const char* converted;  // the time afterwards
        const char* message;
    };
    // "2460" gets the hour message even though 60 minutes is also out of range, so the hour is
    // checked first; "2260" shows that minute 60 alone is refused.
    const Case cases[] = {
        {"2230", true, true, "22:30", ""},
        {"0000", false, true, "00:00", ""},
        {"2359", true, true, "23:59", ""},
        {"", true, true, "", ""},
        {"", false, false, "", ""},
        {"2460", true, false, "2460", "小時要在0-23之間"},
        {"9900", true, false, "9900", "小時要在0-23之間"},
        {"2275", true, false, "2275", "分鐘要在0-59之間"},
        {"2260", true, false, "2260", "分鐘要在0-59之間"},
        {"22:3", true, false, "22:3", "請輸入四碼數字"},
        {"223", true, false, "223", "請輸入四碼數字"},
        {"22300", true, false, "22300", "請輸入四碼數字"},
        // Texts a number parser would take are no four digits.
        {"-100", true, false, "-100", "請輸入四碼數字"},
        {" 930", true, false, " 930", "請輸入四碼數字"},
        {"2.30", true, false, "2.30", "請輸入四碼數字"},
        {"1e03", true, false, "1e03", "請輸入四碼數字"},
        {"２２３０", true, false, "２２３０", "請輸入四碼數字"},
    };
    // Each case checks the return value, the text after the call and the message, with the input
    // text printed when a check fails.
    for (const Case& c : cases) {
        QString time = QString::fromUtf8(c.time);
        QString message;
        EXPECT_EQ(tcpsrv::CheckTime(&time, &message, c.emptyAllowed), c.ok) << c.time;
        EXPECT_EQ(time, QString::fromUtf8(c.converted)) << c.time;
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.time;
    }
}
