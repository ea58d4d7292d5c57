// The record stream's value text: the writers that skip QVariant give exactly what the
// QVariant route gives, on every backend and for every kind of value; numbers in their
// ordinary form.
#include <QLocale>
#include <QRandomGenerator>
#include <QVariant>
#include <cmath>
#include <cstring>
#include "core/text_codec.h"
#include "db/value_text.h"
#include "db_fixture.h"
#include "qstring_printer.h"

using namespace tcpsrv;

namespace {

// Qt's shortest round-trip digits, plainly for decimal exponents -5 to 14, else in the
// exponent form.
QString referenceText(double value) {
    // NaN and infinities take whatever text QVariant gives, and both zeros, -0.0 included, become
    // a plain 0 before any exponent is read.
    if (!std::isfinite(value)) return QVariant(value).toString();
    if (value == 0) return QStringLiteral("0");
    const QString scientific = QString::number(value, 'e', QLocale::FloatingPointShortest);
    // The exponent is read back from the shortest scientific form. For 0.0000125 that form is
    // 1.25e-05, exponent -5, so the plain 0.0000125 is used; for 1e-6 the exponent -6 keeps 1e-06.
    const int exponent = scientific.mid(scientific.indexOf(u'e') + 1).toInt();
    // The plain range ends below exponent 15: 123456789012345 (exponent 14) is written in full,
    // while 1e15 becomes 1e+15.
    return exponent >= -5 && exponent < 15 ? QString::number(value, 'f', QLocale::FloatingPointShortest) : scientific;
}

}  // namespace

TEST(StreamText, DoublesInTheirOrdinaryForm) {
    // Amounts are written out in full; only numbers far from any amount take an exponent.
    const std::pair<double, const char*> expected[] = {
        {100000, "100000"}, {200000, "200000"}, {-300000, "-300000"}, {1250000, "1250000"}, {2.5, "2.5"},
        {123456789012345.0, "123456789012345"}, {1e15, "1e+15"}, {1.5e21, "1.5e+21"}, {0.0001, "0.0001"},
        {1e-5, "0.00001"}, {1.25e-5, "0.0000125"}, {1e-6, "1e-06"}, {-0.0, "0"}, {1e100, "1e+100"}};
    // Each pair is checked against both numberText and the QVariant route through
    // DbResult::textOf, so the two writers share one ordinary form.
    for (const auto& [value, text] : expected) {
        EXPECT_EQ(numberText(value), QLatin1String(text)) << value;
        EXPECT_EQ(DbResult::textOf(QVariant(value)), QLatin1String(text)) << value;
    }

    // Values at the switch points between plain and exponent forms, denormals, the largest double,
    // and integers past 2^53, all judged by the reference rule.
    const double table[] = {1.25, 2.5, 5, 10, -7.75, 100000, 1250000, 123456, 1e15, 1e16, 1e21, 1.5e21, 0.001, 0.0001,
                            0.00012345, 1e-5, 123456789012.0, 12300000000.0, -0.0, 0.1, 1.0 / 3, 1e100, 1e-100,
                            5e-324, 1.7976931348623157e308, 12345678901234567.0, 9007199254740993.0};
    for (double v : table) EXPECT_EQ(numberText(v), referenceText(v)) << v;
    // Non-finite values are compared directly with QVariant's text instead of going through
    // referenceText.
    for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(numberText(v), QVariant(v).toString());

    // Any bit pattern, and short decimals (the money amounts a database holds) at every scale.
    QRandomGenerator random(20250102);
    // ASSERT rather than EXPECT stops at the first mismatch, so one fault does not flood the
    // output across 200000 rounds.
    for (int i = 0; i < 200000; ++i) {
        const quint64 bits = random.generate64();
        double v;
        // Random 64-bit patterns copied into a double reach NaN payloads, infinities, denormals
        // and every exponent; memcpy copies the bits without an aliasing cast.
        std::memcpy(&v, &bits, sizeof v);
        ASSERT_EQ(numberText(v), referenceText(v)) << bits;
        // A mantissa below 10^8 scaled by a power of ten from -25 to 24 gives short decimals on
        // both sides of the plain range.
        const double decimal = double(random.bounded(1, 100000000)) * std::pow(10.0, random.bounded(-25, 25));
        ASSERT_EQ(numberText(decimal), referenceText(decimal)) << decimal;
    }
}

