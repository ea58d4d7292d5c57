#include "handlers/masterdata/menu_export.h"

#include <QSaveFile>
#include <vector>
#include "core/text_codec.h"
#include "db/connection.h"
#include "handlers/masterdata/export_value.h"
#include "handlers/masterdata/menu_sections.h"

namespace tcpsrv {

namespace {

// Writes lines to the export file as Big5 with CR LF.
class ExportFile {
public:
    explicit ExportFile(const QString& path) : file_(path) {}
    bool open(Failure* failure) {
        if (file_.open(QIODevice::WriteOnly)) return true;
        *failure = Failure{-1, file_.fileName() + QStringLiteral(": ") + file_.errorString()};
        return false;
    }
    bool writeLine(const QString& line, Failure* failure) {
        QByteArray bytes = encodeBig5(line);
        bytes.append("\r\n", 2);
        if (file_.write(bytes) == bytes.size()) return true;
        *failure = Failure{-1, file_.fileName() + QStringLiteral(": ") + file_.errorString()};
        return false;
    }
    bool commit(Failure* failure) {
        if (file_.commit()) return true;
        *failure = Failure{-1, file_.fileName() + QStringLiteral(": ") + file_.errorString()};
        return false;
    }
    void discard() { file_.cancelWriting(); }

private:
    QSaveFile file_;
};

// The header line: the names the database reports, spelled as the section's statement
// writes them where they match apart from letter case (a database that folds unquoted names
// to lower case then writes the same header as one that keeps them).
QString headerLine(const DbResult& rows, const QStringList& statementNames) {
    QStringList names;
    for (int c = 0; c < rows.columnCount(); ++c) {
        const QString reported = rows.columnName(c);
        const QString written = statementNames.value(c);
        names << (written.compare(reported, Qt::CaseInsensitive) == 0 ? written : reported);
    }
    return names.join(u',');
}

enum class SectionOutcome { Written, Empty, Failed };

SectionOutcome writeSection(const MenuSection& section, DbConnection& conn, ExportFile& file, Failure* failure) {
    std::unique_ptr<DbResult> rows = conn.query(section.sql, failure);
    if (!rows) return SectionOutcome::Failed;
    if (!rows->next()) {
        if (!rows->failure().isSet()) return SectionOutcome::Empty;
        *failure = rows->failure();
        return SectionOutcome::Failed;
    }
    if (!file.writeLine(section.name, failure) ||
        !file.writeLine(headerLine(*rows, selectListNames(section.sql)), failure))
        return SectionOutcome::Failed;

    std::vector<ExportKind> kinds;
    for (int c = 0; c < rows->columnCount(); ++c) kinds.push_back(exportKindOf(*rows, c));
    QString line;
    do {
        line.clear();
        for (int c = 0; c < int(kinds.size()); ++c) {
            if (c > 0) line.append(u',');
            appendExportValue(*rows, c, kinds[c], line);
        }
        if (!file.writeLine(line, failure)) return SectionOutcome::Failed;
    } while (rows->next());
    if (rows->failure().isSet()) {
        *failure = rows->failure();
        return SectionOutcome::Failed;
    }
    return SectionOutcome::Written;
}

}  // namespace

bool GenDDMenu(const QString& filePath, DbConnection& conn, const QString& mode, Failure* failure) {
    const bool full = mode.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0;
    ExportFile file(filePath);
    if (!file.open(failure)) return false;
    bool first = true;
    bool anyWritten = false;
    for (const MenuSection& section : menuSections()) {
        if (section.fullOnly && !full) continue;
        const SectionOutcome outcome = writeSection(section, conn, file, failure);
        if (outcome == SectionOutcome::Failed ||
            (outcome == SectionOutcome::Empty && full && first)) {  // a full export needs its areas
            if (outcome == SectionOutcome::Empty)
                *failure = Failure{-1, QStringLiteral("TBLAREA has no rows: no full export without areas")};
            file.discard();
            return false;
        }
        anyWritten = anyWritten || outcome == SectionOutcome::Written;
        first = false;
    }
    // Nothing to export leaves no file, as a file made only by its sections would.
    if (!anyWritten) {
        file.discard();
        return true;
    }
    return file.commit(failure);
}

}  // namespace tcpsrv
