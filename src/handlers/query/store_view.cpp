// QSTORE: the sales summary of one operating date as ready-to-display text.
#include <cmath>
#include "core/date_format.h"
#include "core/logs.h"
#include "db/quoting.h"
#include "db/value_text.h"
#include "core/amount_format.h"
#include "handlers/query/query_handlers.h"

namespace tcpsrv {
namespace {

// Each report line ends with CR LF.
const QString kCrLf = QStringLiteral("\r\n");
// Labels are padded to 14 columns and values to 10 columns by padToColumns.
constexpr int kLabelColumns = 14;
constexpr int kAmountColumns = 10;

// The operating date as a date literal; text that is not a date gives NULL.
QString dateLiteral(const QString& body, const DbKind& kind) {
    // Trimmed text that parses is quoted as a date; otherwise the original body is passed to
    // QuotDate unchanged.
    const QDateTime parsed = parseDateTime(body.trimmed());
    return QuotDate(parsed.isValid() ? QVariant(parsed) : QVariant(body), kind);
}

// Accumulates the report in text_ one line at a time. build runs its sums in a fixed order and
// stops at the first failure, leaving it in failure_. d_ is already a SQL date literal and is
// spliced into every statement.
class StoreReport {
public:
    StoreReport(DbConnection& conn, const QString& date, const QString& amtFmt)
        : conn_(conn), d_(date), amtFmt_(amtFmt) {}

    // The report text; false with failure() set when a statement fails.
    bool build(QString* text);
    const Failure& failure() const { return failure_; }

private:
    // The first column of the first row as a number; a null sum counts as 0.
    bool sum(const QString& sql, double* value) {
        *value = 0;
        // *value is already 0, so an empty result or a NULL sum both yield 0.
        Failure why;
        std::unique_ptr<DbResult> rows = conn_.query(sql, &why);
        if (rows && rows->next()) {
            if (!rows->isNull(0)) *value = rows->value(0).toDouble();
            return true;
        }
        // A result with no row takes its read failure; if none is set, the empty result counts as
        // success with 0. A missing result with no failure gets a generic one.
        if (rows) why = rows->failure();
        else if (!why.isSet()) why = Failure{-1, QStringLiteral("the statement gave no result")};
        if (!why.isSet()) return true;
        failure_ = why;
        return false;
    }

    // Amounts are formatted according to the configured amount format.
    QString amount(double value) const { return formatAmount(value, amtFmt_); }
    void line(const QString& text) { text_ += text + kCrLf; }
    void labelled(const QString& label, const QString& value) {
        line(padToColumns(label, kLabelColumns) + QLatin1Char(':') + padToColumns(value, kAmountColumns));
    }
    bool shifts(double* total);

