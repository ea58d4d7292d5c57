#include "db/pg_connection.h"

#include <libpq-fe.h>
#include <QDateTime>
#include <QTimeZone>
#include <charconv>
#include <cmath>
#include <deque>
#include <vector>
#include "db/connection_string.h"
#include "db/db_failure.h"
#include "db/value_text.h"

namespace tcpsrv {

namespace {

// Type OIDs of the built-in types (pg_type.dat).
enum : Oid {
    kBool = 16, kBytea = 17, kChar = 18, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25,
    kOid = 26, kJson = 114, kFloat4 = 700, kFloat8 = 701, kMoney = 790, kBpchar = 1042, kVarchar = 1043,
    kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestamptz = 1184, kTimetz = 1266, kNumeric = 1700,
    kUuid = 2950, kJsonb = 3802,
};

ColumnClass classOf(Oid type) {
    switch (type) {
    case kDate: case kTime: case kTimestamp: case kTimestamptz: case kTimetz:
        return ColumnClass::Date;
    case kChar: case kVarchar: case kText: case kBpchar: case kName:
        return ColumnClass::Text;
    default:
        return ColumnClass::Number;
    }
}

QString typeName(Oid type) {
    switch (type) {
    case kBool: return QStringLiteral("bool");
    case kBytea: return QStringLiteral("bytea");
    case kChar: return QStringLiteral("char");
    case kName: return QStringLiteral("name");
    case kInt8: return QStringLiteral("int8");
    case kInt2: return QStringLiteral("int2");
    case kInt4: return QStringLiteral("int4");
    case kText: return QStringLiteral("text");
    case kOid: return QStringLiteral("oid");
    case kJson: return QStringLiteral("json");
    case kFloat4: return QStringLiteral("float4");
    case kFloat8: return QStringLiteral("float8");
    case kMoney: return QStringLiteral("money");
    case kBpchar: return QStringLiteral("bpchar");
    case kVarchar: return QStringLiteral("varchar");
    case kDate: return QStringLiteral("date");
    case kTime: return QStringLiteral("time");
    case kTimestamp: return QStringLiteral("timestamp");
    case kTimestamptz: return QStringLiteral("timestamptz");
    case kTimetz: return QStringLiteral("timetz");
    case kNumeric: return QStringLiteral("numeric");
    case kUuid: return QStringLiteral("uuid");
    case kJsonb: return QStringLiteral("jsonb");
    default: return QStringLiteral("oid %1").arg(type);
    }
}

// The server's text form of a date, time or time stamp ("2005-03-01 12:30:00.5+08").
QVariant parseDateValue(const QString& text, Oid type) {
    QDate date(1899, 12, 30);  // the zero date of a bare time of day
    QString rest = text;
    if (type != kTime && type != kTimetz) {
        date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        rest = text.mid(11);
    }
    QTime time(0, 0);
    QString zone;
    if (!rest.isEmpty()) {
        time = QTime::fromString(rest.left(8), QStringLiteral("HH:mm:ss"));
        qsizetype z = 8;
        while (z < rest.size() && rest[z] != u'+' && rest[z] != u'-') ++z;
        zone = rest.mid(z);
    }
    if (!date.isValid() || !time.isValid()) return QVariant(text);  // infinity, BC dates
    if (zone.isEmpty()) return QVariant(QDateTime(date, time));
    const QStringList parts = zone.mid(1).split(u':');
    int seconds = parts.value(0).toInt() * 3600 + parts.value(1).toInt() * 60 + parts.value(2).toInt();
    if (zone.startsWith(u'-')) seconds = -seconds;
    return QVariant(QDateTime(date, time, QTimeZone(seconds)).toLocalTime());
}

QVariant convert(const char* raw, int length, Oid type) {
    switch (type) {
    case kInt2: case kInt4: case kInt8: case kOid:
        return QVariant(QByteArray::fromRawData(raw, length).toLongLong());
    case kFloat4: case kFloat8: case kNumeric:
        return QVariant(QByteArray::fromRawData(raw, length).toDouble());
    case kBool:
        return QVariant(raw[0] == 't');
    case kBytea: {
        size_t size = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(raw), &size);
        QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return QVariant(out);
    }
    default: {
        const QString text = QString::fromUtf8(raw, length);
        return classOf(type) == ColumnClass::Date ? parseDateValue(text, type) : QVariant(text);
    }
    }
}

int digitsAt(const char* text, int at, int count) {
    int n = 0;
    for (int i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

// "HH:MM:SS" at `at`, followed by nothing or by a fraction (which the stream drops, as
// parseDateValue does); false for anything else (a time zone, "24:00:00").
bool readPlainTime(const char* raw, int length, int at, DateTimeParts* parts) {
    if (length < at + 8 || raw[at + 2] != ':' || raw[at + 5] != ':') return false;
    parts->hour = digitsAt(raw, at, 2);
    parts->minute = digitsAt(raw, at + 3, 2);
    parts->second = digitsAt(raw, at + 6, 2);
    if (length > at + 8) {
        if (raw[at + 8] != '.' || length == at + 9) return false;
        for (int i = at + 9; i < length; ++i)
            if (raw[i] < '0' || raw[i] > '9') return false;
    }
    return QTime::isValid(parts->hour, parts->minute, parts->second);
}

// The server's text of a date, time or time stamp without time zone in the stream's parts;
// false for the forms parseDateValue handles (zones, infinity, BC, years past 9999).
bool readPlainDate(const char* raw, int length, Oid type, DateTimeParts* parts) {
    *parts = DateTimeParts{1899, 12, 30};  // the zero date of a bare time of day
    if (type == kTime) return readPlainTime(raw, length, 0, parts);
    if (type != kDate && type != kTimestamp) return false;
    if (length < 10 || raw[4] != '-' || raw[7] != '-') return false;
    parts->year = digitsAt(raw, 0, 4);
    parts->month = digitsAt(raw, 5, 2);
    parts->day = digitsAt(raw, 8, 2);
    if (!QDate::isValid(parts->year, parts->month, parts->day)) return false;
    if (type == kDate) return length == 10;
    return length > 10 && raw[10] == ' ' && readPlainTime(raw, length, 11, parts);
}

template <typename Number>
bool readNumber(const char* raw, int length, Number* value) {
    const auto r = std::from_chars(raw, raw + length, *value);
    return r.ec == std::errc() && r.ptr == raw + length;
}

QString resultError(const PGresult* r) { return QString::fromUtf8(PQresultErrorMessage(r)).trimmed(); }

// A large result is read through this cursor, kBatchRows rows per fetch.
constexpr int kBatchRows = 2000;
const QByteArray kFetch = "FETCH " + QByteArray::number(kBatchRows) + " FROM tcpsrv_rows";

}  // namespace

class PgResult final : public DbResult {
public:
    struct ThroughCursor {};

    PgResult(PgConnection* owner, PGresult* first, bool streaming) : owner_(owner), streaming_(streaming) {
        const int n = PQnfields(first);
        for (int i = 0; i < n; ++i) columns_.push_back({QString::fromUtf8(PQfname(first, i)), PQftype(first, i)});
        if (PQresultStatus(first) == PGRES_SINGLE_TUPLE) {
            pending_.push_back(first);
        } else {
            PQclear(first);
        }
        if (streaming_) owner_->active_ = this;
    }

    // The first batch of the cursor's rows has been read; the cursor's transaction is open.
    PgResult(PgConnection* owner, PGresult* firstBatch, ThroughCursor) : owner_(owner), streaming_(false) {
        const int n = PQnfields(firstBatch);
        for (int i = 0; i < n; ++i)
            columns_.push_back({QString::fromUtf8(PQfname(firstBatch, i)), PQftype(firstBatch, i)});
        cursorOpen_ = true;
        owner_->active_ = this;
        afterBatch(firstBatch);
        pending_.push_back(firstBatch);
    }

    ~PgResult() override {
        PQclear(current_);
        for (PGresult* r : pending_) PQclear(r);
        if (streaming_) abandon();
        if (cursorOpen_) endCursor("ROLLBACK");
    }

    int columnCount() const override { return int(columns_.size()); }
    QString columnName(int column) const override { return columns_.at(column).name; }
    ColumnClass columnClass(int column) const override { return classOf(columns_.at(column).type); }
    QString columnTypeName(int column) const override { return typeName(columns_.at(column).type); }

    bool next() override {
        if (current_ && ++row_ < PQntuples(current_)) return true;
        PQclear(current_);
        current_ = nullptr;
        row_ = 0;
        for (;;) {
            PGresult* r = nullptr;
            if (!pending_.empty()) {
                r = pending_.front();
                pending_.pop_front();
            } else if (streaming_) {
                r = readRow();
            } else if (cursorOpen_) {
                r = readBatch();
            }
            if (!r) return false;
            if (PQntuples(r) > 0) {
                current_ = r;
                return true;
            }
            PQclear(r);
        }
    }

    bool isNull(int column) const override { return !current_ || PQgetisnull(current_, row_, column); }

    QVariant value(int column) const override {
        if (isNull(column)) return QVariant();
        return convert(PQgetvalue(current_, row_, column), PQgetlength(current_, row_, column), columns_.at(column).type);
    }

    void appendStreamText(int column, QString& out) const override { appendValue(column, out); }
    void appendStreamBytes(int column, QByteArray& out) const override { appendValue(column, out); }

    Failure failure() const override { return failure_; }

    // Moves every row still on the wire into memory and frees the connection.
    void buffer() {
        while (streaming_ || cursorOpen_)
            if (PGresult* rows = streaming_ ? readRow() : readBatch()) pending_.push_back(rows);
    }

private:
    struct Column {
        QString name;
        Oid type;
    };

    // Writes straight from libpq's buffers: the text (QString) or Big5 (QByteArray) form.
    template <typename Out>
    void appendValue(int column, Out& out) const {
        if (isNull(column)) return;
        const char* raw = PQgetvalue(current_, row_, column);
        const int length = PQgetlength(current_, row_, column);
        const Oid type = columns_[column].type;
        switch (type) {
        case kInt2: case kInt4: case kInt8: case kOid: {
            qint64 number = 0;
            if (!readNumber(raw, length, &number)) break;
            appendNumberText(out, number);
            return;
        }
        case kFloat4: case kFloat8: case kNumeric: {
            if (appendDecimalAsDouble(out, QByteArrayView(raw, length))) return;
            double number = 0;
            if (!readNumber(raw, length, &number) || !std::isfinite(number)) break;
            appendNumberText(out, number);
            return;
        }
        case kBool: case kBytea:
            break;
        default:
            if (classOf(type) == ColumnClass::Date) {
                DateTimeParts parts;
                if (!readPlainDate(raw, length, type, &parts)) break;
                appendStreamDate(out, parts);
                return;
            }
            appendUtf8(out, QByteArrayView(raw, length));
            return;
        }
        appendByBase(column, out);
    }

    void appendByBase(int column, QString& out) const { DbResult::appendStreamText(column, out); }
    void appendByBase(int column, QByteArray& out) const { DbResult::appendStreamBytes(column, out); }

    // The next single-row result, or nullptr at the end of the rows (or on failure).
    PGresult* readRow() {
        PGconn* conn = owner_->conn_;
        PGresult* r = PQgetResult(conn);
        if (r && PQresultStatus(r) == PGRES_SINGLE_TUPLE) return r;
        if (r && PQresultStatus(r) != PGRES_TUPLES_OK) failure_ = dbFailure(resultError(r));
        PQclear(r);
        finish();
        return nullptr;
    }

    // Reads the remaining results of the statement text, so the connection is free again.
    void finish() {
        while (PGresult* r = PQgetResult(owner_->conn_)) PQclear(r);
        streaming_ = false;
        if (owner_->active_ == this) owner_->active_ = nullptr;
    }

    // The reader gave up before the end: stop the server sending and discard what arrives.
    // Most such results are lookups with nothing left but the end of the rows, so a few rows
    // are read first: a cancel costs a round trip on a new connection. Inside a transaction a
    // cancel would abort the transaction, so the rows are drained.
    void abandon() {
        constexpr int kDrainBeforeCancel = 64;
        for (int i = 0; i < kDrainBeforeCancel && streaming_; ++i) PQclear(readRow());
        if (!streaming_) return;
        PGconn* conn = owner_->conn_;
        if (!owner_->inTransaction_) {
            if (PGcancel* cancel = PQgetCancel(conn)) {
                char error[256];
                PQcancel(cancel, error, sizeof error);
                PQfreeCancel(cancel);
            }
        }
        finish();
    }

    // The fetch sent after the last batch, or nullptr at the end (or on failure).
    PGresult* readBatch() {
        Failure failure;
        PGresult* rows = nullptr;
        owner_->readToSync(&failure, &rows);
        if (!failure.isSet() && !rows) failure = owner_->lastError();
        if (failure.isSet()) {
            failure_ = failure;
            PQclear(rows);
            endCursor("ROLLBACK");
            return nullptr;
        }
        afterBatch(rows);
        return rows;
    }

    // Two fetches are always on their way while the batches are full, so the server never
    // waits for the next one while this batch is sent; a shorter batch was the last.
    void afterBatch(const PGresult* batch) {
        if (PQntuples(batch) < kBatchRows) {
            endCursor("COMMIT");
        } else if (!owner_->sendInPipeline(kFetch) || !owner_->syncPipeline()) {
            failure_ = owner_->lastError();
            endCursor("ROLLBACK");
        }
    }

    // Ends the cursor's read-only transaction; its outcome is read before the connection's
    // next statement.
    void endCursor(const char* sql) {
        cursorOpen_ = false;
        if (owner_->sendInPipeline(sql)) owner_->syncPipeline();
        owner_->cursorTransaction_ = false;
        if (owner_->active_ == this) owner_->active_ = nullptr;
    }

    PgConnection* owner_;
    std::vector<Column> columns_;
    std::deque<PGresult*> pending_;
    PGresult* current_ = nullptr;
    int row_ = 0;  // in current_
    bool streaming_;
    bool cursorOpen_ = false;
    Failure failure_;
};

std::unique_ptr<PgConnection> PgConnection::open(const QString& connectionString, Failure* failure) {
    const ConnectionString cs(connectionString);
    const QByteArray host = cs.value({"Data Source", "Server", "Host"}).toUtf8();
    const QByteArray port = cs.value("Port").toUtf8();
    const QByteArray dbname = cs.value({"Initial Catalog", "Database"}).toUtf8();
    const QByteArray user = cs.value({"User ID", "UID", "User"}).toUtf8();
    const QByteArray password = cs.value({"Password", "PWD"}).toUtf8();
    std::vector<const char*> keys, values;
    auto add = [&](const char* key, const QByteArray& value) {
        if (value.isEmpty()) return;
        keys.push_back(key);
        values.push_back(value.constData());
    };
    add("host", host);
    add("port", port);
    add("dbname", dbname);
    add("user", user);
    add("password", password);
    const QByteArray timeout("10"), encoding("UTF8"), application("tcpsrv");
    add("connect_timeout", timeout);
    add("client_encoding", encoding);
    add("application_name", application);
    keys.push_back(nullptr);
    values.push_back(nullptr);

    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        setFailure(failure, dbFailure(conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed()
                                           : QStringLiteral("out of memory")));
        PQfinish(conn);
        return nullptr;
    }
    return std::unique_ptr<PgConnection>(
        new PgConnection(conn, connectionString, cs.provider(), QString::fromUtf8(host)));
}

PgConnection::PgConnection(PGconn* conn, QString connectionString, QString provider, QString host)
    : conn_(conn), connectionString_(std::move(connectionString)), provider_(std::move(provider)),
      host_(std::move(host)) {}

PgConnection::~PgConnection() {
    if (active_) active_->buffer();  // a result outliving its connection keeps its rows
    PQfinish(conn_);
}

Failure PgConnection::lastError() const { return dbFailure(QString::fromUtf8(PQerrorMessage(conn_)).trimmed()); }

void PgConnection::releaseActiveResult() {
    if (active_) active_->buffer();
    settlePipeline();
}

bool PgConnection::sendInPipeline(const QByteArray& sql) {
    return PQsendQueryParams(conn_, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
}

bool PgConnection::syncPipeline() {
    if (PQpipelineSync(conn_) != 1) return false;
    ++syncsOwed_;
    return true;
}

void PgConnection::readToSync(Failure* failure, PGresult** rows) {
    int nullsInARow = 0;
    while (syncsOwed_ > 0) {
        PGresult* r = PQgetResult(conn_);
        if (!r) {
            // One null ends each statement's results; two mean nothing more is coming (a
            // broken connection).
            if (++nullsInARow < 2 && PQstatus(conn_) != CONNECTION_BAD) continue;
            if (failure && !failure->isSet()) *failure = lastError();
            syncsOwed_ = 0;
            return;
        }
        nullsInARow = 0;
        switch (PQresultStatus(r)) {
        case PGRES_PIPELINE_SYNC:
            PQclear(r);
            --syncsOwed_;
            return;
        case PGRES_TUPLES_OK:
            if (rows && !*rows) {
                *rows = r;
                continue;
            }
            break;
        case PGRES_COMMAND_OK:
        case PGRES_PIPELINE_ABORTED:  // after a failure reported before
            break;
        default:
            if (failure && !failure->isSet()) *failure = dbFailure(resultError(r));
        }
        PQclear(r);
    }
}

void PgConnection::settlePipeline() {
    while (syncsOwed_ > 0) readToSync(nullptr, nullptr);
    if (PQpipelineStatus(conn_) != PQ_PIPELINE_OFF) PQexitPipelineMode(conn_);
}

std::unique_ptr<DbResult> PgConnection::query(const QString& sql, Failure* failure) {
    releaseActiveResult();
    if (!PQsendQuery(conn_, sql.toUtf8().constData())) {
        setFailure(failure, lastError());
        return nullptr;
    }
    PQsetSingleRowMode(conn_);
    PGresult* first = PQgetResult(conn_);
    const ExecStatusType status = first ? PQresultStatus(first) : PGRES_FATAL_ERROR;
    if (status == PGRES_SINGLE_TUPLE) return std::make_unique<PgResult>(this, first, true);

    const Failure f = status == PGRES_TUPLES_OK   ? Failure{}
                      : status == PGRES_COMMAND_OK ? noResultSetFailure()
                      : first                     ? dbFailure(resultError(first))
                                                  : lastError();
    // Whatever the outcome, read the statement text to its end so the connection is free.
    std::unique_ptr<DbResult> empty;
    if (status == PGRES_TUPLES_OK) {
        empty = std::make_unique<PgResult>(this, first, false);
        first = nullptr;
    }
    PQclear(first);
    while (PGresult* r = PQgetResult(conn_)) PQclear(r);
    if (f.isSet()) setFailure(failure, f);
    return empty;
}

// Outside a transaction the rows come through a cursor in a read-only transaction, a batch
// at a time with the next batches asked for in advance: far fewer and larger results than
// single-row mode. The first batch comes with the cursor in one round trip. A statement the
// cursor refuses (not a single SELECT, a write, FOR UPDATE) has changed nothing and runs
// as it is.
std::unique_ptr<DbResult> PgConnection::queryLarge(const QString& sql, Failure* failure) {
    releaseActiveResult();
    if (inTransaction() || !PQenterPipelineMode(conn_)) return query(sql, failure);
    cursorTransaction_ = true;
    const bool sent = sendInPipeline("BEGIN READ ONLY") &&
                      sendInPipeline("DECLARE tcpsrv_rows NO SCROLL CURSOR FOR " + sql.toUtf8()) &&
                      sendInPipeline(kFetch) && syncPipeline() && sendInPipeline(kFetch) && syncPipeline();
    Failure refused;
    PGresult* first = nullptr;
    if (sent) readToSync(&refused, &first);
    if (sent && !refused.isSet() && first) return std::make_unique<PgResult>(this, first, PgResult::ThroughCursor{});

    PQclear(first);
    if (sendInPipeline("ROLLBACK")) syncPipeline();
    cursorTransaction_ = false;
    settlePipeline();
    return query(sql, failure);
}

bool PgConnection::execute(const QString& sql, qint64* rowsAffected, Failure* failure) {
    releaseActiveResult();
    PGresult* r = PQexec(conn_, sql.toUtf8().constData());
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        setFailure(failure, r ? dbFailure(resultError(r)) : lastError());
        PQclear(r);
        return false;
    }
    if (rowsAffected) {
        const char* tuples = PQcmdTuples(r);
        *rowsAffected = *tuples ? QByteArray(tuples).toLongLong() : -1;
    }
    PQclear(r);
    return true;
}

bool PgConnection::command(const char* sql, Failure* failure) {
    return execute(QString::fromLatin1(sql), nullptr, failure);
}

bool PgConnection::begin(Failure* failure) {
    if (!command("BEGIN", failure)) return false;
    inTransaction_ = true;
    return true;
}

bool PgConnection::commit(Failure* failure) {
    inTransaction_ = false;
    return command("COMMIT", failure);
}

bool PgConnection::rollback(Failure* failure) {
    inTransaction_ = false;
    return command("ROLLBACK", failure);
}

bool PgConnection::lastIdentity(qint64* id, Failure* failure) {
    releaseActiveResult();
    PGresult* r = PQexec(conn_, "SELECT lastval()");
    const bool ok = r && PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
    if (ok && id) *id = QByteArray(PQgetvalue(r, 0, 0)).toLongLong();
    if (!ok) setFailure(failure, r ? dbFailure(resultError(r)) : lastError());
    PQclear(r);
    return ok;
}

bool PgConnection::isBroken() const { return PQstatus(conn_) == CONNECTION_BAD; }

bool PgConnection::inTransaction() const {
    if (cursorTransaction_ || syncsOwed_ > 0) return inTransaction_;  // the cursor's own
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    return inTransaction_ || status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

bool PgConnection::transactionFailed() const {
    return !cursorTransaction_ && syncsOwed_ == 0 && PQtransactionStatus(conn_) == PQTRANS_INERROR;
}

}  // namespace tcpsrv
