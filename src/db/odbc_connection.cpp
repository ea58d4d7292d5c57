/*
 * Implements DbConnection over the ODBC driver manager using the wide-character (UTF-16) calls. An
 * OdbcConnection owns one environment handle and one connection handle, and each query, execute or
 * procedure call allocates a fresh statement handle. query() returns an OdbcResult that fetches
 * rows lazily and registers itself as the connection's active result. Before any new statement,
 * transaction change or destruction, the connection makes that result read its remaining rows into
 * memory and free its statement, so only one statement streams at a time. Errors are gathered from
 * the diagnostic records into a Failure, and an SQLSTATE of class 08 marks the connection broken
 * so DbSession reopens it.
 */
#include "db/odbc_connection.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <QDateTime>
#include <deque>
#include <mutex>
#include <vector>
#include "db/db_failure.h"
#include "db/db_kind.h"
#include "db/value_text.h"

namespace tcpsrv {

// wide() and fromWide() reinterpret QChar data as SQLWCHAR and back, which holds only if both are
// 16 bits.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC wide characters are UTF-16");

namespace {

// Passed to SQL_ATTR_LOGIN_TIMEOUT before connecting.
constexpr SQLULEN kLoginTimeoutSeconds = 10;

// The pointer stays valid while the QString lives unchanged; utf16() ends in a null, which the
// SQL_NTS calls rely on.
const SQLWCHAR* wide(const QString& text) { return reinterpret_cast<const SQLWCHAR*>(text.utf16()); }
QString fromWide(const SQLWCHAR* text, qsizetype length) {
    return QString(reinterpret_cast<const QChar*>(text), length);
}

// Any type that is not a date or text type, binary and bit included, counts as Number.
ColumnClass classOf(SQLSMALLINT type) {
    switch (type) {
    case SQL_TYPE_DATE: case SQL_TYPE_TIME: case SQL_TYPE_TIMESTAMP:
    case SQL_DATE: case SQL_TIME: case SQL_TIMESTAMP:
        return ColumnClass::Date;
    case SQL_CHAR: case SQL_VARCHAR: case SQL_LONGVARCHAR:
    case SQL_WCHAR: case SQL_WVARCHAR: case SQL_WLONGVARCHAR:
        return ColumnClass::Text;
    default:
        return ColumnClass::Number;
    }
}

bool isInteger(SQLSMALLINT type) {
    return type == SQL_INTEGER || type == SQL_SMALLINT || type == SQL_TINYINT || type == SQL_BIGINT || type == SQL_BIT;
}
bool isReal(SQLSMALLINT type) {
    return type == SQL_REAL || type == SQL_FLOAT || type == SQL_DOUBLE || type == SQL_NUMERIC || type == SQL_DECIMAL;
}
bool isBinary(SQLSMALLINT type) {
    return type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY;
}

}  // namespace

class OdbcResult final : public DbResult {
public:
    struct Column {
        QString name, typeName;
        SQLSMALLINT type = 0;
    };

    // Registering as active lets the owner buffer this result before it runs its next statement.
    OdbcResult(OdbcConnection* owner, SQLHSTMT stmt, std::vector<Column> columns)
        : owner_(owner), stmt_(stmt), columns_(std::move(columns)) {
        owner_->active_ = this;
    }
    ~OdbcResult() override { close(); }

    int columnCount() const override { return int(columns_.size()); }
    QString columnName(int column) const override { return columns_.at(column).name; }
    ColumnClass columnClass(int column) const override { return classOf(columns_.at(column).type); }
    QString columnTypeName(int column) const override { return columns_.at(column).typeName; }

    // Rows buffered by buffer() are served first; after them, rows are fetched live until the
    // statement closes.
    bool next() override {
        row_.clear();
        if (!buffered_.empty()) {
            row_ = std::move(buffered_.front());
            buffered_.pop_front();
            return true;
        }
        return fetch(&row_);
    }

    // A column past the current row, or any column after the last row, reads as null.
    bool isNull(int column) const override { return column >= int(row_.size()) || row_[column].isNull(); }
    QVariant value(int column) const override { return column < int(row_.size()) ? row_[column] : QVariant(); }

