/*
 * Loads an export file into the database section by section. Each section is a "TABLECSV <table>"
 * line, a comma-separated column line, and row lines up to the next section line or the end.
 * DataFileLines supplies logical lines, and ImportCatalog turns the names into quoted identifiers.
 * Each section runs in its own TransactionGuard: it begins, deletes every row of the table,
 * inserts each row, then commits. `run` keeps a one-line lookahead, because the row loop reads the
 * next section's header before it stops.
 */
#include "handlers/masterdata/data_import.h"

#include "core/logs.h"
#include "db/connection.h"
#include "db/transaction_guard.h"
#include "handlers/masterdata/data_file_lines.h"
#include "handlers/masterdata/import_target.h"
#include "handlers/masterdata/row_literals.h"

namespace tcpsrv {

namespace {

const QString kSectionMark = QStringLiteral("TABLECSV");

// The match is case-sensitive, and any line starting with the mark ends the current section's
// rows.
bool isSectionLine(const QString& line) { return line.startsWith(kSectionMark); }

// The statement of one row line, or false with `reason`.
bool insertStatement(const ImportTarget& target, const QString& line, QString* sql, QString* reason) {
    QStringList fields;
    if (!splitRowLine(line, &fields)) {
        *reason = QStringLiteral("a quoted value is not closed");
        return false;
    }
    // A row must give exactly one value per listed column.
    if (fields.size() != target.columns.size()) {
        *reason = QStringLiteral("%1 values for %2 columns").arg(fields.size()).arg(target.columns.size());
        return false;
    }
    QStringList values;
    for (const QString& field : fields) {
        QString literal;
        // A field that is not a single literal fails the whole row with the reason from
        // rowFieldLiteral.
        if (!rowFieldLiteral(field, &literal, reason)) return false;
        values << literal;
    }
    *sql = QStringLiteral("INSERT INTO ") + target.table + QStringLiteral(" ( ") + target.columns.join(u',') +
           QStringLiteral(" ) ") + QStringLiteral(" Values ( ") + values.join(u',') + QStringLiteral(" ) ");
    return true;
}

}  // namespace

bool DataImport::run(QString* reason) {
    DataFileLines lines(file_);
    ImportCatalog catalog(conn_);
    QString line, error;
    // `pending` is true while `line` holds a line read but not yet handled. It turns false at the
    // end of the file or on a read error; `error` tells which.
    bool pending = lines.next(&line, &error);  // a line read but not yet handled
    const auto failAt = [&](const QString& why) {
        *reason = QStringLiteral("line %1: %2").arg(lines.lineNumber()).arg(why);
        return false;
    };

    while (pending) {
        if (line.isEmpty()) {  // blank lines carry nothing
            pending = lines.next(&line, &error);
            continue;
        }
        if (!isSectionLine(line)) return failAt(QStringLiteral("a row line outside a section"));

        // Skips the eight-letter mark and one separator character, so "TABLECSV MenuItem" gives
        // "MenuItem".
        const QString table = line.mid(9).trimmed();
        ImportTarget target;
        QString why;
        Failure failure;
        // A database failure's description is preferred over the name-check reason.
        if (!catalog.resolveTable(table, &target, &why, &failure)) return failAt(failure.isSet() ? failure.description : why);
        QString columnLine;
        // An empty column line is treated the same as reaching the end of the file. Sections
        // loaded before it stay loaded, and the run still succeeds.
        if (!lines.next(&columnLine, &error) || columnLine.isEmpty()) {
            if (!error.isEmpty()) return failAt(error);
            // A section without a column line ends the file; its table stays as it is.
            WriteLog(QStringLiteral("UPDDAT: section %1 has no column line; the rest of the file is ignored").arg(table));
            return true;
        }
        if (!catalog.resolveColumns(columnLine.split(u','), &target, &why, &failure))
            return failAt(failure.isSet() ? failure.description : why);

        // Returning before the commit leaves this section's delete and inserts to the guard.
        TransactionGuard transaction(conn_);
        if (!transaction.begin(&failure) ||
            !conn_.execute(QStringLiteral("Delete from ") + target.table, nullptr, &failure))
            return failAt(failure.description);
        // The line after the column line is the section's first row, whatever it holds.
        if (!lines.next(&line, &error))
            return failAt(error.isEmpty() ? QStringLiteral("the file ends after the column line of ") + table : error);
        qint64 rows = 0;
        do {
            // Inside a do-while, `continue` jumps to the loop condition. A blank line is therefore
            // read past without being counted.
            if (line.isEmpty()) continue;
            ++rows;
            QString sql;
            if (!insertStatement(target, line, &sql, &why)) return failAt(why);
            if (!conn_.execute(sql, nullptr, &failure)) return failAt(failure.description);
        } while ((pending = lines.next(&line, &error)) && !isSectionLine(line));
        if (!error.isEmpty()) return failAt(error);
        // A section holding only blank lines fails instead of leaving its table emptied.
        if (rows == 0) return failAt(QStringLiteral("the section of ") + table + QStringLiteral(" has no rows"));
        if (!transaction.commit(&failure)) return failAt(failure.description);
        ++sections_;
    }
    // This catches a read error hit while skipping blank lines between sections.
    if (!error.isEmpty()) return failAt(error);
    return true;
}

}  // namespace tcpsrv
