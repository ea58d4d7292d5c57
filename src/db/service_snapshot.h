#pragma once
#include <QString>
#include <memory>
#include "db/backend_route.h"
#include "db/connection.h"
#include "db/db_kind.h"

namespace tcpsrv {

// What one start of the service decided: the databases, their kind and the business date.
// Replaced in one step on each service start; requests keep the one they started with.
struct ServiceSnapshot {
    const QString mainConnectionString;  // empty: the service has not started
    const QString menuConnectionString;  // empty: no menu database
    const DbKind kind;                   // DBType, DbNowFunc, DbDateQuote, DbIdentitySQL of MainConn
    const QString mainProvider;
    const QString mainDataSource;
    const QString menuProvider;
    const bool menuConnOK = false;       // MenuConnOK
    const QString dbServerName;          // DbServerName
    const QString hostAddress;           // the address slot 0 listens on
    const QString curOpDate;             // CurOpDate "YYYY/MM/DD", or ""
    const QString printOrderNoAmt = QStringLiteral("N");  // parameter PrintOrderNoAmt, upper-cased
    const OdbcDrivers drivers;           // the ODBC drivers the connections are opened with
    const AppLogIdentity appLog;         // who the application-log rows of the connections name
    const unsigned generation = 0;       // a new number for every start; connections reopen
};

}  // namespace tcpsrv