    // Integers, doubles and strings are appended directly; other types fall back to the base class
    // conversion.
    void appendStreamText(int column, QString& out) const override {
        if (isNull(column)) return;
        const QVariant& v = row_[column];
        switch (v.typeId()) {
        case QMetaType::LongLong: appendNumberText(out, qint64(v.toLongLong())); return;
        case QMetaType::Double: appendNumberText(out, v.toDouble()); return;
        // Appends the stored string straight from the variant, without building a converted copy
        // first.
        case QMetaType::QString: out.append(*static_cast<const QString*>(v.constData())); return;
        default: DbResult::appendStreamText(column, out);
        }
    }
    Failure failure() const override { return failure_; }

    // Moves the remaining rows into memory and frees the connection for the next statement.
    void buffer() {
        std::vector<QVariant> row;
        while (fetch(&row)) buffered_.push_back(std::move(row));
    }

private:
    // Returns false once closed, at the end of the rows, or on an error. Both the end and an error
    // free the statement, and an error is kept in failure_.
    bool fetch(std::vector<QVariant>* row) {
        if (!stmt_) return false;
        const SQLRETURN rc = SQLFetch(stmt_);
        if (rc == SQL_NO_DATA) {
            close();
            return false;
        }
        if (!SQL_SUCCEEDED(rc)) {
            failure_ = owner_->diagnose(SQL_HANDLE_STMT, stmt_);
            close();
            return false;
        }
        // A column that fails ends the fetch, and the partly read row is not returned as a row.
        row->clear();
        for (int i = 0; i < columnCount(); ++i) {
            row->push_back(read(SQLUSMALLINT(i + 1), columns_[i].type));
            if (failure_.isSet()) {
                close();
                return false;
            }
        }
        return true;
    }

    QVariant read(SQLUSMALLINT column, SQLSMALLINT type) {
        SQLLEN indicator = 0;
        auto failed = [&](SQLRETURN rc) {
            if (SQL_SUCCEEDED(rc)) return false;
            failure_ = owner_->diagnose(SQL_HANDLE_STMT, stmt_);
            return true;
        };
        // A TIME value becomes a QDateTime with the fixed date 30 December 1899 and the time of
        // day.
        if (type == SQL_TYPE_TIME || type == SQL_TIME) {
            SQL_TIME_STRUCT t{};
            if (failed(SQLGetData(stmt_, column, SQL_C_TYPE_TIME, &t, sizeof t, &indicator)) ||
                indicator == SQL_NULL_DATA)
                return QVariant();
            return QVariant(QDateTime(QDate(1899, 12, 30), QTime(t.hour, t.minute, t.second)));
        }
        if (classOf(type) == ColumnClass::Date) {
            SQL_TIMESTAMP_STRUCT t{};
            if (failed(SQLGetData(stmt_, column, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &indicator)) ||
                indicator == SQL_NULL_DATA)
                return QVariant();
            // Dates and timestamps keep whole seconds; the fraction field is not used.
            return QVariant(QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second)));
        }
        if (isInteger(type)) {
            SQLBIGINT v = 0;
            // BIT is read through the 64-bit integer path, like the other integer types.
            if (failed(SQLGetData(stmt_, column, SQL_C_SBIGINT, &v, sizeof v, &indicator)) || indicator == SQL_NULL_DATA)
                return QVariant();
            return QVariant(qlonglong(v));
        }
        // NUMERIC and DECIMAL are read as double, so digits beyond a double's precision are lost.
        if (isReal(type)) {
            double v = 0;
            if (failed(SQLGetData(stmt_, column, SQL_C_DOUBLE, &v, sizeof v, &indicator)) || indicator == SQL_NULL_DATA)
                return QVariant();
            return QVariant(v);
        }
        // Text and binary values arrive in pieces of any length.
        const bool binary = isBinary(type);
        // Text is asked for as SQL_C_WCHAR, so characters arrive as UTF-16 whatever the column's
        // encoding; binary arrives as raw bytes.
        const SQLSMALLINT target = binary ? SQL_C_BINARY : SQL_C_WCHAR;
        const qsizetype unit = binary ? 1 : qsizetype(sizeof(SQLWCHAR));
        QByteArray bytes;
        char chunk[4096];
        for (;;) {
            // A value longer than the buffer comes in several calls. SQL_SUCCESS_WITH_INFO means
            // more remains, SQL_SUCCESS marks the last piece, and SQL_NO_DATA comes once
            // everything has been read.
            const SQLRETURN rc = SQLGetData(stmt_, column, target, chunk, sizeof chunk, &indicator);
            if (rc == SQL_NO_DATA) break;
            if (failed(rc)) return QVariant();
            if (indicator == SQL_NULL_DATA) return QVariant();
            // A full piece is followed by more; the terminator of a text piece is not data.
            const qsizetype room = binary ? qsizetype(sizeof chunk) : qsizetype(sizeof chunk) - unit;
            // The indicator gives the length still remaining, or SQL_NO_TOTAL when it is unknown.
            // Either way, a long value yields a full piece; for example, 10000 remaining bytes of
            // text give 4094 now.
            const qsizetype got = (indicator == SQL_NO_TOTAL || indicator > room) ? room : qsizetype(indicator);
            bytes.append(chunk, got);
            if (rc == SQL_SUCCESS) break;
        }
        if (binary) return QVariant(bytes);
        // The byte count divided by two gives the number of UTF-16 units.
        return QVariant(fromWide(reinterpret_cast<const SQLWCHAR*>(bytes.constData()), bytes.size() / unit));
    }

    // After this the result no longer touches its connection (which may be gone).
    void close() {
        // Safe to call more than once; later calls find stmt_ and owner_ already cleared.
        if (stmt_) SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
        stmt_ = nullptr;
        // The owner's pointer is cleared only if it still names this result.
        if (owner_ && owner_->active_ == this) owner_->active_ = nullptr;
        owner_ = nullptr;
    }

    OdbcConnection* owner_;
    SQLHSTMT stmt_;
    std::vector<Column> columns_;
    std::vector<QVariant> row_;
    std::deque<std::vector<QVariant>> buffered_;
    Failure failure_;
};

