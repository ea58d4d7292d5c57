#pragma once
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <memory>
#include <vector>
#include "db/connection.h"

struct sqlite3_stmt;

namespace tcpsrv {

// The columns a statement's results have, kept with the statement when no column's class
// depends on the rows (an expression's class is its first row's storage class). They hold
// while SQLite has not prepared the statement again for a changed schema.
struct SqliteColumns {
    struct Column {
        QString name, typeName;
        ColumnClass cls = ColumnClass::Number;
    };
    std::vector<Column> list;
    int reprepared = 0;  // the statement's count of schema re-preparations they were read at
};

// The prepared statements of one SQLite connection, kept for reuse by their text. Requests
// send the same texts again and again (parameters, the numbers of the day, the header of a
// batch read by each of its tickets), and preparing is a good part of a short statement's
// cost. A statement is taken out while it runs, so two results of one text never share it.
class SqliteStatementCache {
public:
    explicit SqliteStatementCache(std::size_t capacity = 48) : capacity_(capacity) {}
    ~SqliteStatementCache();
    SqliteStatementCache(const SqliteStatementCache&) = delete;
    SqliteStatementCache& operator=(const SqliteStatementCache&) = delete;

    // A statement prepared from exactly `sql`, taken out of the cache with its columns when
    // known; nullptr when none is kept.
    sqlite3_stmt* take(const QByteArray& sql, std::shared_ptr<const SqliteColumns>* columns);
    // A statement prepared from `sql` whose caller is done with it: reset and kept, or
    // finalized when one of that text is kept already. The least recently given back goes
    // when the cache is full.
    void give(const QByteArray& sql, sqlite3_stmt* stmt, std::shared_ptr<const SqliteColumns> columns);

private:
    struct Entry {
        QByteArray sql;
        sqlite3_stmt* stmt;
        std::shared_ptr<const SqliteColumns> columns;
    };
    std::size_t capacity_;
    std::vector<Entry> entries_;  // the most recently given back last
};

}  // namespace tcpsrv
