/*
 * Decides, per request batch, which ticket procedure prints each ticket and records the station
 * slip number on the order items. printOrderBatch and printReturnBatch run the tickets in a fixed
 * order: order ticket, then kitchen station PK, then bar station PB. Each printer setting is read
 * through ctx.kp and classified by printerKind before dispatch. Station results are written to
 * ORDERI.KPMark, either here or by the sink on delivery, with "9999" marking a failure.
 */
#include "printing/print_routes.h"

#include "core/logs.h"
#include "db/connection.h"
#include "db/parameters.h"
#include "db/quoting.h"
#include "printing/print_notice.h"
#include "printing/print_settings.h"
#include "printing/print_values.h"
#include "printing/raw_tickets.h"
#include "printing/ticket_rows.h"

namespace tcpsrv {

namespace {

struct StationTexts {
    QString typeKey, printerKey, listKey, itemKey;
    QString rawFailure;    // & OrderPID
    QString kindError;     // & the setting's value
};

StationTexts stationTexts(const QString& kport) {
    // Only "PB" selects the bar keys; any other station code falls back to the kitchen "K" keys
    // and texts.
    if (kport == QLatin1String("PB"))
        return {QStringLiteral("BPrinterType"), QStringLiteral("BPrinter"), QStringLiteral("BPrintList"),
                QStringLiteral("BPrintItem"), QStringLiteral("B廚房送廚失敗(吧檯), 點單號:"),
                QStringLiteral("B廚房印表機型式設定錯誤:")};
    return {QStringLiteral("KPrinterType"), QStringLiteral("KPrinter"), QStringLiteral("KPrintList"),
            QStringLiteral("KPrintItem"), QStringLiteral("K廚房送廚失敗(PK), 點單號:"),
            QStringLiteral("K廚房印表機型式設定錯誤:")};
}

// The take-away and pack tickets choose between a port and the page form "EPSONTM".
enum class PackRoute { None, Raw, Page, Invalid };
PackRoute packRoute(const QString& value) {
    switch (printerKind(value)) {
    case PrinterKind::None: return PackRoute::None;
    case PrinterKind::RawPort: return PackRoute::Raw;
    // Among page kinds, only the exact value "EPSONTM" is a valid pack or take-away form; any
    // other page value is reported as invalid.
    default: return value == QLatin1String("EPSONTM") ? PackRoute::Page : PackRoute::Invalid;
    }
}

}  // namespace

void printOrderTicket(PrintContext& ctx, const QString& orderPID, const QString& orderTime,
                      OrderTicketNumber& number) {
    const QString value = ctx.kp(QStringLiteral("PrintOrder"));
    switch (printerKind(value)) {
    case PrinterKind::None: return;
    case PrinterKind::RawPort: printRawOrderTicket(ctx, orderPID, orderTime, value, number); return;
    case PrinterKind::PageS1: printOrderTicketS1(ctx, orderPID, orderTime, number); return;
    case PrinterKind::Page:
        // "TM-88II" is the only page value that prints an order ticket; other page values fall
        // through to the error status.
        if (value == QLatin1String("TM-88II")) {
            printOrderTicketII(ctx, orderPID, orderTime, number);
            return;
        }
        break;  // "EPSONTM" is no order-ticket kind
    case PrinterKind::Invalid: break;
    }
    // The status is skipped on the copy pass, so a bad setting is reported once per batch rather
    // than twice.
    if (!number.copy) showStatus(ctx, QStringLiteral("點單印表機型式設定錯誤:") + value);
}

namespace {

BoundSql stationSlipSql(const QString& orderPID, const QString& orderTime, const QString& kport, const QString& slip) {
    // The update touches only open items (OPDate NULL) of one order, one order time and one
    // station, so other batches keep their marks.
    return BoundSql(QStringLiteral("UPDATE ORDERI SET KPMark = "))
        .bind(QuotStr(slip))
        .append(u" WHERE OrderPID = ")
        .bind(QuotStr(orderPID))
        .append(u"   AND OPDate is NULL   AND OrderTime = ")
        .bind(QuotStr(orderTime))
        .append(u"   AND KPort = ")
        .bind(QuotStr(kport));
}

const QString kFailedSlip = QStringLiteral("9999");

}  // namespace

bool updateStationSlip(PrintContext& ctx, const QString& orderPID, const QString& orderTime,
                       const QString& kport, const QString& slip) {
    Failure failure;
    if (ctx.db.executeBound(stationSlipSql(orderPID, orderTime, kport, slip), nullptr, &failure)) return true;
    ErrLog(QStringLiteral("fmTCPSrv_UpdateKPMark"), failure);
    return false;
}

bool writeStationMark(DbConnection& db, const SlipMark& mark, const QString& value, Failure* failure) {
    BoundSql sql = stationSlipSql(mark.orderPID, mark.orderTime, mark.kport, value);
    // A slip number never overwrites a row already marked "9999", but the failure mark itself
    // always overwrites.
    if (value != kFailedSlip) sql.append(u"   AND (KPMark IS NULL OR KPMark <> ").bind(QuotStr(kFailedSlip)).append(u")");
    return db.executeBound(sql, nullptr, failure);
}

void printStation(PrintContext& ctx, const QString& orderPID, const QString& orderTime, const QString& kport) {
    const StationTexts t = stationTexts(kport);
    const QString type = ctx.kp(t.typeKey);
    const QString printList = ctx.kp(t.listKey);
    const QString printItem = ctx.kp(t.itemKey);
    qint64 slipNo = 0;
    switch (printerKind(type)) {
    case PrinterKind::None: return;
    // A sink that marks on delivery writes KPMark when the printer has the ticket (or the
    // failure mark when it gives the ticket up), so no item counts as sent while its ticket
    // still waits.
    case PrinterKind::Page: {
        const QString failureText = kport + QStringLiteral("廚房送廚失敗, 點單號:") + orderPID;
        QString slip;
        // On success with a sink that marks on delivery, nothing is written here; otherwise the
        // four-digit slip number is written, or "9999" on failure.
        if (printStationSlips(ctx, orderPID, orderTime, kport, ctx.kp(t.printerKey), printList, printItem, &slipNo,
                              failureText)) {
            if (ctx.tickets.marksOnDelivery()) return;
            slip = format0000(slipNo);
        } else {
            showStatus(ctx, failureText);
            slip = QStringLiteral("9999");
        }
        updateStationSlip(ctx, orderPID, orderTime, kport, slip);
        return;
    }
    case PrinterKind::RawPort:
        if (!printRawStationTickets(ctx, orderPID, orderTime, kport, type, printList, printItem, &slipNo,
                                    t.rawFailure + orderPID))
            showStatus(ctx, t.rawFailure + orderPID);
        else if (slipNo > 0 && !ctx.tickets.marksOnDelivery())
            updateStationSlip(ctx, orderPID, orderTime, kport, format0000(slipNo));
        return;
    // PageS1 has no station form, so it gets the same kind-error status as an invalid value.
    case PrinterKind::PageS1:
    case PrinterKind::Invalid: break;
    }
    showStatus(ctx, t.kindError + type);
}

void printOrderBatch(PrintContext& ctx, const QString& orderPID, const QString& orderTime) {
    // The kitchen list prints only when OPrinter2 names a printer; it comes before the order
    // ticket.
    if (!ctx.kp(QStringLiteral("OPrinter2")).isEmpty()) printKitchenList(ctx, orderPID, orderTime);
    OrderTicketNumber number;
    printOrderTicket(ctx, orderPID, orderTime, number);
    printStation(ctx, orderPID, orderTime, QStringLiteral("PK"));
    printStation(ctx, orderPID, orderTime, QStringLiteral("PB"));
}

void printReturnBatch(PrintContext& ctx, const QString& orderPID, const QString& orderTime) {
    OrderHeaderRow header;
    Failure failure;
    const QString sql = QStringLiteral("Select * From ORDERH WHERE (OPDate is NULL OR OPDate = ") +
                        QuotDate(ctx.curOpDate, ctx.service.kind) + QStringLiteral(")   AND ORDERPID = ") +
                        QuotStr(orderPID);
    // A missing header with no failure set returns silently, and no ticket of the return batch
    // prints.
    if (!readOrderHeader(ctx.db, sql, &header, &failure)) {
        if (failure.isSet()) ErrLogBox(QStringLiteral("fmQryOrder_ItemReturn_Print"), failure);
        return;
    }
    const QString tblSeq = plainNumber(header.TblSeq);
    if (header.isTakeOut()) {
        const QString value = ctx.kp(QStringLiteral("PrintTOGO"));
        switch (packRoute(value)) {
        case PackRoute::None: break;
        case PackRoute::Raw: printRawToGoTicket(ctx, header.TblName, tblSeq, orderTime, value); break;
        case PackRoute::Page: printToGoTicket(ctx, header.TblName, tblSeq, orderTime); break;
        case PackRoute::Invalid: showStatus(ctx, QStringLiteral("外賣單印表機型式設定錯誤:") + value); break;
        }
    }
    OrderTicketNumber number;
    printOrderTicket(ctx, orderPID, orderTime, number);
    QString copy;
    // A missing PrintOrderCopy parameter counts as "N". With "Y", the same order ticket prints a
    // second time with the copy flag set.
    if (!getParamValue(ctx.db, QStringLiteral("PrintOrderCopy"), &copy)) copy = QStringLiteral("N");
    if (copy == QLatin1String("Y")) {
        number.copy = true;
        printOrderTicket(ctx, orderPID, orderTime, number);
    }
    const QString pack = ctx.kp(QStringLiteral("PrintPack"));
    switch (packRoute(pack)) {
    case PackRoute::None: break;
    case PackRoute::Raw: printRawPackTicket(ctx, header.TblName, tblSeq, orderTime, pack); break;
    case PackRoute::Page: printPackTicket(ctx, header.TblName, tblSeq, orderTime); break;
    case PackRoute::Invalid: showStatus(ctx, QStringLiteral("打包單印表機型式設定錯誤:") + pack); break;
    }
    printStation(ctx, orderPID, orderTime, QStringLiteral("PK"));
    printStation(ctx, orderPID, orderTime, QStringLiteral("PB"));
}

}  // namespace tcpsrv
