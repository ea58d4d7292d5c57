/*
 * Checks that quoteLeftRightCalls double-quotes LEFT and RIGHT only where they are used as
 * function calls, keeping their case, and leaves every other character as written.
 */
#include <gtest/gtest.h>
#include "db/sql_rewrite.h"

using tcpsrv::quoteLeftRightCalls;

TEST(QuoteLeftRightCalls, QuotesCallsOutsideLiteralsNamesAndComments) {
    // A call is the bare word followed, possibly after spaces or a line break, by an opening
    // parenthesis. LEFT JOIN, qualified or longer names, already quoted identifiers, string
    // literals, comments and the tail after an unterminated quote stay untouched; empty input
    // gives empty output.
    const struct {
        const char* given;
        const char* rewritten;
    } cases[] = {
        {"Select left(a, 2) From t", "Select \"left\"(a, 2) From t"},
        {"SELECT LEFT (a,1), Right(b,2) FROM t", "SELECT \"LEFT\" (a,1), \"Right\"(b,2) FROM t"},
        {"where left(\n  i.RefKPType, 1) = 'K'", "where \"left\"(\n  i.RefKPType, 1) = 'K'"},
        {"select * from a left join b on a.x = b.x", "select * from a left join b on a.x = b.x"},
        {"select * from a LEFT OUTER JOIN (select 1) b", "select * from a LEFT OUTER JOIN (select 1) b"},
        {"select 'left(' , 'it''s right(x)' from t", "select 'left(' , 'it''s right(x)' from t"},
        {"select \"left\"(x), [right](y), `left`(z) from t", "select \"left\"(x), [right](y), `left`(z) from t"},
        {"select t.left(x), myleft(y), left_x(z), left from t", "select t.left(x), myleft(y), left_x(z), left from t"},
        {"-- left(\nselect left(a,1) /* right( */ from t", "-- left(\nselect \"left\"(a,1) /* right( */ from t"},
        {"select 1 from t where x = 'unterminated left(", "select 1 from t where x = 'unterminated left("},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quoteLeftRightCalls(QString::fromUtf8(c.given)), QString::fromUtf8(c.rewritten)) << c.given;
}