TEST(StreamText, DecimalTextsAsTheDoublesTheyReadAs) {
    // Trailing zeros, negative zero, a trailing point, an exponent, NaN, empty and malformed
    // texts, and digit counts beyond double precision: each is either handled exactly or declined.
    const char* texts[] = {"1.25", "-7.50", "0.0040", "1250000.00", "100", "100000", "0", "-0.00", "0.0001",
                           "123456789012345", "1234567890123450000", "0.000000000000000000000012345", "12300000000",
                           "99999999999999.9", "5.", "1e5", "NaN", "", "-", ".", "1.2.3", "12345678901234567"};
    for (const char* text : texts) {
        QString fast;
        const bool handled = appendDecimalAsDouble(fast, QByteArrayView(text, qsizetype(std::strlen(text))));
        bool ok = false;
        const double value = QByteArray(text).toDouble(&ok);
        if (!handled) {
            EXPECT_TRUE(fast.isEmpty()) << text;
            continue;
        }
        EXPECT_TRUE(ok) << text;
        EXPECT_EQ(fast, referenceText(value)) << text;
    }
    // Amounts as a numeric(p, s) column holds them: up to 15 digits, 0 to 7 after the point.
    QRandomGenerator random(1700);
    for (int i = 0; i < 100000; ++i) {
        // The product of a signed factor and a positive factor, each below a million in size,
        // stays below 10^12 in size.
        const qint64 units = qint64(random.bounded(-1000000, 1000000)) * random.bounded(1, 1000000);
        const int scale = random.bounded(0, 8);
        // Padding to at least scale + 1 digits leaves one digit before the point. Units 5 at scale
        // 3 become 0005, then 0.005.
        QByteArray digits = QByteArray::number(std::abs(units)).rightJustified(scale + 1, '0');
        if (scale > 0) digits.insert(digits.size() - scale, '.');
        // The sign goes in front of the already padded digits, so -5 at scale 3 reads -0.005.
        const QByteArray decimal = units < 0 ? "-" + digits : digits;
        QString fast;
        // Every amount of this shape must take the fast route; none may be declined.
        ASSERT_TRUE(appendDecimalAsDouble(fast, decimal)) << decimal.toStdString();
        ASSERT_EQ(fast, referenceText(decimal.toDouble())) << decimal.toStdString();
    }
}

TEST(StreamText, IntegersAndUtf8) {
    for (qint64 v : {qint64(0), qint64(-1), qint64(42), std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}) {
        QString out;
        // The range ends are included, the minimum being the one value with no positive
        // counterpart.
        appendNumberText(out, v);
        EXPECT_EQ(out, QVariant(qlonglong(v)).toString());
    }
    // A byte order mark, an invalid byte, a truncated multi-byte sequence, a sequence that is only
    // a truncated start, and control characters. appendUtf8 must decode each as QString::fromUtf8
    // does and append after the existing content.
    const QByteArray texts[] = {"", "plain", "宮保雞丁 x", "\xEF\xBB\xBFwith a byte order mark", "bad \xFF byte",
                                "cut \xE5\xAE", "\xE5\xAE", "tab\tsemi;etx\x03"};
    for (const QByteArray& utf8 : texts) {
        QString out = QStringLiteral("kept:");
        appendUtf8(out, utf8);
        EXPECT_EQ(out, QStringLiteral("kept:") + QString::fromUtf8(utf8)) << utf8.toStdString();
        QByteArray big5("kept:");
        // The byte overload must give the Big5 encoding of that same decoded text, so UTF-8 input
        // is transcoded, not copied.
        appendUtf8(big5, utf8);
        EXPECT_EQ(big5, "kept:" + encodeBig5(QString::fromUtf8(utf8))) << utf8.toStdString();
    }
}

