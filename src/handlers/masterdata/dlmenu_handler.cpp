/*
 * Streams the menu to the client. The categories are read fully into memory first. Then each
 * category's items are queried in turn, filtered by the configured KPType classes. The reply
 * begins with a header and a title line. Each item becomes one tab-separated line followed by the
 * field delimiter, and the stream ends with "RECORD_<count>" and the message terminator. Once the
 * header has been written, failures flush what is buffered rather than replacing the reply.
 */
#include <vector>
#include "core/logs.h"
#include "db/quoting.h"
#include "db/value_text.h"
#include "handlers/masterdata/masterdata_handlers.h"
#include "handlers/query/record_stream.h"

namespace tcpsrv {

namespace {

const QString kProc = QStringLiteral("fmTCPSrv_MsgDownLoadMenu");
constexpr QChar kTab(u'\t');

// `typeNo` is the text shown in the output, while `typeNoSql` is the form pasted into the item
// query's TypeNo condition.
struct Category {
    QString typeNoSql;  // the category number as it goes into the item statement
    QString typeNo, typeName, price1Cap;
};

// " Where 1 = 1 ", and the configured classes as text literals when there are any.
QString itemFilter(const QString& loadKPType) {
    // The fixed " Where 1 = 1 " lets the caller always append " And TypeNo = ..." whether or not a
    // class filter is present.
    QString filter = QStringLiteral(" Where 1 = 1 ");
    if (loadKPType.trimmed().isEmpty()) return filter;
    QStringList classes;
    // Each comma-separated class goes through QuotStr untrimmed, so "A, B" keeps the blank before
    // B.
    for (const QString& kpType : loadKPType.split(u',')) classes << QuotStr(kpType);
    return filter + QStringLiteral(" And KPType IN ( ") + classes.join(u',') + QStringLiteral(" )");
}

// The categories are few; they are read before the items so that one connection serves both.
bool readCategories(DbConnection& conn, std::vector<Category>* out, Failure* failure) {
    auto rows = conn.query(QStringLiteral("Select TypeNo , TypeName , price1cap From MenuType ") + QStringLiteral(" Order by TypeNO "),
                           failure);
    if (!rows) return false;
    while (rows->next()) {
        Category c;
        c.typeNo = streamValueText(*rows, 0);
        // A category number that is a number goes in as it is; anything else as a text literal.
        const QVariant typeNo = rows->value(0);
        // Only Int, LongLong and Double values count as numbers; any other type, including text
        // holding digits, is quoted.
        const bool number = typeNo.typeId() == QMetaType::LongLong || typeNo.typeId() == QMetaType::Double ||
                            typeNo.typeId() == QMetaType::Int;
        c.typeNoSql = number ? rows->text(0) : QuotStr(rows->text(0));
        c.typeName = streamValueText(*rows, 1);
        c.price1Cap = streamValueText(*rows, 2);
        out->push_back(c);
    }
    // A read error ends the `next()` loop like the end of the rows does, so it is checked here.
    if (rows->failure().isSet()) {
        *failure = rows->failure();
        return false;
    }
    return true;
}

QString titleLine() {
    // The title has nine tab-separated columns, matching the nine fields written for each item
    // line below.
    return QStringLiteral("類別號\t類別名稱\t排序號\t產品名稱\t價別\t單價\t部門\t菜式別\t代碼");
}

// A failure once the stream has begun: what was sent stays, the failure reply follows.
bool failAfterHeader(StreamWriter& out, const Failure& failure) {
    // Bytes already sent cannot be taken back; flushing delivers what is buffered before the
    // failure is logged.
    out.flush();
    ErrLogBox(kProc, failure);
    return false;
}

}  // namespace

bool MsgDownLoadMenu(RequestContext& ctx, const QString&, QString& result) {
    Failure failure;
    DbConnection* conn = ctx.db.main(&failure);
    std::vector<Category> categories;
    // A null connection leaves `failure` as set by `main()`, so one branch logs both cases.
    if (!conn || !readCategories(*conn, &categories, &failure)) {
        ErrLogBox(kProc, failure);
        return false;
    }
    // With no categories, nothing is streamed and the caller gets the result text instead.
    if (categories.empty()) {
        result = QStringLiteral("未設定產品類別檔");
        return false;
    }

    const QString filter = itemFilter(ctx.state().loadKPType.get());
    // In debug mode each line is also copied to TZRTCP.LOG in the program folder.
    const bool debugCopy = ctx.state().debugLogging();
    const QString debugLog = ctx.config->programFolder + QStringLiteral("/TZRTCP.LOG");
    const QString& delim = ctx.config->fieldDelim;

    // From here on, every failure goes through failAfterHeader, because the header is already
    // buffered.
    StreamWriter out(ctx);
    out.append(replyHeader(ctx, QStringLiteral("DLMenu")));
    out.append(titleLine());
    out.append(delim);

    qint64 count = 0;
    QString line;
    for (const Category& category : categories) {
        auto items = conn->query(QStringLiteral("Select ItemNo , ItemName , price1 , kptype , itemtype , itemcode From MenuItem ") +
                                     filter + QStringLiteral(" And TypeNo = ") + category.typeNoSql +
                                     QStringLiteral(" Order by ITemNo "),
                                 &failure);
        if (!items) return failAfterHeader(out, failure);
        while (items->next()) {
            line.clear();
            line.append(category.typeNo).append(kTab).append(category.typeName).append(kTab);
            line.append(streamValueText(*items, 0)).append(kTab).append(streamValueText(*items, 1)).append(kTab);
            line.append(category.price1Cap).append(kTab);
            // A null price is written as "0" rather than as an empty field.
            line.append(items->isNull(2) ? QStringLiteral("0") : streamValueText(*items, 2)).append(kTab);
            line.append(streamValueText(*items, 3)).append(kTab).append(streamValueText(*items, 4)).append(kTab);
            line.append(streamValueText(*items, 5));
            if (debugCopy) WriteLog(line, debugLog);
            out.append(line);
            out.append(delim);
            ++count;
            // When pieceDone reports false, the stream stops with the client-gone failure.
            if (!out.pieceDone()) return failAfterHeader(out, Failure{-1, clientGoneText()});
        }
        if (items->failure().isSet()) return failAfterHeader(out, items->failure());
    }
    // The count covers item lines across all categories: 3 items and 4 items give "RECORD_7".
    const QString end = QStringLiteral("RECORD_") + QString::number(count);
    if (debugCopy) WriteLog(end, debugLog);
    out.append(end);
    out.append(ctx.config->msgTerminator);
    // A failed final flush is only logged; the handler still returns true.
    if (!out.flush()) ErrLog(kProc, Failure{-1, clientGoneText()});
    return true;
}

}  // namespace tcpsrv
