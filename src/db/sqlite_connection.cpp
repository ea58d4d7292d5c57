#include "db/sqlite_connection.h"

#include <sqlite3.h>
#include <QDateTime>
#include <QFileInfo>
#include <QStringEncoder>
#include <algorithm>
#include <chrono>
#include <map>
#include <utility>
#include <vector>
#include "core/date_format.h"
#include "db/db_failure.h"
#include "db/sql_rewrite.h"
#include "db/value_text.h"

namespace tcpsrv {

namespace {

constexpr int kBusyTimeoutMs = 10000;

QString columnText(sqlite3_stmt* stmt, int column) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt, column));
}

QString argText(sqlite3_value* value) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QString::fromUtf8(bytes, sqlite3_value_bytes(value));
}

void resultText(sqlite3_context* ctx, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

// left(text, n) and right(text, n), counted in characters.
void sqlLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    const qsizetype n = std::max<sqlite3_int64>(0, sqlite3_value_int64(argv[1]));
    resultText(ctx, argText(argv[0]).left(n));
}

void sqlRight(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    const qsizetype n = std::max<sqlite3_int64>(0, sqlite3_value_int64(argv[1]));
    resultText(ctx, argText(argv[0]).right(n));
}

void sqlLen(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, argText(argv[0]).size());
}

// now() and getDate(): local time in the stored date form, so dates compare as text.
void sqlNow(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
}

void registerFunctions(sqlite3* db) {
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "left", 2, pure, nullptr, sqlLeft, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "right", 2, pure, nullptr, sqlRight, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "len", 1, pure, nullptr, sqlLen, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "now", 0, SQLITE_UTF8, nullptr, sqlNow, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "getDate", 0, SQLITE_UTF8, nullptr, sqlNow, nullptr, nullptr, nullptr);
}

ColumnClass classOfDeclaredType(const QString& declared) {
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME"))) return ColumnClass::Date;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CLOB")))
        return ColumnClass::Text;
    return ColumnClass::Number;
}

// The text of the current row's column is a date as the database stores dates:
// "YYYY/MM/DD hh:mm:ss", the form of date literals and of now().
bool isStoredDate(sqlite3_stmt* stmt, int column) {
    static constexpr char kShape[] = "0000/00/00 00:00:00";
    constexpr int kLength = sizeof kShape - 1;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text || sqlite3_column_bytes(stmt, column) != kLength) return false;
    for (int i = 0; i < kLength; ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == '0' ? !digit : text[i] != kShape[i]) return false;
    }
    DateTimeParts parts;
    return parseDateTimeParts(QByteArrayView(text, kLength), &parts);
}

// The writer turn shared by every connection of this process to `file`.
std::shared_ptr<std::timed_mutex> writersOf(const QString& file) {
    static std::mutex registryLock;
    static std::map<QString, std::weak_ptr<std::timed_mutex>> registry;
    const QString key = QFileInfo(file).canonicalFilePath().isEmpty() ? file : QFileInfo(file).canonicalFilePath();
    std::lock_guard lock(registryLock);
    std::shared_ptr<std::timed_mutex> writers = registry[key].lock();
    if (!writers) {
        writers = std::make_shared<std::timed_mutex>();
        registry[key] = writers;
    }
    return writers;
}

// Gives a statement of `sql` back to its connection's cache, or finalizes it once the
// connection has gone.
void releaseStatement(const std::weak_ptr<SqliteStatementCache>& cache, const QByteArray& sql, sqlite3_stmt* stmt,
                      std::shared_ptr<const SqliteColumns> columns = nullptr) {
    if (const auto statements = cache.lock())
        statements->give(sql, stmt, std::move(columns));
    else
        sqlite3_finalize(stmt);
}

int timesReprepared(sqlite3_stmt* stmt) { return sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0); }