// A date text in the stored form is written straight from the text, exactly as reading its
// parts and writing them gives; any other text is left to that slower road.
TEST(StreamText, StoredDateTextsAsTheirPartsWrite) {
    // Only a real calendar date laid out exactly as yyyy/MM/dd HH:mm:ss, with zero-padded fields
    // and nothing before or after, counts as stored. A missing leap day, month 13, hour 24, minute
    // 60, year 0, other separators, missing seconds and fractions all fall back.
    const std::pair<const char*, bool> texts[] = {
        {"2025/01/02 03:04:05", true}, {"2025/01/02 00:00:00", true}, {"2024/02/29 23:59:59", true},
        {"1999/12/31 00:00:01", true}, {"2023/02/29 10:00:00", false}, {"2025/13/01 10:00:00", false},
        {"2025/01/02 24:00:00", false}, {"2025/01/02 10:60:00", false}, {"0000/01/01 10:00:00", false},
        {"2025-01-02 03:04:05", false}, {"2025/01/02T03:04:05", false}, {"2025/01/02 03:04", false},
        {"2025/01/02", false}, {" 2025/01/02 03:04:05", false}, {"2025/01/02 03:04:05.5", false},
        {"2025/0a/02 03:04:05", false}, {"", false}};
    for (const auto& [text, stored] : texts) {
        const QByteArrayView view(text, qsizetype(std::strlen(text)));
        // Starting from "x" shows that a declined text appends nothing and an accepted one appends
        // after existing content.
        QByteArray fast("x");
        EXPECT_EQ(appendStoredDateText(fast, view), stored) << text;
        if (!stored) {
            EXPECT_EQ(fast, "x") << text;
            continue;
        }
        DateTimeParts parts;
        ASSERT_TRUE(parseDateTimeParts(view, &parts)) << text;
        QByteArray slow("x");
        // The slow road parses the parts and writes them with appendStreamDate; both roads must
        // agree byte for byte.
        appendStreamDate(slow, parts);
        EXPECT_EQ(fast, slow) << text;
        QString fastText;
        EXPECT_TRUE(appendStoredDateText(fastText, view));
        // The QString overload must give the same characters as the byte overload, without the
        // leading marker.
        EXPECT_EQ(fastText.toLatin1(), slow.mid(1)) << text;
    }
}

TEST(StreamText, DatePartsReadWhatParseDateTimeReads) {
    // parseDateTimeParts, over bytes and over a QStringView, must accept exactly what
    // parseDateTime accepts. The texts cover dashes and a T separator, single-digit fields,
    // surrounding spaces, fractions of a second, impossible dates and hours, a leading multi-byte
    // character and trailing non-ASCII text.
    const char* texts[] = {"2025/01/02", "2025-01-02", "2025/1/2 3:04", " 2025/01/02 18:05:09 ", "2025-01-02T03:04:05.6789",
                           "2025/01/02 00:00:00.001", "2025/02/30", "2025/01/02 24:00", "0000/01/01", "25/01/02",
                           "2025/01-02", "2025/01/02 1", "abc", "", "\xE3\x80\x80" "2025/01/02", "2025/01/02 品"};
    for (const char* text : texts) {
        const QString s = QString::fromUtf8(text);
        DateTimeParts fromBytes, fromText;
        const bool bytesOk = parseDateTimeParts(QByteArrayView(text, qsizetype(std::strlen(text))), &fromBytes);
        const bool textOk = parseDateTimeParts(QStringView(s), &fromText);
        const QDateTime expected = parseDateTime(s);
        EXPECT_EQ(bytesOk, expected.isValid()) << text;
        EXPECT_EQ(textOk, expected.isValid()) << text;
        if (!expected.isValid()) continue;
        // Only the byte parts are rebuilt and compared to the moment; the text parts are checked
        // for acceptance alone.
        const QDateTime rebuilt(QDate(fromBytes.year, fromBytes.month, fromBytes.day),
                                QTime(fromBytes.hour, fromBytes.minute, fromBytes.second, fromBytes.millis));
        EXPECT_EQ(rebuilt, expected) << text;
    }
}