    DbConnection& conn_;
    const QString d_;
    const QString amtFmt_;
    QString text_;
    Failure failure_;
};

// Sums, in order: billed checks of the date, expense items of the date (item names starting with
// the two-character expense prefix), the per-shift lines, unbilled orders, guest count and seat
// count.
bool StoreReport::build(QString* text) {
    double cash = 0, expenses = 0, total = 0, unbilled = 0, guests = 0, seats = 0;
    const bool ok =
        sum(QStringLiteral("SELECT Sum(CheckAmt) as SumAmt ") + QStringLiteral("  FROM OCHECK ") +
                QStringLiteral("  Where CheckDate = ") + d_ + QStringLiteral("    And BillTime <> '' "),
            &cash) &&
        sum(QStringLiteral("SELECT Sum(i.Amt) as SumAmt ") + QStringLiteral("  FROM ORDERI i ") +
                QStringLiteral("  Where i.OrderDate = ") + d_ + QStringLiteral("   And left(i.ItemName, 2)  = '支出' "),
            &expenses);
    if (!ok) return false;
    line(QStringLiteral("目前收銀總金額:") + amount(cash));
    line(QString());
    line(QStringLiteral("    支出總金額:") + amount(expenses));
    line(QStringLiteral("各班收銀(不含支出)"));
    if (!shifts(&total)) return false;

    // Orders of the date that lack a check number or a bill time. The same clause feeds both the
    // unbilled amount and the guest count.
    const QString openOrders = QStringLiteral("  FROM ORDERH h ") + QStringLiteral("  Where 1 = 1 ") +
                               QStringLiteral("  AND h.OrderDate = ") + d_ +
                               QStringLiteral("  AND ( h.CheckNo = '' or h.BillTime = '' )");
    if (!sum(QStringLiteral("SELECT Sum(h.OrderAmt) as SumAmt ") + openOrders, &unbilled))
        return false;
    // The estimated revenue is each shift's net cash plus the unbilled amount: shifts netting 1000
    // and 500 plus 200 unbilled give 1700. Expenses are already subtracted per shift, not again
    // here.
    total += unbilled;
    line(QString());
    labelled(QStringLiteral("未買單金額"), amount(unbilled));
    line(QString());
    labelled(QStringLiteral("當日預估營收"), amount(total));

    if (!sum(QStringLiteral("SELECT Sum(h.CustTotal) as SumCustTotal ") + openOrders, &guests) ||
        !sum(QStringLiteral("SELECT Sum(TblSeat) as SumTotal ") + QStringLiteral("  FROM TBLINFO ") +
                 QStringLiteral("  Where 1 = 1 "),
             &seats))
        return false;
    // The guest line appears only when the sum is positive.
    if (guests > 0) {
        line(QString());
        labelled(QStringLiteral("入座總客數"), numberText(guests));
    }
    if (seats > 0 && guests > 0) {
        // Rounds half up to a whole percent. 7 guests at 8 seats is 87.5, floor(88.0) gives "88%".
        // Both counts must be positive, so the division never sees zero seats.
        const long long rate = static_cast<long long>(std::floor(0.5 + 100 * guests / seats));
        line(QString());
        line(padToColumns(QStringLiteral("    入座率"), kLabelColumns) + QStringLiteral(":  ") +
             QString::number(rate) + QLatin1Char('%'));
    }
    *text = text_;
    return true;
}

// One line per shift: its cash as the amount format rounds it, less its expenses.
bool StoreReport::shifts(double* total) {
    // All shift rows are read, and the result is released at the end of the inner scope, before
    // the per-shift sums run on the same connection.
    struct Shift { QString id, name; double cash; };
    std::vector<Shift> list;
    {
        std::unique_ptr<DbResult> rows = conn_.query(
            QStringLiteral("Select ShiftID, ShiftName, Sum(CheckAmt) as SumCheckAmt") + QStringLiteral("  From OCHECK") +
                QStringLiteral("  Where CheckDate = ") + d_ + QStringLiteral("    And BillTime <> '' ") +
                QStringLiteral("  GROUP BY ShiftID, ShiftName ") + QStringLiteral("  Order BY ShiftID"),
            &failure_);
        // The query has already put its failure into failure_.
        if (!rows) return false;
        while (rows->next())
            list.push_back({rows->text(0), rows->text(1), rows->isNull(2) ? 0.0 : rows->value(2).toDouble()});
        if (rows->failure().isSet()) {
            failure_ = rows->failure();
            return false;
        }
    }
    for (const Shift& shift : list) {
        double expenses = 0;
        const QString sql = QStringLiteral("SELECT Sum(i.Amt) as SumAmt ") +
                            QStringLiteral("  FROM ORDERI i LEFT JOIN OCHECK c ") +
                            QStringLiteral("    ON i.Refcheckno = c.checkno ") + QStringLiteral("  Where i.OrderDate = ") +
                            d_ + QStringLiteral("  AND left(i.ItemName, 2)  = '支出' ") + QStringLiteral("  AND c.ShiftID = ") + QuotStr(shift.id) +
                            QStringLiteral("  AND CheckDate = ") + d_ + QStringLiteral("  AND BillTime <> '' ");
        if (!sum(sql, &expenses)) return false;
        // Shift cash is rounded by the amount format before its expenses are subtracted, so the
        // total adds rounded figures. The expenses are items linked through Refcheckno to a billed
        // check of this shift on the same date.
        const double cash = roundAmount(shift.cash, amtFmt_) - expenses;
        *total += cash;
        // A shift without a name gets a generic shift label.
        labelled(shift.name.isEmpty() ? QStringLiteral("當班收銀") : shift.name, amount(cash));
    }
    return true;
}

}  // namespace

// Builds the report on the main database for the date in body. On success it sends QSTORE with a
// count of 0 and the report text, and leaves result empty.
bool StoreView(RequestContext& ctx, const QString& body, QString& result) {
    static const QString kProc = QStringLiteral("StoreView");
    result.clear();
    Failure failure;
    DbConnection* conn = ctx.db.main(&failure);
    QString report;
    if (conn) {
        StoreReport builder(*conn, dateLiteral(body, ctx.service->kind), ctx.config->amtFmt);
        if (builder.build(&report)) {
            ctx.sendSuccess(QStringLiteral("QSTORE"), formatCount(0), report);
            return true;
        }
        failure = builder.failure();
    }
    // A main database that did not open and reported no reason still gets a failure text.
    if (!failure.isSet()) failure = Failure{-1, QStringLiteral("the main database is not open")};
    ErrLog(kProc, failure);
    // The caller gets the failure text in result.
    result = failure.description;
    return false;
    return true;
}

}  // namespace tcpsrv
