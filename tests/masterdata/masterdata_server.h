#pragma once
// A server of one backend whose drive C: of the clients is the folder "c" of its program
// folder, with helpers to read tables and files.
#include <QString>
#include <QStringList>
#include "query/query_server.h"

// The folder C: maps to in a server's program folder.
QString driveC(const QueryServer& srv);
// Maps drive C: of the clients to driveC(srv); call before the server starts.
void mapDriveC(QueryServer& srv);

// Rows of a statement on the server's database, each row's values joined by "|" (null as
// "<null>", dates as "YYYY/MM/DD hh:mm:ss").
QStringList tableRows(QueryServer& srv, const QString& sql);

// A fixture file of tests/masterdata/fixtures.
QByteArray fixtureBytes(const QString& name);

// The text of a file of the server's drive C: in Big5 for writing or reading.
void writeDriveC(const QueryServer& srv, const QString& relative, const QString& text);
QByteArray readDriveC(const QueryServer& srv, const QString& relative);
bool existsOnDriveC(const QueryServer& srv, const QString& relative);

// Parameterised tests on both backends with drive C: mapped.
class MasterDataTest : public QueryTest {
protected:
    void beforeLaunch() override { mapDriveC(srv); }
};
