#include "db/pg_connection.h"

#include <libpq-fe.h>
#include <QDateTime>
#include <QStringEncoder>
#include <QTimeZone>
#include <charconv>
#include <cstring>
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
        const QByteArray text(raw, length);  // the value's text need not end with a NUL
        size_t size = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text.constData()), &size);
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

// The statement without the blanks and semicolons after its end, so it can stand inside
// "COPY (...)".
QByteArray withoutTrailingEnd(QByteArray sql) {
    qsizetype end = sql.size();
    while (end > 0 && (sql[end - 1] == ';' || QChar::isSpace(uchar(sql[end - 1])))) --end;
    sql.truncate(end);
    return sql;
}

// A large query that gave fewer rows than this is read row by row the next time: the COPY's
// describe costs a round trip, which pays off only over many rows.
constexpr qint64 kFewRows = 500;
// Statements remembered as giving few rows, per connection.
constexpr qsizetype kRememberedStatements = 256;

// One value of a COPY text row: its bytes, or a length of -1 for null.
struct CopyField {
    const char* data = nullptr;
    int length = -1;
};

// Undoes COPY's escapes in [at, end) in place: a backslash before b, f, n, r, t or v stands
// for that control character and before anything else for the character itself. Returns the
// new end, or nullptr when a backslash ends the value.
char* unescapeCopyValue(char* at, char* const end) {
    char* out = at;
    while (at != end) {
        if (*at != '\\') {
            *out++ = *at++;
            continue;
        }
        if (++at == end) return nullptr;
        switch (*at) {
        case 'b': *out++ = '\b'; break;
        case 'f': *out++ = '\f'; break;
        case 'n': *out++ = '\n'; break;
        case 'r': *out++ = '\r'; break;
        case 't': *out++ = '\t'; break;
        case 'v': *out++ = '\v'; break;
        default: *out++ = *at;
        }
        ++at;
    }
    return out;
}

// Splits a COPY text row (values separated by TAB, ended by a newline) into its values in
// place: "\N" alone is null, every other value has its escapes undone. False when the row
// does not hold one value per column.
bool splitCopyRow(char* line, int length, std::vector<CopyField>& fields) {
    if (length > 0 && line[length - 1] == '\n') --length;
    char* const end = line + length;
    char* at = line;
    for (size_t column = 0; column < fields.size(); ++column) {
        if (column > 0) {
            if (at == end || *at != '\t') return false;
            ++at;
        }
        if (end - at >= 2 && at[0] == '\\' && at[1] == 'N' && (end - at == 2 || at[2] == '\t')) {
            fields[column] = CopyField{};
            at += 2;
            continue;
        }
        // A TAB in the data travels as a backslash and "t", so every TAB on the line ends a value.
        char* const tab = static_cast<char*>(std::memchr(at, '\t', size_t(end - at)));
        char* const valueEnd = tab ? tab : end;
        char* const out = std::memchr(at, '\\', size_t(valueEnd - at)) ? unescapeCopyValue(at, valueEnd) : valueEnd;
        if (!out) return false;
        fields[column] = CopyField{at, int(out - at)};
        at = valueEnd;
    }
    return at == end;
}

// The type the server gives a number literal: int4 when the value fits, else int8 when it
// fits, else numeric; a number with a point is numeric.
Oid numberType(const SqlValue& value) {
    if (value.type != SqlValue::Type::Integer) return kNumeric;
    return value.integer == qint32(value.integer) ? kInt4 : kInt8;
}

}  // namespace

