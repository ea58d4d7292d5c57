/*
 * Request handlers that a dispatch table can point at: the login reply, the store IP echo, a raw
 * statement and a server description. Each gets the RequestContext, answers the client through it
 * and returns true. Otherwise it returns false with text in result for the dispatcher's failure
 * reply. Database connections come from ctx.db: MsgServer chooses between the menu and main
 * connection by sub code.
 */
#include "net/handshake.h"

#include <QDateTime>
#include "core/logs.h"
#include "db/quoting.h"

namespace tcpsrv {
namespace {

// The first seven characters, upper-cased, so "sqloledb.1" and "SQLOLEDB" both give "SQLOLED".
QString providerPrefix(const QString& provider) { return provider.left(7).toUpper(); }

}  // namespace

QString loginKindText(const QString& mainProvider, bool menuOk, const QString& menuProvider) {
    const QString version = QString::fromLatin1(kVersionText);
    QString text;
    const QString k = providerPrefix(mainProvider);
    // An unrecognised main provider leaves the text empty; a main "SQLOLEDB…" with an open menu
    // provider starting "MICROSO" gives "SQL" + version + "_JET".
    if (k == QLatin1String("SQLOLED")) text = QStringLiteral("SQL") + version;
    else if (k == QLatin1String("MICROSO")) text = QStringLiteral("JET") + version;
    if (menuOk) {
        const QString k2 = providerPrefix(menuProvider);
        if (k2 == QLatin1String("SQLOLED")) text += QStringLiteral("_SQL");
        else if (k2 == QLatin1String("MICROSO")) text += QStringLiteral("_JET");
    }
    return text;
}

bool MsgTCPCNT(RequestContext& ctx, const QString&, QString& result) {
    const ServiceSnapshot& service = *ctx.service;
    const QString text = loginKindText(service.mainProvider, service.menuConnOK, service.menuProvider);
    // A failed send becomes the handler's failure, so the dispatcher tries its own failure reply
    // next.
    if (!ctx.sendSuccess(QStringLiteral("TCPCNT"), formatCount(0), text)) {
        result = QStringLiteral("connection closed");
        ErrLog(QStringLiteral("fmTCPSrv_MsgTCPCNT"), Failure{-1, result});
        return false;
    }
    return true;
}

bool MsgIPEcho(RequestContext& ctx, const QString& body, QString&) {
    // Every path returns true, so database trouble never reaches the client.
    if (ctx.config->noUpdateStoreIP) return true;
    // The body arrives untrimmed: characters 1-12 are the store ID and the rest is the telephone.
    const QString storeId = body.left(12).trimmed();
    const QString tel = body.mid(12).trimmed();
    WriteLog(QStringLiteral("start ip echo ") + ctx.peerAddress + QLatin1Char('-') + storeId);

    DbConnection* conn = ctx.db.main();
    if (!conn) return true;  // every failure of the echo is ignored
    const QString now = ctx.runtime.platform().clock->now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    qint64 rows = 0;
    Failure failure;
    // "Where 1 <> 1" selects no rows, so a non-null result only shows that the table exists.
    auto tableExists = [&](const QString& table) {
        return conn->query(QStringLiteral("Select * from ") + table + QStringLiteral("  Where 1 <> 1 "), &failure) != nullptr;
    };
    // An empty store ID skips the Store update entirely; an empty telephone likewise skips
    // custdata.
    if (!storeId.isEmpty() && tableExists(QStringLiteral("Store"))) {
        const QString sql = QStringLiteral("Update store set ipaddr = ") + QuotStr(ctx.peerAddress) +
                            QStringLiteral(" , Remark = ") + QuotStr(now) + QStringLiteral(" where storeid = ") +
                            QuotStr(storeId);
        // The row count and failure are filled in but not inspected.
        conn->execute(sql, &rows, &failure);
        WriteLog(QStringLiteral("SQL=") + sql);
    }
    if (!tel.isEmpty() && tableExists(QStringLiteral("custdata"))) {
        const QString sql = QStringLiteral("Update custdata set IPAddr = ") + QuotStr(ctx.peerAddress) +
                            QStringLiteral(" , ADSL = ") + QuotStr(now) + QStringLiteral(" where tel1 = ") +
                            QuotStr(tel);
        WriteLog(sql);
        conn->execute(sql, &rows, &failure);
    }
    return true;
}

bool MsgServer(RequestContext& ctx, const QString& body, QString& result) {
    static const QString kProc = QStringLiteral("fmTCPSrv_MsgServer");
    result.clear();
    Failure failure;
    // Sub code 04 sends the statement to the menu database; any other goes to the main one.
    DbConnection* conn = ctx.subCode == QLatin1String("04") ? ctx.db.menu(&failure) : ctx.db.main(&failure);
    qint64 rows = -1;
    // The body is executed as given; a missing connection or a failed execution replies with the
    // failure's description.
    if (!conn || !conn->execute(body, &rows, &failure)) {
        result = failure.description;
        ErrLog(kProc, failure);
        return false;
    }
    // The affected row count fills the count field of the success reply.
    if (!ctx.sendSuccess(QStringLiteral("SERVER"), formatCount(rows), QString())) {
        result = QStringLiteral("connection closed");
        ErrLog(kProc, Failure{-1, result});
        return false;
    }
    return true;
}

bool MsglsInfo(RequestContext& ctx, const QString&, QString& result) {
    const QString crlf = QStringLiteral("\r\n");
    const QString text = QStringLiteral("Computer Name :") + ctx.config->curPCName + crlf + QStringLiteral("IP :") +
                         ctx.service->hostAddress + crlf + QStringLiteral("Version :") +
                         QString::fromLatin1(kVersionText) + crlf + QStringLiteral("ShutDownTime :") +
                         ctx.state().shutDownTime.get();
    // The reply is built by hand; the eight zeros occupy the code-and-count position of other
    // replies.
    if (!ctx.reply.send(ctx.config->apid + QStringLiteral("LSINFO") + QStringLiteral("00000000") + text +
                        ctx.config->msgTerminator)) {
        // Reported on the console as well (a notice that never blocks the server).
        ErrLogBox(QStringLiteral("fmTCPSrv_MsglsInfo"), Failure{-1, QStringLiteral("connection closed")});
        // An empty result makes the dispatcher's failure reply carry no text.
        result.clear();
        return false;
    }
    return true;
}

}  // namespace tcpsrv
