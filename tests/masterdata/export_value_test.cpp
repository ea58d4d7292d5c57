// The value encoding of the export file for dates and other kinds, read from each backend.
#include "handlers/masterdata/export_value.h"
#include "masterdata_server.h"

namespace {

using tcpsrv::appendExportValue;
using tcpsrv::exportKindOf;

// Parameterised by backend like the other query tests.
class ExportValue : public QueryTest {};

// Two rows cover a null date, a null number, a null text, a negative integer, a decimal, and a
// text with outer spaces and a quote.
TEST_P(ExportValue, DatesNullsAndNumbersGiveTheSameTextOnEveryBackend) {
    srv.exec(QStringLiteral("INSERT INTO PO_H (OrderNo, OrderDate, ShipDate, Amt, MiscAmt, Remark) "
                            "VALUES ('N1', '2005/03/01 00:00:00', NULL, 76.5, NULL, NULL)"));
    srv.exec(QStringLiteral("INSERT INTO PO_H (OrderNo, OrderDate, ShipDate, Amt, MiscAmt, Remark) "
                            "VALUES ('N2', '2025/12/31 23:59:58', '2025/01/02 18:05:09', 1234567.25, -3, ' it''s ')"));
    tcpsrv::Failure failure;
    auto rows = srv.db->query(QStringLiteral("SELECT OrderNo, OrderDate, ShipDate, Amt, MiscAmt, Remark, RNo, 0 as Zero "
                                             "FROM PO_H ORDER BY OrderNo"),
                              &failure);
    ASSERT_TRUE(rows) << failure.description.toStdString();
    QStringList lines;
    while (rows->next()) {
        QString line;
        for (int c = 0; c < rows->columnCount(); ++c) {
            if (c > 0) line.append(u',');
            // RNo gets "#" when its kind is Number, and "?" otherwise.
            if (c == 6) {  // the identity differs between runs; only its kind matters
                line.append(exportKindOf(*rows, c) == tcpsrv::ExportKind::Number ? QStringLiteral("#") : QStringLiteral("?"));
                continue;
            }
            appendExportValue(*rows, c, exportKindOf(*rows, c), line);
        }
        lines << line;
    }
    // Dates stay quoted in yyyy/MM/dd HH:mm:ss and a null date is written NULL. A null number
    // becomes 0 and a null text '', and the text ' it''s ' is trimmed to 'it''s'. The literal
    // column Zero is written as 0.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("'N1','2005/03/01 00:00:00',NULL,76.5,0,'',#,0"),
                                  QStringLiteral("'N2','2025/12/31 23:59:58','2025/01/02 18:05:09',1234567.25,-3,'it''s',#,0")}));
}

QUERY_BACKENDS(ExportValue);

}  // namespace
