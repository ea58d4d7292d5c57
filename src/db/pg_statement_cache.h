#pragma once
#include <QByteArray>
#include <cstddef>
#include <utility>
#include <vector>

namespace tcpsrv {

// The names of the statements one PostgreSQL connection has prepared, by the text and
// parameter types they were prepared for. The order path sends the same few texts again and
// again; a prepared one skips the server's parse and plan. The statements live on the server:
// the names of those forgotten here are handed over to be deallocated.
class PgStatementCache {
public:
    explicit PgStatementCache(std::size_t capacity = 48) : capacity_(capacity) {}

    // The name `key`'s statement was prepared under, now the most recently used; empty when
    // there is none.
    QByteArray find(const QByteArray& key);
    // A name no statement of the connection has had yet ("tcpsrv_s<N>"), with room made
    // for it: the least recently used statement is forgotten when the cache is full.
    QByteArray newName();
    // Keeps `name` as the statement the server prepared for `key` (which has none yet), the
    // most recently used.
    void keep(const QByteArray& key, QByteArray name);
    // Forgets `key`'s statement; `serverHoldsIt` false when the server has lost it already.
    void remove(const QByteArray& key, bool serverHoldsIt);
    // The names of forgotten statements that the server may still hold; the list is emptied.
    std::vector<QByteArray> takeForgotten() { return std::exchange(forgotten_, {}); }

private:
    struct Entry {
        QByteArray key, name;
    };
    std::size_t capacity_;
    std::vector<Entry> entries_;  // the most recently used last
    std::vector<QByteArray> forgotten_;
    unsigned named_ = 0;
};

}  // namespace tcpsrv