// The columns of a statement that has been stepped once (`hasRow`: to a row); `cacheable`
// tells whether they hold for its later results too.
std::shared_ptr<SqliteColumns> readColumns(sqlite3_stmt* stmt, bool hasRow, bool* cacheable) {
    auto columns = std::make_shared<SqliteColumns>();
    columns->reprepared = timesReprepared(stmt);
    *cacheable = true;
    const int n = sqlite3_column_count(stmt);
    columns->list.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        SqliteColumns::Column c;
        c.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        const char* declared = sqlite3_column_decltype(stmt, i);
        if (declared) {
            c.typeName = QString::fromUtf8(declared);
            c.cls = classOfDeclaredType(c.typeName);
        } else {
            // An expression: the first row's storage class decides, for the whole result.
            // Text in the stored date form (max(OrderDate), for example) is a date.
            *cacheable = false;
            const int storage = hasRow ? sqlite3_column_type(stmt, i) : SQLITE_NULL;
            c.cls = storage == SQLITE_TEXT ? ColumnClass::Text : ColumnClass::Number;
            c.typeName = storage == SQLITE_TEXT ? QStringLiteral("TEXT")
                         : storage == SQLITE_FLOAT ? QStringLiteral("REAL")
                         : storage == SQLITE_BLOB  ? QStringLiteral("BLOB")
                                                   : QStringLiteral("INTEGER");
            if (storage == SQLITE_TEXT && isStoredDate(stmt, i)) {
                c.cls = ColumnClass::Date;
                c.typeName = QStringLiteral("DATETIME");
            }
        }
        columns->list.push_back(std::move(c));
    }
    return columns;
}

class SqliteResult final : public DbResult {
public:
    // `stmt`, prepared from `sql`, has been stepped once; `hasRow` tells whether that step
    // produced a row. The statement goes back to `cache` with the result, with its columns
    // when they hold for its next results; `known` are the columns kept with it, if any.
    SqliteResult(sqlite3_stmt* stmt, bool hasRow, std::weak_ptr<SqliteStatementCache> cache, QByteArray sql,
                 std::shared_ptr<const SqliteColumns> known)
        : stmt_(stmt), cache_(std::move(cache)), sql_(std::move(sql)), pending_(hasRow), done_(!hasRow) {
        if (known && known->reprepared == timesReprepared(stmt_)) {
            columns_ = std::move(known);
            keepColumns_ = true;
        } else {
            columns_ = readColumns(stmt_, hasRow, &keepColumns_);
        }
    }
    ~SqliteResult() override { releaseStatement(cache_, sql_, stmt_, keepColumns_ ? std::move(columns_) : nullptr); }

    int columnCount() const override { return int(columns_->list.size()); }
    QString columnName(int column) const override { return columns_->list.at(column).name; }
    ColumnClass columnClass(int column) const override { return columns_->list.at(column).cls; }
    QString columnTypeName(int column) const override { return columns_->list.at(column).typeName; }

    bool next() override {
        onRow_ = false;
        if (pending_) {
            pending_ = false;
            onRow_ = true;
            return true;
        }
        if (done_) return false;
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            onRow_ = true;
            return true;
        }
        done_ = true;
        if (rc != SQLITE_DONE)
            failure_ = dbFailure(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt_))));
        return false;
    }

    bool isNull(int column) const override {
        return !onRow_ || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
    }

    using DbResult::text;
    QString text(int column) const override {
        if (onRow_ && sqlite3_column_type(stmt_, column) == SQLITE_TEXT && columns_->list.at(column).cls != ColumnClass::Date)
            return columnText(stmt_, column);
        return DbResult::text(column);
    }

    QVariant value(int column) const override {
        if (!onRow_) return QVariant();
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_NULL:
            return QVariant();
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(stmt_, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt_, column));
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
            return QVariant(QByteArray(bytes, sqlite3_column_bytes(stmt_, column)));
        }
        default: {
            const QString text = columnText(stmt_, column);
            if (columns_->list.at(column).cls == ColumnClass::Date) {
                const QDateTime when = parseDateTime(text);
                if (when.isValid()) return QVariant(when);
            }
            return QVariant(text);
        }
        }
    }

    void appendStreamText(int column, QString& out) const override { appendValue(column, out); }
    void appendStreamBytes(int column, QByteArray& out) const override { appendValue(column, out); }

    Failure failure() const override { return failure_; }