// A statement with values apart as the server's extended protocol takes it: each value as
// text, and the text with numbered parameters when it is prepared. A text goes without
// a type, so the server gives it the type its place asks for, as it does a quoted literal;
// NULL is a null without a type; a number keeps the type of its literal.
struct PgBoundCall {
    explicit PgBoundCall(const BoundSql& sql) : sql(sql) {
        const std::vector<SqlValue>& sqlValues = sql.values();
        types.reserve(sqlValues.size());
        values.reserve(sqlValues.size());
        // Every value's UTF-8 text ended by a NUL, one after the other in one buffer.
        qsizetype size = 0;
        for (const SqlValue& value : sqlValues) {
            const bool digitsOnly = value.type == SqlValue::Type::Integer && value.text.isEmpty();
            size += (digitsOnly ? 20 : value.text.size()) * 3 + 1;
        }
        texts.resize(size);  // never again: the values point into it
        char* at = texts.data();
        QStringEncoder utf8(QStringEncoder::Utf8);
        for (const SqlValue& value : sqlValues) {
            const bool text = value.type == SqlValue::Type::Text;
            const bool null = value.type == SqlValue::Type::Null || value.type == SqlValue::Type::Sql;
            types.push_back(text || null ? Oid(0) : numberType(value));
            values.push_back(null ? nullptr : at);
            if (null) continue;
            at = utf8.appendToBuffer(at, text ? value.text : value.literal());
            *at++ = '\0';
        }
        // One statement per text and parameter types: the same text may carry '5' or 5. The
        // text goes into the key as it is (its numbered form is made only to prepare it).
        const QString& text = sql.text();
        key.reserve(text.size() * 2 + 1 + qsizetype(types.size() * sizeof(Oid)));
        key.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        key += '\0';
        key.append(reinterpret_cast<const char*>(types.data()), qsizetype(types.size() * sizeof(Oid)));
    }
    int count() const { return int(values.size()); }
    QByteArray numberedText() const { return sql.numberedMarks(u"$").toUtf8(); }

    const BoundSql& sql;
    QByteArray key;
    std::vector<Oid> types;
    QByteArray texts;
    std::vector<const char*> values;
};

class PgResult final : public DbResult {
public:
    struct ThroughCopy {};

    PgResult(PgConnection* owner, PGresult* first, bool streaming) : owner_(owner), streaming_(streaming) {
        readColumns(first);
        if (PQresultStatus(first) == PGRES_SINGLE_TUPLE) {
            pending_.push_back(first);
        } else {
            PQclear(first);
        }
        if (streaming_) owner_->active_ = this;
    }

    // The statement's COPY has started; `description` names and types its columns.
    PgResult(PgConnection* owner, PGresult* description, ThroughCopy) : owner_(owner), streaming_(false) {
        readColumns(description);
        PQclear(description);
        fields_.resize(columns_.size());
        throughCopy_ = copying_ = true;
        owner_->active_ = this;
    }

    ~PgResult() override {
        PQclear(current_);
        for (PGresult* r : pending_) PQclear(r);
        PQfreemem(line_.text);
        for (const Line& line : lines_) PQfreemem(line.text);
        if (streaming_ || copying_) abandon();
    }

    // Tells the connection, while the rows arrive, whether `sql` gave few rows.
    void countRowsOf(QByteArray sql) { countedSql_ = std::move(sql); }

    int columnCount() const override { return int(columns_.size()); }
    QString columnName(int column) const override { return columns_.at(column).name; }
    ColumnClass columnClass(int column) const override { return classOf(columns_.at(column).type); }
    QString columnTypeName(int column) const override { return typeName(columns_.at(column).type); }

    bool next() override {
        if (throughCopy_) return nextLine();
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
            }
            if (!r) return false;
            if (PQntuples(r) > 0) {
                current_ = r;
                return true;
            }
            PQclear(r);
        }
    }

    bool isNull(int column) const override {
        int length = 0;
        return !raw(column, &length);
    }

    QVariant value(int column) const override {
        int length = 0;
        const char* text = raw(column, &length);
        return text ? convert(text, length, columns_.at(column).type) : QVariant();
    }

    void appendStreamText(int column, QString& out) const override { appendValue(column, out); }
    void appendStreamBytes(int column, QByteArray& out) const override { appendValue(column, out); }

    Failure failure() const override { return failure_; }

    // Moves every row still on the wire into memory and frees the connection.
    void buffer() {
        while (streaming_)
            if (PGresult* row = readRow()) pending_.push_back(row);
        while (copying_)
            if (const Line line = readLine(); line.text) lines_.push_back(line);
    }

