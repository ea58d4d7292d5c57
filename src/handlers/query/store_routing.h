#pragma once
#include <QString>
#include <memory>
#include "db/connection.h"
#include "net/request_context.h"

namespace tcpsrv {

class DbConnection;

// A statement with " USE " and a store code after it, split at the first " USE " (any
// letter case). False when there is no " USE ".
bool splitStoreStatement(const QString& body, QString* statement, QString* storeCode);

// The store's connection string: the template with every "[DBNAME]" replaced by the
// store's database name, a closing ";" and the password clause of the database kind
// ("PWD=...;" for PG_SQL, "Password=...;" otherwise).
QString storeConnectionString(const QString& templateText, const QString& compNo,
                              const QString& dbType, const QString& password);

// ConnectStoreDB: looks the store up in Store and ID_APSYS on the main database and opens
// its database. `result` is "" on success, the failure text otherwise.
bool ConnectStoreDB(const RequestContext& ctx, DbConnection& mainConn, const QString& storeCode, QString& result,
                    std::unique_ptr<DbConnection>& storeConn);

// QueryFromStoreDB: runs the part before " USE " on the database of the store named
// after it. On success the caller owns the open result and the store connection (the
// result must be destroyed first).
bool QueryFromStoreDB(const RequestContext& ctx, DbConnection& mainConn, const QString& statement,
                      std::unique_ptr<DbResult>& rows, std::unique_ptr<DbConnection>& storeConn, QString& result);

}  // namespace tcpsrv