private:
    // Writes straight from SQLite's own buffers: the text (QString) or Big5 (QByteArray) form.
    template <typename Out>
    void appendValue(int column, Out& out) const {
        if (!onRow_) return;
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_NULL:
            return;
        case SQLITE_INTEGER:
            appendNumberText(out, qint64(sqlite3_column_int64(stmt_, column)));
            return;
        case SQLITE_FLOAT:
            appendNumberText(out, sqlite3_column_double(stmt_, column));
            return;
        case SQLITE_TEXT: {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
            const QByteArrayView text(bytes, sqlite3_column_bytes(stmt_, column));
            if (columns_->list[column].cls == ColumnClass::Date) {
                if (appendStoredDateText(out, text)) return;  // the usual form, written as it is
                DateTimeParts date;
                if (parseDateTimeParts(text, &date)) {
                    appendStreamDate(out, date);
                    return;
                }
            }
            appendUtf8(out, text);
            return;
        }
        default:
            appendByBase(column, out);
        }
    }

    void appendByBase(int column, QString& out) const { DbResult::appendStreamText(column, out); }
    void appendByBase(int column, QByteArray& out) const { DbResult::appendStreamBytes(column, out); }

    sqlite3_stmt* stmt_;
    std::weak_ptr<SqliteStatementCache> cache_;
    QByteArray sql_;
    std::shared_ptr<const SqliteColumns> columns_;
    bool keepColumns_ = false;
    bool pending_;
    bool done_;
    bool onRow_ = false;
    Failure failure_;
};