// Allocates an environment set to ODBC 3 and a connection handle, then connects with the given
// ODBC text without prompting. On failure it returns nullptr with the driver's diagnostics.
std::unique_ptr<OdbcConnection> OdbcConnection::open(const QString& odbcString, const QString& connectionString,
                                                     const QString& providerName, const QString& dataSource,
                                                     Failure* failure) {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)) ||
        !SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
        !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        // Only the environment needs freeing here; if the connection handle was not obtained,
        // there is nothing else to release.
        if (env) SQLFreeHandle(SQL_HANDLE_ENV, env);
        setFailure(failure, dbFailure(QStringLiteral("The ODBC driver manager could not be initialised.")));
        return nullptr;
    }
    // The object is built before connecting, so diagnose() can run on it, and its destructor frees
    // the environment if connecting fails.
    std::unique_ptr<OdbcConnection> conn(new OdbcConnection(env, dbc, connectionString, providerName, dataSource));
    // The return of this setting is not checked; connecting goes ahead either way.
    SQLSetConnectAttrW(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), SQL_IS_UINTEGER);
    SQLWCHAR completed[1024];
    SQLSMALLINT completedLength = 0;
    // One connect at a time: the PostgreSQL driver switches the process's locale (setlocale)
    // while it connects, and the workers open their connections at once (a use after free).
    static std::mutex connecting;
    std::unique_lock oneAtATime(connecting);
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, const_cast<SQLWCHAR*>(wide(odbcString)), SQL_NTS, completed,
                                           SQLSMALLINT(std::size(completed)), &completedLength, SQL_DRIVER_NOPROMPT);
    // Released straight after the connect call; diagnostics are read outside the lock.
    oneAtATime.unlock();
    if (!SQL_SUCCEEDED(rc)) {
        setFailure(failure, conn->diagnose(SQL_HANDLE_DBC, dbc));
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        // Cleared so the destructor neither disconnects nor frees the handle again; it still frees
        // the environment.
        conn->dbc_ = nullptr;
        return nullptr;
    }
    return conn;
}

OdbcConnection::OdbcConnection(void* env, void* dbc, QString connectionString, QString provider, QString dataSource)
    : env_(env), dbc_(dbc), connectionString_(std::move(connectionString)), provider_(std::move(provider)),
      dataSource_(std::move(dataSource)) {}

