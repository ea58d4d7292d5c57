#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace tcpsrv {

// One section of the master-data export file: its name line, the statement that fills it,
// and whether only the full export writes it.
struct MenuSection {
    QString name;
    QString sql;
    bool fullOnly = false;
};

// The sections in file order: the five of the full export first, then the eight menu ones.
const std::vector<MenuSection>& menuSections();

// The result column names a statement's select list gives, spelled as the statement writes
// them ("0 as SeqCount" gives "SeqCount").
QStringList selectListNames(const QString& sql);

}  // namespace tcpsrv
