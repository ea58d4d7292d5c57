/*
 * Routes a statement to a store's own database. splitStoreStatement cuts the body at " USE ";
 * ConnectStoreDB looks up the store's CompNo and the shared connection template and password on
 * the main database, then opens a new connection; QueryFromStoreDB runs the part before " USE " on
 * that connection. Every failure leaves its text in result, and lookup failures are logged under
 * the connect procedure's name. The caller keeps the store connection alive as long as the rows
 * read from it.
 */
#include "handlers/query/store_routing.h"

#include "core/logs.h"
#include "db/quoting.h"

namespace tcpsrv {
namespace {

// The surrounding spaces mean "USE" inside a word, or at the very start of the body, is not
// matched.
const QString kUse = QStringLiteral(" USE ");
const QString kConnectProc = QStringLiteral("fdTZR_ConnetStoreDB");

// Runs a lookup on the main database; a failure is logged under ConnectStoreDB's name.
std::unique_ptr<DbResult> lookup(DbConnection& mainConn, const QString& sql, QString& result) {
    Failure failure;
    // A null result means the statement failed, and failure holds why.
    std::unique_ptr<DbResult> rows = mainConn.query(sql, &failure);
    if (!rows) {
        ErrLog(kConnectProc, failure);
        result = failure.description;
        return nullptr;
    }
    return rows;
}

// Advances to the first row; false when there is none or reading fails (then logged).
bool firstRow(DbResult& rows, QString& result) {
    if (rows.next()) return true;
    // next() returning false with no failure set is just an empty result. result is then left
    // empty, so callers can tell "no row" from a read error.
    if (rows.failure().isSet()) {
        ErrLog(kConnectProc, rows.failure());
        result = rows.failure().description;
    }
    return false;
}

}  // namespace

bool splitStoreStatement(const QString& body, QString* statement, QString* storeCode) {
    // Only the first occurrence counts, matched in any letter case, and neither part is trimmed.
    // "SELECT * FROM T use S01" gives statement "SELECT * FROM T" and store code "S01".
    const qsizetype at = body.indexOf(kUse, 0, Qt::CaseInsensitive);
    if (at < 0) return false;
    if (statement) *statement = body.left(at);
    if (storeCode) *storeCode = body.mid(at + kUse.size());
    return true;
}

QString storeConnectionString(const QString& templateText, const QString& compNo,
                              const QString& dbType, const QString& password) {
    QString text = templateText;
    // Every "[DBNAME]" is replaced, matched case-sensitively.
    text.replace(QStringLiteral("[DBNAME]"), compNo, Qt::CaseSensitive);
    // Adds the separator only when it is missing. "Server=x;Database=[DBNAME]" with compNo "C1",
    // kind PG_SQL and password "pw" gives "Server=x;Database=C1;PWD=pw;".
    if (!text.endsWith(QLatin1Char(';'))) text.append(QLatin1Char(';'));
    text.append(dbType == QLatin1String("PG_SQL") ? QStringLiteral("PWD=") : QStringLiteral("Password="));
    text.append(password);
    text.append(QLatin1Char(';'));
    return text;
}

bool ConnectStoreDB(const RequestContext& ctx, DbConnection& mainConn, const QString& storeCode, QString& result,
                    std::unique_ptr<DbConnection>& storeConn) {
    // Clears both outputs first, so a failure never leaves an earlier connection or message
    // behind.
    result.clear();
    storeConn.reset();

    const QString storeSql = QStringLiteral("Select CompNo From Store ") + QStringLiteral(" Where StoreID = ") +
                             QuotStr(storeCode);
    std::unique_ptr<DbResult> store = lookup(mainConn, storeSql, result);
    if (!store) return false;
    if (!firstRow(*store, result)) {
        // A non-empty result means firstRow already logged a read error. An empty result means the
        // store has no row.
        if (!result.isEmpty()) return false;
        WriteLog(storeSql);
        result = QStringLiteral("該分店未建檔");
        return false;
    }
    // Read before the result is released.
    const QString compNo = store->text(0);
    store.reset();

    const QString systemSql = QStringLiteral("Select adocntstr, dbpwd from id_apsys where apid = 'VQ'  ");
    std::unique_ptr<DbResult> system = lookup(mainConn, systemSql, result);
    if (!system) return false;
    if (!firstRow(*system, result)) {
        if (!result.isEmpty()) return false;
        WriteLog(systemSql);
        result = QStringLiteral("未設定分店系統");
        return false;
    }
    const QString templateText = system->text(QStringLiteral("adocntstr"));
    const QString encodedPassword = system->text(QStringLiteral("dbpwd"));
    system.reset();
    if (templateText.isEmpty()) {
        WriteLog(systemSql);
        result = QStringLiteral("未設定分店連線字串");
        return false;
    }

    // The stored dbpwd is passed through Encrypt with the configured StoreDbKey, and that output
    // is used as the password.
    const QString password = Encrypt(encodedPassword, ctx.config->defaultValue(QStringLiteral("StoreDbKey")));
    const QString connStr = storeConnectionString(templateText, compNo, ctx.service->kind.DBType, password);
    // storeConn is reset on failure, so whatever ConnectADO left in it is dropped.
    if (!ConnectADO(connStr, &storeConn, nullptr, ctx.service->drivers)) {
        storeConn.reset();
        result = QStringLiteral("連接") + storeCode + QStringLiteral("資料庫失敗");
        WriteLog(result);
        return false;
    }
    return true;
}

bool QueryFromStoreDB(const RequestContext& ctx, DbConnection& mainConn, const QString& statement,
                      std::unique_ptr<DbResult>& rows, std::unique_ptr<DbConnection>& storeConn, QString& result) {
    // rows is cleared first, so no earlier result survives a failure.
    rows.reset();
    if (!statement.contains(QStringLiteral("From"), Qt::CaseInsensitive)) {
        result = QStringLiteral("不正確的SQL 查詢指令");
        return false;
    }
    QString sql, storeCode;
    splitStoreStatement(statement, &sql, &storeCode);
    // On success storeConn owns the store connection that the query below runs on; the caller must
    // destroy rows before it.
    if (!ConnectStoreDB(ctx, mainConn, storeCode, result, storeConn)) return false;

    Failure failure;
    rows = storeConn->query(sql, &failure);
    if (!rows) {
        result = failure.description;
        ErrLog(QStringLiteral("fmTCPSrv_QueryFromStoreDB"), failure);
        return false;
    }
    return true;
}

}  // namespace tcpsrv