class StreamTextBackends : public DbTest {
protected:
    // Every value of `sql` through the backend's own writers (text and Big5 bytes) and through
// the QVariant route;
    // the first row's values are also compared with `firstRow` ("?" skips a column).
    void expectSameAsVariantRoute(const QString& sql, const QStringList& firstRow) {
        Failure failure;
        std::unique_ptr<DbResult> r = conn->query(sql, &failure);
        ASSERT_TRUE(r) << sql.toStdString() << ": " << failure.description.toStdString();
        int row = 0;
        while (r->next()) {
            for (int c = 0; c < r->columnCount(); ++c) {
                QString fast, reference;
                r->appendStreamText(c, fast);
                // Qualifying the call with DbResult:: bypasses the backend's override, so this
                // gives the QVariant reference that the override must match.
                r->DbResult::appendStreamText(c, reference);
                EXPECT_EQ(fast, reference) << "row " << row << " column " << r->columnName(c).toStdString();
                QByteArray bytes("x");  // appended to what is there
                r->appendStreamBytes(c, bytes);
                EXPECT_EQ(bytes, "x" + encodeBig5(reference)) << "row " << row << " column " << r->columnName(c).toStdString();
                // firstRow is compared only on the first row and only for the columns it lists; a
                // "?" entry leaves that column to the reference comparison alone.
                if (row == 0 && c < firstRow.size() && firstRow[c] != u'?') EXPECT_EQ(fast, firstRow[c]) << r->columnName(c).toStdString();
            }
            ++row;
        }
        // Once next() returns false the result must carry no failure, so a fetch error cannot pass
        // as a short result, and at least one row must have been checked.
        EXPECT_FALSE(r->failure().isSet()) << r->failure().description.toStdString();
        EXPECT_GT(row, 0);
    }
};
// Each test below runs once for every backend in DB_BACKENDS.
INSTANTIATE_TEST_SUITE_P(All, StreamTextBackends, DB_BACKENDS);

TEST_P(StreamTextBackends, EveryKindOfValueAsTheVariantRouteWritesIt) {
    exec(QStringLiteral("CREATE TABLE t_stream (id INTEGER, d TIMESTAMP, c VARCHAR(40), n NUMERIC(14,4), f FLOAT)"));
    // The rows include a NULL in every column but id, an empty string, a tab and a semicolon
    // inside text, non-ASCII text, whole amounts large enough to need care, and very small and
    // very large floats.
    exec(QStringLiteral(
        "INSERT INTO t_stream VALUES (1, '2005/03/01 12:34:56', '宮保雞丁;x', 25.5, 0.1), "
        "(2, '2005/03/02 00:00:00', NULL, NULL, NULL), (3, NULL, '', 7, -1e21), "
        "(-4, '2025/01/02 00:00:01', 'tab\tsemi', 1250000, 100000), (5, '1999/12/31 23:59:59', 'x', 0.0001, 1e-7), "
        "(6, '2024/02/29 00:00:00', ' pad ', -123.4567, 12345678.9)"));
    // ORDER BY id puts the -4 row first. Its amounts 1250000 and 100000 must be written without an
    // exponent, and its timestamp must keep the one second past midnight.
    expectSameAsVariantRoute(QStringLiteral("SELECT id, d, c, n, f FROM t_stream ORDER BY id"),
                             {QStringLiteral("-4"), QStringLiteral("2025/01/02 00:00:01"), QStringLiteral("tab\tsemi"),
                              QStringLiteral("1250000"), QStringLiteral("100000")});
}