OdbcConnection::~OdbcConnection() {
    // The active result first reads its rows and frees its statement, so it no longer refers to
    // this connection after it is gone.
    if (active_) active_->buffer();
    if (dbc_) {
        // An open transaction is rolled back before disconnecting.
        if (inTransaction_) SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
        SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

// Reads diagnostic records 1, 2, … until SQLGetDiagRecW stops succeeding, and joins their messages
// with spaces into one failure carrying the provider error number.
Failure OdbcConnection::diagnose(short handleType, void* handle) {
    QStringList texts;
    SQLWCHAR state[6];
    SQLWCHAR message[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT i = 1; SQL_SUCCEEDED(SQLGetDiagRecW(handleType, handle, i, state, &native, message,
                                                         SQLSMALLINT(std::size(message)), &length));
         ++i) {
        // The SQLSTATE is the first five characters of state.
        const QString sqlState = fromWide(state, 5);
        if (sqlState.startsWith(QLatin1String("08"))) broken_ = true;  // connection exceptions
        // The reported length can exceed the buffer when a message is cut, so it is capped to the
        // buffer minus its terminator.
        texts << fromWide(message, std::min<qsizetype>(length, std::size(message) - 1)).trimmed();
    }
    // With no diagnostic records, a fixed text is used.
    if (texts.isEmpty()) texts << QStringLiteral("ODBC call failed");
    return dbFailure(texts.join(u' '));
}

void OdbcConnection::releaseActiveResult() {
    if (active_) active_->buffer();
}

void* OdbcConnection::newStatement(Failure* failure) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt))) {
        setFailure(failure, diagnose(SQL_HANDLE_DBC, dbc_));
        return nullptr;
    }
    return stmt;
}

std::unique_ptr<DbResult> OdbcConnection::query(const QString& sql, Failure* failure) {
    releaseActiveResult();
    SQLHSTMT stmt = newStatement(failure);
    if (!stmt) return nullptr;
    const SQLRETURN rc = SQLExecDirectW(stmt, const_cast<SQLWCHAR*>(wide(sql)), SQL_NTS);
    SQLSMALLINT count = 0;
    // A statement that runs but returns no columns, such as an UPDATE, fails with
    // noResultSetFailure (3704); an execution error gets the driver's diagnostics instead.
    if ((!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) || !SQL_SUCCEEDED(SQLNumResultCols(stmt, &count)) || count == 0) {
        setFailure(failure, SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA ? noResultSetFailure()
                                                                  : diagnose(SQL_HANDLE_STMT, stmt));
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return nullptr;
    }
    std::vector<OdbcResult::Column> columns;
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
        SQLWCHAR name[256];
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        // The name length comes in characters and is capped to the buffer below.
        SQLDescribeColW(stmt, i, name, SQLSMALLINT(std::size(name)), &nameLength, &type, &size, &digits, &nullable);
        SQLWCHAR typeName[128];
        SQLSMALLINT typeNameBytes = 0;
        // The type name's length comes in bytes, so it is halved into characters below.
        SQLColAttributeW(stmt, i, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &typeNameBytes, nullptr);
        columns.push_back({fromWide(name, std::min<qsizetype>(nameLength, std::size(name) - 1)),
                           fromWide(typeName, std::min<qsizetype>(typeNameBytes / 2, std::size(typeName) - 1)), type});
    }
    // The statement handle passes to the result, which frees it when the rows run out, on an
    // error, or when the result is destroyed.
    return std::make_unique<OdbcResult>(this, stmt, std::move(columns));
}

bool OdbcConnection::execute(const QString& sql, qint64* rowsAffected, Failure* failure) {
    releaseActiveResult();
    SQLHSTMT stmt = newStatement(failure);
    if (!stmt) return false;
    const SQLRETURN rc = SQLExecDirectW(stmt, const_cast<SQLWCHAR*>(wide(sql)), SQL_NTS);
    // SQL_NO_DATA, as from an UPDATE or DELETE that matched nothing, counts as success with 0
    // rows.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        setFailure(failure, diagnose(SQL_HANDLE_STMT, stmt));
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return false;
    }
    // -1 is reported when the driver cannot give a row count.
    SQLLEN rows = -1;
    if (rc == SQL_NO_DATA)
        rows = 0;
    else if (!SQL_SUCCEEDED(SQLRowCount(stmt, &rows)))
        rows = -1;
    if (rowsAffected) *rowsAffected = rows;
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return true;
}

bool OdbcConnection::begin(Failure* failure) {
    releaseActiveResult();
    // Turning autocommit off is the whole of begin; the transaction starts with the next
    // statement.
    if (!SQL_SUCCEEDED(SQLSetConnectAttrW(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                                          SQL_IS_UINTEGER))) {
        setFailure(failure, diagnose(SQL_HANDLE_DBC, dbc_));
        return false;
    }
    inTransaction_ = true;
    return true;
}

