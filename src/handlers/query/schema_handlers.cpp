#include "core/logs.h"
#include "core/server_state.h"
#include "handlers/query/chosen_connection.h"
#include "handlers/query/query_handlers.h"
#include "handlers/query/record_stream.h"
#include "handlers/query/schema_catalog.h"

namespace tcpsrv {
namespace {

const QString kFormatError = QStringLiteral("指令格式錯誤");

bool fail(const QString& procedure, const Failure& failure, QString& result) {
    ErrLog(procedure, failure);
    result = failure.description;
    return false;
}

// A listing body too short to hold its table filter.
bool tooShort(RequestContext& ctx, const QString& type, QString& result) {
    result = kFormatError;
    WriteLog(ctx.slotLabel() + QLatin1Char(' ') + type + QLatin1Char(' ') + result);
    return false;
}

// SCHEMA and LSTIDX: the header with its title, one piece per line, the terminator. Once
// the header is out every failure only shortens the listing.
bool sendListing(RequestContext& ctx, const QString& procedure, const QString& filter, bool indexes,
                 QString& result) {
    Failure failure;
    DbConnection* conn = chosenConnection(ctx, &failure);
    if (!conn) {
        ErrLogBox(procedure, failure);
        result.clear();
        return false;
    }
    std::unique_ptr<SchemaCatalog> catalog = schemaCatalogFor(*conn);
    const QString title = indexes ? QStringLiteral("TableName\tIndex No\tIndex Name\tField") : catalog->columnTitle();

    StreamWriter out(ctx);
    out.write(replyHeader(ctx, QStringLiteral("SCHEMA")) + title);
    QString text;
    const ListingLine line = [&](const QStringList& fields) {
        text = ctx.config->fieldDelim;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0) text.append(QLatin1Char('\t'));
            appendStreamSafe(text, fields[i]);
        }
        return out.write(text);
    };
    const bool complete = indexes ? catalog->indexLines(filter, line) : catalog->columnLines(filter, line);
    if (complete) out.write(ctx.config->msgTerminator);
    out.flush();
    return true;
}

}  // namespace

// LTABLE: the user tables of the chosen database, separated by ";".
bool MsgLTable(RequestContext& ctx, const QString&, QString& result) {
    static const QString kProc = QStringLiteral("fmTCPSrv_MsgLTable");
    result.clear();
    Failure failure;
    DbConnection* conn = chosenConnection(ctx, &failure);
    if (!conn) return fail(kProc, failure, result);

    std::vector<CatalogObject> objects;
    if (!schemaCatalogFor(*conn)->objects(&objects, &failure)) return fail(kProc, failure, result);
    if (objects.empty()) {
        result = QStringLiteral("資料庫內沒有TABLE");
        WriteLog(ctx.slotLabel() + QStringLiteral(" LTABLE ") + result);
        return false;
    }
    QString list;
    qint64 count = 0;
    for (const CatalogObject& object : objects) {
        if (!object.isTable) continue;
        if (count++ > 0) list.append(ctx.config->fieldDelim);
        appendStreamSafe(list, object.name);
    }
    ctx.sendSuccess(QStringLiteral("LTable"), formatCount(count), list);
    return true;
}

// LFIELD: the column names of one table, each followed by " ,", the last comma removed.
bool MsgLField(RequestContext& ctx, const QString& body, QString& result) {
    static const QString kProc = QStringLiteral("fmTCPSrv_MsgLField");
    result.clear();
    Failure failure;
    DbConnection* conn = chosenConnection(ctx, &failure);
    if (!conn) return fail(kProc, failure, result);

    const QString table = schemaCatalogFor(*conn)->tableReference(body);
    std::unique_ptr<DbResult> rows =
        conn->query(QStringLiteral("Select * from ") + table + QStringLiteral(" Where 1<>1 "), &failure);
    if (!rows) return fail(kProc, failure, result);

    QString list;
    for (int c = 0; c < rows->columnCount(); ++c) {
        appendStreamSafe(list, rows->columnName(c));
        list.append(QStringLiteral(" ,"));
    }
    list.chop(1);
    rows.reset();
    ctx.sendSuccess(QStringLiteral("LField"), formatCount(0), list);
    return true;
}

// SCHEMA: column definitions of one table (body from character 7 on) or of all tables.
bool MsgLFldSchema(RequestContext& ctx, const QString& body, QString& result) {
    result.clear();
    if (body.size() < 6) return tooShort(ctx, QStringLiteral("SCHEMA"), result);
    return sendListing(ctx, QStringLiteral("fmTCPSrv_MsgLFldSchema"), body.mid(6).trimmed().toUpper(), false, result);
}

// LSTIDX: the indexes of one table (body from character 10 on) or of all tables.
bool MsgListIndex(RequestContext& ctx, const QString& body, QString& result) {
    result.clear();
    if (body.size() < 9) return tooShort(ctx, QStringLiteral("LSTIDX"), result);
    return sendListing(ctx, QStringLiteral("fmTCPSrv_MsgListIndex"), body.mid(9).trimmed().toUpper(), true, result);
}

}  // namespace tcpsrv
