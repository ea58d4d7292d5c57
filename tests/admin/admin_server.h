#pragma once
// A running tcpsrv on SQLite or PostgreSQL whose client drive C: and the database server's
// share (\\<host>\VQ35) are temporary folders, with a logged-in client.
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include "query/query_server.h"

class AdminTest : public QueryTest {
protected:
    void beforeLaunch() override;

    // The local path of a path on the client's drive C: ("DATA/A.TXT").
    QString local(const QString& pathOnC) const { return drive.path() + QLatin1Char('/') + pathOnC; }
    // The database server's share as the clients name it ("\\127.0.0.1\VQ35"), and its folder.
    QString shareRoot() const;
    QString shareLocal(const QString& path) const { return share.path() + QLatin1Char('/') + path; }
    // Activity and error logs of the server so far.
    QString logs();

    QTemporaryDir drive;
    QTemporaryDir share;
};

// Writes a file (and its folders).
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// "yyyy/MM/dd HH:mm:ss", the form of the file times LSFILE sends.
QString fileTimeText(const QDateTime& time);
