#pragma once
#include <QIODevice>
#include <QString>

namespace tcpsrv {

class DbConnection;

// Loads the sections of an export file into a database. Each section is one transaction:
// its table is emptied and refilled from the section's rows, or left as it was when any of
// its lines fails. Table and column names are checked against the catalogue and every value
// must be one literal, so nothing of the file is pasted into SQL unchecked.
class DataImport {
public:
    DataImport(DbConnection& conn, QIODevice& file) : conn_(conn), file_(file) {}

    // False at the first failing line, with `reason` naming the line and what is wrong;
    // the sections before it stay loaded.
    bool run(QString* reason);
    // Sections loaded so far.
    int sectionsLoaded() const { return sections_; }

private:
    DbConnection& conn_;
    QIODevice& file_;
    int sections_ = 0;
};

}  // namespace tcpsrv