// Binds a statement's values as SQLite reads their literals: a quoted text as text, a whole
// number as an integer (a real when it does not fit), any other number as a real, NULL as null.
// The texts' UTF-8 goes into `texts` when given, which must then outlast the statement's run
// (SQLite reads them from there); else SQLite keeps copies.
bool bindValues(sqlite3_stmt* stmt, const std::vector<SqlValue>& values, QByteArray* texts, Failure* failure) {
    if (sqlite3_bind_parameter_count(stmt) != int(values.size())) {
        setFailure(failure, dbFailure(QStringLiteral("The statement does not have a mark for each of its %1 values.")
                                          .arg(values.size())));
        return false;
    }
    if (texts) {
        // One buffer that never grows while the values are bound: the pointers stay good.
        qsizetype size = 0;
        for (const SqlValue& value : values)
            if (value.type == SqlValue::Type::Text) size += value.text.size() * 3;
        texts->clear();
        texts->reserve(size);
    }
    QStringEncoder utf8(QStringEncoder::Utf8);
    int at = 0;
    for (const SqlValue& value : values) {
        ++at;
        int rc = SQLITE_OK;
        switch (value.type) {
        case SqlValue::Type::Text:
            if (texts) {
                const qsizetype from = texts->size();
                char* const start = texts->data();
                char* const end = utf8.appendToBuffer(start + from, value.text);
                texts->resize(end - start);
                rc = sqlite3_bind_text(stmt, at, start + from, int(end - start - from), SQLITE_STATIC);
            } else {
                const QByteArray text = value.text.toUtf8();
                rc = sqlite3_bind_text(stmt, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
            break;
        case SqlValue::Type::Integer: rc = sqlite3_bind_int64(stmt, at, value.integer); break;
        case SqlValue::Type::Number: rc = sqlite3_bind_double(stmt, at, value.text.toDouble()); break;
        case SqlValue::Type::Null:
        case SqlValue::Type::Sql: rc = sqlite3_bind_null(stmt, at); break;
        }
        if (rc != SQLITE_OK) {
            setFailure(failure, dbFailure(QString::fromUtf8(sqlite3_errstr(rc))));
            return false;
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<SqliteConnection> SqliteConnection::open(const QString& file, const QString& connectionString,
                                                         const QString& providerName, Failure* failure) {
    if (file.isEmpty()) {
        setFailure(failure, dbFailure(QStringLiteral("The SQLite connection string names no Data Source file.")));
        return nullptr;
    }
    sqlite3* db = nullptr;
    // One thread at a time uses a connection, so SQLite need not lock it on every call.
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString reason = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        setFailure(failure, dbFailure(reason + QStringLiteral(": ") + file));
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    // Several worker threads use the file at once, each with its own connection.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // Every commit waits for the disk, whatever this SQLite's default for WAL is; only a
    // deferred transaction (beginDeferredSync) leaves it out.
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    registerFunctions(db);
    return std::unique_ptr<SqliteConnection>(new SqliteConnection(db, file, connectionString, providerName));
}

SqliteConnection::SqliteConnection(sqlite3* db, QString file, QString connectionString, QString provider)
    : db_(db), file_(std::move(file)), connectionString_(std::move(connectionString)), provider_(std::move(provider)),
      writers_(writersOf(file_)), writerTurn_(*writers_, std::defer_lock),
      deferred_(deferredCommitFile(QString::fromUtf8(sqlite3_filename_wal(sqlite3_db_filename(db, "main"))))) {}

SqliteConnection::~SqliteConnection() {
    // Not left to the log's checkpoint at close, which other connections may still hold off.
    if (madeDeferredCommits_) deferred_->sync(nullptr);
    statements_.reset();
    sqlite3_close_v2(db_);  // an open transaction ends (rolled back) with the connection
    endWriterTurn();
}

bool SqliteConnection::takeWriterTurn() {
    if (writerTurn_.owns_lock()) return true;
    // Bounded like the busy time-out: a thread that already writes through another
    // connection to the same file must not wait for itself for ever.
    return writerTurn_.try_lock_for(std::chrono::milliseconds(kBusyTimeoutMs));
}

void SqliteConnection::endWriterTurn() {
    if (writerTurn_.owns_lock()) writerTurn_.unlock();
}

Failure SqliteConnection::lastError() const { return dbFailure(QString::fromUtf8(sqlite3_errmsg(db_))); }

bool SqliteConnection::prepareFirst(const QString& sql, const QByteArray& key, QByteArray* text, const char** tail,
                                    Prepared* prepared, Failure* failure) {
    *prepared = Prepared{};
    if (sqlite3_stmt* kept = statements_->take(key, &prepared->columns)) {
        prepared->stmt = kept;
        prepared->keeper = statements_;
        *text = key;
        *tail = text->constData() + text->size();
        return true;
    }
    // Quoting only adds characters: a text of the same length is the text as sent.
    const QString rewritten = quoteLeftRightCalls(sql);
    *text = rewritten.size() == sql.size() ? key : rewritten.toUtf8();
    if (!prepareNext(*text, text->constData(), tail, prepared, failure)) return false;
    const char* end = text->constData() + text->size();
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';'; };
    if (prepared->stmt && std::all_of(*tail, end, blank)) prepared->keeper = statements_;
    return true;
}

bool SqliteConnection::prepareNext(const QByteArray& text, const char* from, const char** tail, Prepared* prepared,
                                   Failure* failure) {
    *prepared = Prepared{};
    const char* end = text.constData() + text.size();
    if (sqlite3_prepare_v2(db_, from, int(end - from), &prepared->stmt, tail) == SQLITE_OK) return true;
    setFailure(failure, lastError());
    return false;
}

std::unique_ptr<DbResult> SqliteConnection::query(const QString& sql, Failure* failure) {
    return queryText(sql, nullptr, failure);
}

std::unique_ptr<DbResult> SqliteConnection::queryBound(const BoundSql& sql, Failure* failure) {
    return queryText(sql.text(), &sql.values(), failure);
}

std::unique_ptr<DbResult> SqliteConnection::queryText(const QString& sql, const std::vector<SqlValue>* values, Failure* failure) {
    // Only the first statement of the text runs; it is kept for the text only when it is the
    // whole text (execute() runs every statement of it).
    const QByteArray key = sql.toUtf8();
    QByteArray text;
    const char* tail = nullptr;
    Prepared prepared;
    if (!prepareFirst(sql, key, &text, &tail, &prepared, failure)) return nullptr;
    sqlite3_stmt* stmt = prepared.stmt;
    if (!stmt) {
        setFailure(failure, noResultSetFailure());
        return nullptr;
    }
    if (values && !bindValues(stmt, *values, nullptr, failure)) {
        releaseStatement(prepared.keeper, key, stmt, std::move(prepared.columns));
        return nullptr;
    }
    if (sqlite3_column_count(stmt) == 0) {
        // A statement without a result set still runs to its end before the query reports that
        // it has no rows, so an UPDATE sent as a query still changes the table.
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
        const Failure f = rc == SQLITE_DONE ? noResultSetFailure() : lastError();
        releaseStatement(prepared.keeper, key, stmt, std::move(prepared.columns));
        setFailure(failure, f);
        return nullptr;
    }
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        setFailure(failure, lastError());
        releaseStatement(prepared.keeper, key, stmt, std::move(prepared.columns));
        return nullptr;
    }
    return std::make_unique<SqliteResult>(stmt, rc == SQLITE_ROW, prepared.keeper, key, std::move(prepared.columns));
}

bool SqliteConnection::execute(const QString& sql, qint64* rowsAffected, Failure* failure) {
    // A statement outside a transaction commits on its own: it takes the writer turn for
    // its time (a transaction's statements run inside the turn begin() took).
    if (!inTransaction()) takeWriterTurn();
    const bool ok = run(sql, nullptr, rowsAffected, failure);
    if (!inTransaction()) endWriterTurn();
    return ok;
}

bool SqliteConnection::executeBound(const BoundSql& sql, qint64* rowsAffected, Failure* failure) {
    if (!inTransaction()) takeWriterTurn();
    const bool ok = run(sql.text(), &sql.values(), rowsAffected, failure);
    if (!inTransaction()) endWriterTurn();
    return ok;
}

bool SqliteConnection::run(const QString& sql, const std::vector<SqlValue>* values, qint64* rowsAffected, Failure* failure) {
    const QByteArray key = sql.toUtf8();
    QByteArray text;
    const char* tail = nullptr;
    const sqlite3_int64 before = sqlite3_total_changes64(db_);
    QByteArray texts;  // the bound texts, read by SQLite until the statement is given back
    bool changedData = false;
    for (bool first = true;; first = false) {
        Prepared prepared;
        if (first ? !prepareFirst(sql, key, &text, &tail, &prepared, failure)
                  : !prepareNext(text, tail, &tail, &prepared, failure))
            return false;
        sqlite3_stmt* stmt = prepared.stmt;
        if (!stmt) break;  // only blanks or comments left
        // The values belong to the first statement: a mark in a later one has none left.
        static const std::vector<SqlValue> kNoValues;
        if (values && !bindValues(stmt, *std::exchange(values, &kNoValues), &texts, failure)) {
            releaseStatement(prepared.keeper, key, stmt, std::move(prepared.columns));
            return false;
        }
        changedData = changedData || !sqlite3_stmt_readonly(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
        const Failure stepFailure = rc == SQLITE_DONE ? Failure() : lastError();
        releaseStatement(prepared.keeper, key, stmt, std::move(prepared.columns));
        if (stepFailure.isSet()) {
            setFailure(failure, stepFailure);
            return false;
        }
        if (tail >= text.constData() + text.size()) break;
    }
    if (rowsAffected) *rowsAffected = changedData ? qint64(sqlite3_total_changes64(db_) - before) : -1;
    return true;
}

bool SqliteConnection::begin(Failure* failure) {
    // IMMEDIATE takes the write lock at once, so two writers wait for each other instead of
    // failing when the first of them upgrades from reading to writing.
    takeWriterTurn();
    if (run(QStringLiteral("BEGIN IMMEDIATE"), nullptr, nullptr, failure)) return true;
    if (!inTransaction()) endWriterTurn();
    return false;
}

bool SqliteConnection::beginDeferredSync(Failure* failure) {
    // The safety level cannot change inside a transaction: it is set for this one before it.
    if (!run(QStringLiteral("PRAGMA synchronous=NORMAL"), nullptr, nullptr, failure)) return false;
    deferredSync_ = true;
    if (begin(failure)) return true;
    endDeferredSync();
    return false;
}

bool SqliteConnection::commit(Failure* failure) {
    const bool ok = run(QStringLiteral("COMMIT"), nullptr, nullptr, failure);
    if (ok && deferredSync_) {
        deferred_->committed();
        madeDeferredCommits_ = true;
    }
    if (!inTransaction()) {
        endDeferredSync();
        endWriterTurn();
    }
    return ok;
}

void SqliteConnection::endDeferredSync() {
    if (!std::exchange(deferredSync_, false)) return;
    Failure ignored;
    run(QStringLiteral("PRAGMA synchronous=FULL"), nullptr, nullptr, &ignored);
}

bool SqliteConnection::rollback(Failure* failure) {
    const bool ok = !inTransaction() || run(QStringLiteral("ROLLBACK"), nullptr, nullptr, failure);
    if (!inTransaction()) {
        endDeferredSync();
        endWriterTurn();
    }
    return ok;
}

bool SqliteConnection::lastIdentity(qint64* id, Failure*) {
    if (id) *id = sqlite3_last_insert_rowid(db_);
    return true;
}

bool SqliteConnection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

bool SqliteConnection::runScript(const QString& script, Failure* failure) {
    char* error = nullptr;
    if (sqlite3_exec(db_, quoteLeftRightCalls(script).toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    setFailure(failure, dbFailure(QString::fromUtf8(error ? error : "script failed")));
    sqlite3_free(error);
    return false;
}

}  // namespace tcpsrv