private:
    struct Column {
        QString name;
        Oid type;
    };
    struct Line {
        char* text = nullptr;  // libpq's
        int length = 0;
    };

    void readColumns(const PGresult* r) {
        const int n = PQnfields(r);
        for (int i = 0; i < n; ++i) columns_.push_back({QString::fromUtf8(PQfname(r, i)), PQftype(r, i)});
    }

    // The current row's text of a column and its length; nullptr for null.
    const char* raw(int column, int* length) const {
        if (throughCopy_) {
            if (!line_.text) return nullptr;
            *length = fields_[column].length;
            return fields_[column].length < 0 ? nullptr : fields_[column].data;
        }
        if (!current_ || PQgetisnull(current_, row_, column)) return nullptr;
        *length = PQgetlength(current_, row_, column);
        return PQgetvalue(current_, row_, column);
    }

    // Writes straight from the received text: the text (QString) or Big5 (QByteArray) form.
    template <typename Out>
    void appendValue(int column, Out& out) const {
        int length = 0;
        const char* text = raw(column, &length);
        if (!text) return;
        const Oid type = columns_[column].type;
        switch (type) {
        case kInt2: case kInt4: case kInt8: case kOid: {
            qint64 number = 0;
            if (!readNumber(text, length, &number)) break;
            appendNumberText(out, number);
            return;
        }
        case kFloat4: case kFloat8: case kNumeric: {
            if (appendDecimalAsDouble(out, QByteArrayView(text, length))) return;
            double number = 0;
            if (!readNumber(text, length, &number) || !std::isfinite(number)) break;
            appendNumberText(out, number);
            return;
        }
        case kBool: case kBytea:
            break;
        default:
            if (classOf(type) == ColumnClass::Date) {
                DateTimeParts parts;
                if (!readPlainDate(text, length, type, &parts)) break;
                appendStreamDate(out, parts);
                return;
            }
            appendUtf8(out, QByteArrayView(text, length));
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
        if (r && PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
            if (++rowsRead_ == kFewRows && !countedSql_.isEmpty()) owner_->fewRows_.remove(countedSql_);
            return r;
        }
        if (r && PQresultStatus(r) != PGRES_TUPLES_OK) failure_ = dbFailure(resultError(r));
        PQclear(r);
        finish();
        return nullptr;
    }

    // The next row of the COPY, or no line at its end (or on failure).
    Line readLine() {
        char* text = nullptr;
        const int length = PQgetCopyData(owner_->conn_, &text, 0);
        if (length > 0) {
            ++rowsRead_;
            return Line{text, length};
        }
        PQfreemem(text);
        // -1: the COPY is over and its outcome follows; -2: the connection failed.
        if (length == -2) failure_ = owner_->lastError();
        PGresult* outcome = PQgetResult(owner_->conn_);
        if (outcome && PQresultStatus(outcome) != PGRES_COMMAND_OK && !failure_.isSet())
            failure_ = dbFailure(resultError(outcome));
        PQclear(outcome);
        if (rowsRead_ < kFewRows && !failure_.isSet() && !countedSql_.isEmpty()) owner_->rememberFewRows(countedSql_);
        finish();
        return Line{};
    }

    bool nextLine() {
        PQfreemem(line_.text);
        line_ = Line{};
        if (!lines_.empty()) {
            line_ = lines_.front();
            lines_.pop_front();
        } else if (copying_) {
            line_ = readLine();
        }
        if (!line_.text) return false;
        if (splitCopyRow(line_.text, line_.length, fields_)) return true;
        failure_ = dbFailure(QStringLiteral("a row of the result does not match its columns"));
        PQfreemem(line_.text);
        line_ = Line{};
        return false;
    }

    // Reads the remaining results of the statement text, so the connection is free again.
    void finish() {
        while (PGresult* r = PQgetResult(owner_->conn_)) PQclear(r);
        streaming_ = false;
        copying_ = false;
        if (owner_->active_ == this) owner_->active_ = nullptr;
    }

    // The reader gave up before the end: stop the server sending and discard what arrives.
    // Most such results are lookups with nothing left but the end of the rows, so a few rows
    // are read first: a cancel costs a round trip on a new connection. Inside a transaction a
    // cancel would abort the transaction, so the rows are drained.
    void abandon() {
        constexpr int kDrainBeforeCancel = 64;
        for (int i = 0; i < kDrainBeforeCancel && streaming_; ++i) PQclear(readRow());
        for (int i = 0; i < kDrainBeforeCancel && copying_; ++i) PQfreemem(readLine().text);
        if (!streaming_ && !copying_) return;
        PGconn* conn = owner_->conn_;
        if (!owner_->inTransaction_) {
            if (PGcancel* cancel = PQgetCancel(conn)) {
                char error[256];
                PQcancel(cancel, error, sizeof error);
                PQfreeCancel(cancel);
            }
        }
        while (copying_) PQfreemem(readLine().text);
        finish();
    }

    PgConnection* owner_;
    std::vector<Column> columns_;
    std::deque<PGresult*> pending_;
    PGresult* current_ = nullptr;
    int row_ = 0;  // in current_
    bool streaming_;
    // Rows of a COPY: the current line split into fields_ (one per column), lines kept while
    // other work used the connection, and whether more are on the wire.
    bool throughCopy_ = false;
    Line line_;
    std::vector<CopyField> fields_;
    std::deque<Line> lines_;
    bool copying_ = false;
    QByteArray countedSql_;
    qint64 rowsRead_ = 0;  // from the wire so far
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

bool PgConnection::syncPipeline() {
    if (PQpipelineSync(conn_) != 1) return false;
    ++syncsOwed_;
    return true;
}

void PgConnection::readToSync(Failure* failure, PGresult** described) {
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
        case PGRES_COMMAND_OK:
            if (described && !*described && PQnfields(r) > 0) {
                *described = r;
                continue;
            }
            break;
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

std::unique_ptr<DbResult> PgConnection::query(const QString& sql, Failure* failure) { return queryRows(sql, failure); }

void PgConnection::rememberFewRows(const QByteArray& sql) {
    if (fewRows_.size() >= kRememberedStatements) fewRows_.clear();
    fewRows_.insert(sql);
}

std::unique_ptr<PgResult> PgConnection::queryRows(const QString& sql, Failure* failure) {
    releaseActiveResult();
    if (!PQsendQuery(conn_, sql.toUtf8().constData())) {
        setFailure(failure, lastError());
        return nullptr;
    }
    return readRows(failure, nullptr);
}

std::unique_ptr<PgResult> PgConnection::readRows(Failure* failure, QByteArray* sqlState) {
    PQsetSingleRowMode(conn_);
    PGresult* first = PQgetResult(conn_);
    const ExecStatusType status = first ? PQresultStatus(first) : PGRES_FATAL_ERROR;
    if (status == PGRES_SINGLE_TUPLE) return std::make_unique<PgResult>(this, first, true);

    const Failure f = status == PGRES_TUPLES_OK   ? Failure{}
                      : status == PGRES_COMMAND_OK ? noResultSetFailure()
                      : first                     ? dbFailure(resultError(first))
                                                  : lastError();
    if (sqlState && first) *sqlState = PQresultErrorField(first, PG_DIAG_SQLSTATE);
    // Whatever the outcome, read the statement text to its end so the connection is free.
    std::unique_ptr<PgResult> empty;
    if (status == PGRES_TUPLES_OK) {
        empty = std::make_unique<PgResult>(this, first, false);
        first = nullptr;
    }
    PQclear(first);
    while (PGresult* r = PQgetResult(conn_)) PQclear(r);
    if (f.isSet()) setFailure(failure, f);
    return empty;
}

// Outside a transaction the rows come as a COPY of the statement: a text line per row, which
// costs far less to read than result rows, and the server may run the statement in
// parallel. The statement's columns are described first (one round trip that runs nothing).
// A statement without rows, or one that COPY refuses (SELECT INTO, a form COPY does not
// take), has changed nothing and runs as it is. A statement that gave few rows the last time
// is read row by row at once: one round trip, as a small lookup repeated by a terminal wants.
std::unique_ptr<DbResult> PgConnection::queryLarge(const QString& sql, Failure* failure) {
    releaseActiveResult();
    if (inTransaction()) return query(sql, failure);
    const QByteArray text = sql.toUtf8();
    if (fewRows_.contains(text)) {
        std::unique_ptr<PgResult> rows = queryRows(sql, failure);
        if (rows) rows->countRowsOf(text);
        return rows;
    }
    PGresult* description = describe(text);
    if (description) {
        const QByteArray copy = "COPY (" + withoutTrailingEnd(text) + "\n) TO STDOUT";
        if (PQsendQueryParams(conn_, copy.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0)) {
            PGresult* started = PQgetResult(conn_);
            const bool copying = started && PQresultStatus(started) == PGRES_COPY_OUT;
            PQclear(started);
            if (copying) {
                auto rows = std::make_unique<PgResult>(this, description, PgResult::ThroughCopy{});
                rows->countRowsOf(text);
                return rows;
            }
            while (PGresult* r = PQgetResult(conn_)) PQclear(r);
        }
        PQclear(description);
    }
    return query(sql, failure);
}

PGresult* PgConnection::describe(const QByteArray& sql) {
    if (!PQenterPipelineMode(conn_)) return nullptr;
    PGresult* description = nullptr;
    Failure refused;
    if (PQsendPrepare(conn_, "", sql.constData(), 0, nullptr) && PQsendDescribePrepared(conn_, "") && syncPipeline())
        readToSync(&refused, &description);
    settlePipeline();
    if (refused.isSet()) {
        PQclear(description);
        return nullptr;
    }
    return description;
}

bool PgConnection::execute(const QString& sql, qint64* rowsAffected, Failure* failure) {
    releaseActiveResult();
    return finishCommand(PQexec(conn_, sql.toUtf8().constData()), rowsAffected, failure, nullptr);
}

bool PgConnection::finishCommand(PGresult* r, qint64* rowsAffected, Failure* failure, QByteArray* sqlState) {
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        setFailure(failure, r ? dbFailure(resultError(r)) : lastError());
        if (sqlState && r) *sqlState = PQresultErrorField(r, PG_DIAG_SQLSTATE);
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

bool PgConnection::sendCommand(const QByteArray& sql) {
    return PQsendQueryParams(conn_, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
}

std::unique_ptr<DbResult> PgConnection::queryBound(const BoundSql& sql, Failure* failure) {
    if (sql.values().empty()) return query(sql.text(), failure);
    // A prepared query whose table has other columns now fails, and is prepared again, but
    // inside a transaction the failure has aborted it: a query that may read all columns
    // ("SELECT *"; a '*' anywhere in it) runs inlined there.
    if (inTransaction() && sql.text().contains(u'*')) return query(sql.inlined(), failure);
    releaseActiveResult();
    const PgBoundCall call(sql);
    for (bool again = false;; again = true) {
        const QByteArray name = preparedName(call);
        if (name.isEmpty()) return query(sql.inlined(), failure);
        if (!PQsendQueryPrepared(conn_, name.constData(), call.count(), call.values.data(), nullptr, nullptr, 0)) {
            setFailure(failure, lastError());
            return nullptr;
        }
        Failure f;
        QByteArray sqlState;
        std::unique_ptr<PgResult> rows = readRows(&f, &sqlState);
        if (!f.isSet() || again || !forgetStale(call, sqlState)) {
            if (f.isSet()) setFailure(failure, f);
            return rows;
        }
    }
}

bool PgConnection::executeBound(const BoundSql& sql, qint64* rowsAffected, Failure* failure) {
    if (sql.values().empty()) return execute(sql.text(), rowsAffected, failure);
    releaseActiveResult();
    const PgBoundCall call(sql);
    for (bool again = false;; again = true) {
        const QByteArray name = preparedName(call);
        if (name.isEmpty()) return execute(sql.inlined(), rowsAffected, failure);
        Failure f;
        QByteArray sqlState;
        PGresult* r = PQexecPrepared(conn_, name.constData(), call.count(), call.values.data(), nullptr, nullptr, 0);
        if (finishCommand(r, rowsAffected, &f, &sqlState)) return true;
        if (again || !forgetStale(call, sqlState)) {
            setFailure(failure, f);
            return false;
        }
    }
}

QByteArray PgConnection::preparedName(const PgBoundCall& call) {
    QByteArray name = statements_.find(call.key);
    if (!name.isEmpty()) return name;
    // In a failed transaction the inlined statement fails as every statement there does.
    if (transactionFailed()) return QByteArray();
    name = statements_.newName();
    if (!prepare(name, call)) return QByteArray();
    statements_.keep(call.key, name);
    return name;
}

// The statements the cache forgot are deallocated on the way, in the same round trip. Inside
// a transaction it all runs under a savepoint: when the server refuses, the transaction is
// left as it was and the statement, run inlined, fails or succeeds as it always did (several
// statements in one text, a value whose type nothing around it tells).
bool PgConnection::prepare(const QByteArray& name, const PgBoundCall& call) {
    const bool guarded = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
    if (!PQenterPipelineMode(conn_)) return false;
    bool sent = !guarded || sendCommand("SAVEPOINT tcpsrv_prepare");
    for (const QByteArray& forgotten : statements_.takeForgotten())
        sent = sent && sendCommand("DEALLOCATE " + forgotten);
    sent = sent && PQsendPrepare(conn_, name.constData(), call.numberedText().constData(), call.count(), call.types.data());
    if (guarded) sent = sent && sendCommand("RELEASE SAVEPOINT tcpsrv_prepare");
    Failure refused;
    if (syncPipeline()) readToSync(&refused, nullptr);
    settlePipeline();
    const bool prepared = sent && !refused.isSet();
    if (!prepared && guarded && PQtransactionStatus(conn_) == PQTRANS_INERROR)
        command("ROLLBACK TO SAVEPOINT tcpsrv_prepare; RELEASE SAVEPOINT tcpsrv_prepare", nullptr);
    return prepared;
}

bool PgConnection::forgetStale(const PgBoundCall& call, const QByteArray& sqlState) {
    // 0A000: a table the statement reads has other columns now ("cached plan must not change
    // result type"); 26000: the statement is gone (a client's DEALLOCATE ALL).
    const bool changed = sqlState == "0A000", lost = sqlState == "26000";
    if (!changed && !lost) return false;
    statements_.remove(call.key, changed);
    // A failure inside a transaction aborted it: the statement can only fail there now.
    return PQtransactionStatus(conn_) == PQTRANS_IDLE;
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
    if (syncsOwed_ > 0) return inTransaction_;  // the pipeline's own
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    return inTransaction_ || status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

bool PgConnection::transactionFailed() const {
    return syncsOwed_ == 0 && PQtransactionStatus(conn_) == PQTRANS_INERROR;
}

}  // namespace tcpsrv