bool OdbcConnection::endTransaction(bool commit, Failure* failure) {
    releaseActiveResult();
    // Autocommit is turned back on, and inTransaction_ cleared, whether or not ending the
    // transaction worked.
    const bool ended = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc_, commit ? SQL_COMMIT : SQL_ROLLBACK));
    if (!ended) setFailure(failure, diagnose(SQL_HANDLE_DBC, dbc_));
    SQLSetConnectAttrW(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
    inTransaction_ = false;
    return ended;
}

bool OdbcConnection::commit(Failure* failure) { return endTransaction(true, failure); }
bool OdbcConnection::rollback(Failure* failure) { return endTransaction(false, failure); }

bool OdbcConnection::lastIdentity(qint64* id, Failure* failure) {
    // The identity query follows this connection's kind; for example, a PostgreSQL connection
    // string gives SELECT lastval() AS NewRNo.
    const QString sql = kindFor(provider_, connectionString_).DbIdentitySQL;
    std::unique_ptr<DbResult> result = query(sql, failure);
    if (!result) return false;
    if (!result->next()) {
        setFailure(failure, result->failure().isSet() ? result->failure()
                                                      : dbFailure(QStringLiteral("The identity query returned no row.")));
        return false;
    }
    // The identity is taken from the first column of the first row.
    if (id) *id = result->value(0).toLongLong();
    return true;
}

bool OdbcConnection::isBroken() const {
    // broken_ stays set once a class 08 diagnostic was seen. Otherwise the driver is asked through
    // SQL_ATTR_CONNECTION_DEAD, and a driver that cannot answer counts as alive.
    if (broken_) return true;
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(SQLGetConnectAttrW(dbc_, SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr)) &&
           dead == SQL_CD_TRUE;
}

bool OdbcConnection::callGetNoNext(const QString& noCode, const QString& noBy, QString* noStr, qint64* noNext,
                                   Failure* failure) {
    releaseActiveResult();
    SQLHSTMT stmt = newStatement(failure);
    if (!stmt) return false;
    QString code = noCode, by = noBy;  // bound buffers must stay put until the call ends
    SQLLEN codeLength = SQL_NTS, byLength = SQL_NTS, strLength = 0, nextLength = 0;
    SQLWCHAR strBuffer[128] = {};
    SQLBIGINT next = 0;
    // The inputs are bound as null-terminated wide strings declared 50 characters long.
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 50, 0,
                     const_cast<SQLWCHAR*>(wide(code)), 0, &codeLength);
    SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 50, 0,
                     const_cast<SQLWCHAR*>(wide(by)), 0, &byLength);
    // The output text buffer is 128 wide characters, and its size is passed in bytes.
    SQLBindParameter(stmt, 3, SQL_PARAM_OUTPUT, SQL_C_WCHAR, SQL_WVARCHAR, 100, 0, strBuffer, sizeof strBuffer,
                     &strLength);
    // The output number is received as a 64-bit integer.
    SQLBindParameter(stmt, 4, SQL_PARAM_OUTPUT, SQL_C_SBIGINT, SQL_INTEGER, 0, 0, &next, 0, &nextLength);
    const QString call = QStringLiteral("{call getNoNext(?,?,?,?)}");
    SQLRETURN rc = SQLExecDirectW(stmt, const_cast<SQLWCHAR*>(wide(call)), SQL_NTS);
    // Output parameters are set once every result of the call has been read.
    while (SQL_SUCCEEDED(rc)) rc = SQLMoreResults(stmt);
    // Success needs the result loop to end with SQL_NO_DATA and a non-null number; any other
    // ending is reported with the statement's diagnostics.
    const bool ok = rc == SQL_NO_DATA && nextLength != SQL_NULL_DATA;
    if (!ok) {
        setFailure(failure, rc == SQL_NO_DATA ? dbFailure(QStringLiteral("getNoNext returned no number."))
                                              : diagnose(SQL_HANDLE_STMT, stmt));
    } else {
        if (noNext) *noNext = next;
        // strLength is in bytes, so it is halved into UTF-16 units.
        if (noStr) *noStr = strLength > 0 ? fromWide(strBuffer, qsizetype(strLength) / 2) : QString();
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return ok;
}

}  // namespace tcpsrv