TEST_P(StreamTextBackends, TheDatabasesOwnTypesAndOddValues) {
    // SQLite keeps each value as given, so these columns receive ISO and slash dates, numbers,
    // blobs (one not valid UTF-8), NULLs, plain text and a negative zero, whatever their declared
    // type.
    if (GetParam() == Backend::Sqlite) {
        exec(QStringLiteral("CREATE TABLE t_odd (d DATETIME, t DATE, x BLOB, v)"));
        exec(QStringLiteral("INSERT INTO t_odd VALUES ('2025-01-02T03:04:05.678', '2025/1/2', x'41FF', 1.5), "
                            "(' 2025/01/02 ', 45000, x'', 'text'), ('2025/02/30', 2.25, NULL, NULL), "
                            "('not a date', '2025/01/02 00:00:00.001', x'E5AEAE', 7), "
                            "(char(12288) || '2025/01/02 18:05', '', NULL, -0.0)"));
        // Only the first two columns of the first row are fixed. The ISO timestamp with
        // milliseconds is written in the stored form without its fraction, and the unpadded
        // date-only text becomes a padded date without a time.
        expectSameAsVariantRoute(QStringLiteral("SELECT d, t, x, v FROM t_odd"),
                                 {QStringLiteral("2025/01/02 03:04:05"), QStringLiteral("2025/01/02")});
        return;
    }
    // The other backends run one row of PostgreSQL casts: integer widths, oid, floats, numeric
    // with NaN, infinity, boolean, bytea, dates, times with and without zones, BC and five-digit
    // years, char padding, json, uuid, money and a typed NULL. The expectations show a bigint past
    // 2^53 kept exact, numeric trailing zeros dropped, fractions of seconds dropped and a bare
    // time written on a fixed base date.
    expectSameAsVariantRoute(
        QStringLiteral(
            "SELECT CAST(7 AS smallint) AS i2, CAST(-8 AS integer) AS i4, CAST(9007199254740993 AS bigint) AS i8, "
            "CAST(26 AS oid) AS o, CAST(1.1 AS real) AS f4, CAST(0.1 AS double precision) AS f8, "
            "CAST(1250000.00 AS numeric(12,2)) AS nu, CAST('NaN' AS numeric) AS nan, "
            "CAST('Infinity' AS double precision) AS inf, true AS b, CAST('\\x41ff' AS bytea) AS by, "
            "DATE '2005-03-01' AS d, TIME '08:09:10.5' AS t, TIME '00:00' AS t0, "
            "TIMESTAMP '2005-03-01 08:09:10.123456' AS ts, TIMESTAMP '2005-03-01 00:00:00.5' AS tsm, "
            "CAST('2005-03-01 08:09:10+05:30' AS timestamptz) AS tz, CAST('08:09:10-03' AS timetz) AS ttz, "
            "CAST('infinity' AS timestamp) AS tinf, CAST('0044-03-15 BC' AS date) AS bc, "
            "CAST('10000-01-01' AS date) AS y10k, CAST('abc' AS char(5)) AS ch, CAST('宮保' AS text) AS tx, "
            "CAST('{\"a\": 1}' AS json) AS js, CAST('a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11' AS uuid) AS id, "
            "CAST(12.5 AS money) AS m, CAST(NULL AS date) AS nd, CAST(-0.0 AS float8) AS nz"),
        {QStringLiteral("7"), QStringLiteral("-8"), QStringLiteral("9007199254740993"), QStringLiteral("26"),
         QStringLiteral("1.1"), QStringLiteral("0.1"), QStringLiteral("1250000"), QStringLiteral("?"), QStringLiteral("?"),
         QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("2005/03/01"), QStringLiteral("1899/12/30 08:09:10"),
         QStringLiteral("1899/12/30"), QStringLiteral("2005/03/01 08:09:10"), QStringLiteral("2005/03/01")});
}
