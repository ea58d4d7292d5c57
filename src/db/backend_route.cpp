/*
 * Turns an OLE DB style connection string into a BackendRoute: the provider name picks SQLite,
 * PostgreSQL or ODBC, and for ODBC the string handed to the driver manager is built here. A
 * provider matches by a case-insensitive prefix, so "SQLOLEDB.1" or "Microsoft.Jet.OLEDB.4.0"
 * still match. A provider that matches nothing, or a translated provider whose INI driver is
 * blank, leaves the route Unsupported with a reason.
 */
#include "db/backend_route.h"

#include <QStringList>
#include "db/connection_string.h"

namespace tcpsrv {

namespace {

// True when `provider` begins with any of the prefixes, ignoring case; an empty list gives false.
bool providerIs(const QString& provider, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes)
        if (provider.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) return true;
    return false;
}

// MSDASQL: every key but Provider goes to the driver manager; "Data Source" names the DSN.
QString passThrough(const ConnectionString& cs) {
    // Keys keep the order of cs.pairs(), and a repeated key is passed on as often as it occurs.
    QStringList items;
    for (const auto& pair : cs.pairs()) {
        if (pair.key.compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0) continue;
        const bool dsn = pair.key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0;
        items << odbcPair(dsn ? QStringLiteral("DSN") : pair.key, pair.value);
    }
    return items.join(u';');
}

// An OLE DB provider's keys in the form of an ODBC driver.
QString translated(const ConnectionString& cs, const QString& driver, const char* sourceKey) {
    // The DRIVER pair always comes first; each later pair is added only when its value is
    // non-empty.
    QStringList items{odbcPair(QStringLiteral("DRIVER"), driver)};
    auto add = [&](const char* key, const QString& value) {
        if (!value.isEmpty()) items << odbcPair(QLatin1String(key), value);
    };
    add(sourceKey, cs.value("Data Source"));
    add("PORT", cs.value("Port"));
    add("DATABASE", cs.value("Initial Catalog"));
    add("UID", cs.value("User ID"));
    // Jet files carry their password under "Jet OLEDB:Database Password", so that key also feeds
    // PWD.
    add("PWD", cs.value({"Password", "Jet OLEDB:Database Password"}));
    return items.join(u';');
}

}  // namespace

BackendRoute routeConnectionString(const QString& connectionString, const OdbcDrivers& drivers) {
    const ConnectionString cs(connectionString);
    const QString provider = cs.provider().trimmed();
    BackendRoute route;
    // A default for every backend; the SQLite branch narrows it to "Data Source" alone.
    route.dataSource = cs.value({"Data Source", "DSN", "SERVER", "DBQ"});

    // `driver` refers to a member of `drivers`, which outlives this local table.
    struct OdbcProvider {
        std::initializer_list<const char*> prefixes;
        const char* iniKey;
        const QString& driver;
        const char* sourceKey;
    };
    const OdbcProvider translatedProviders[] = {
        {{"SQLOLEDB", "SQLNCLI", "MSOLEDBSQL"}, "ODBCDriverSQLServer", drivers.sqlServer, "SERVER"},
        {{"Microsoft.Jet", "Microsoft.ACE"}, "ODBCDriverJet", drivers.jet, "DBQ"},
        {{"MSDAORA", "OraOLEDB"}, "ODBCDriverOracle", drivers.oracle, "SERVER"},
    };

    if (providerIs(provider, {"SQLite"})) {
        route.backend = BackendRoute::Backend::Sqlite;
        route.dataSource = cs.value("Data Source");
    } else if (providerIs(provider, {"PostgreSQL"})) {
        route.backend = BackendRoute::Backend::Postgres;
    } else if (provider.isEmpty() || providerIs(provider, {"MSDASQL"})) {
        route.backend = BackendRoute::Backend::Odbc;
        route.odbcString = passThrough(cs);
    } else {
        for (const OdbcProvider& p : translatedProviders) {
            if (!providerIs(provider, p.prefixes)) continue;
            // For example "Provider=SQLOLEDB;Data Source=db1;Initial Catalog=shop" with the
            // default "FreeTDS" gives DRIVER, SERVER=db1 and DATABASE=shop pairs; a blank or
            // all-space driver stops at the reason below instead.
            const QString driver = p.driver.trimmed();
            if (driver.isEmpty()) {
                route.reason = QStringLiteral("No ODBC driver is set for the provider %1 (INI PARAM %2).")
                                   .arg(provider, QLatin1String(p.iniKey));
                return route;
            }
            route.backend = BackendRoute::Backend::Odbc;
            route.odbcString = translated(cs, driver, p.sourceKey);
            return route;
        }
        // Reached only when no entry of the table matched; the backend stays Unsupported.
        route.reason = QStringLiteral("The provider %1 is not supported.").arg(provider);
    }
    return route;
}

}  // namespace tcpsrv
