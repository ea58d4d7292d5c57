// The kitchen list of the slip form: every kitchen item of a batch for the pass.
#include "printing/page_kitchen_list.h"

#include "core/logs.h"
#include "db/connection.h"
#include "db/numbering.h"
#include "db/parameters.h"
#include "db/quoting.h"
#include "printing/dish_groups.h"
#include "printing/page_ticket_common.h"
#include "printing/print_forms.h"
#include "printing/print_notice.h"
#include "printing/print_routes.h"
#include "printing/print_values.h"
#include "printing/ticket_sink.h"

namespace tcpsrv {

using page::num;

namespace {

// Procedure name passed to ErrLogBox for every failure in this file.
const QString kProc = QStringLiteral("Print_KList");

// Three queries. KPSortByType "Y" sums quantities and amounts per distinct item and sorts by
// store, type and menu item number; it is chosen before the empty-time check, so it always filters
// on orderTime. An empty orderTime takes every open row of the order by FileDate and ListNo.
// Otherwise the batch's kitchen rows (RefKPType 'K…' or 'AK') are taken without '補單' ports or '^'
// names, by ListNO.
QString itemsSql(const SlipFormSettings& s, const QString& orderPID, const QString& orderTime) {
    if (s.KPSortByType == QLatin1String("Y"))
        return QStringLiteral("Select i.StoreID, i.TypeNo, mi.ItemNo, i.ItemName , i.ItemType ,  i.Price , i.PriceCap, i.ServType, i.RefKPType ") +
               QStringLiteral(" , i.OrderUserID , i.Remark , Sum(Qty) as Qty , sum(Amt) as Amt ") +
               QStringLiteral(" From ORDERI i Left Join MenuItem mi    On i.TypeNo = mi.TypeNo and i.Itemname = mi.ItemName ") +
               QStringLiteral(" WHERE i.OrderPID = ") + QuotStr(orderPID) + QStringLiteral("   AND i.OPDate Is Null") +
               QStringLiteral("   AND i.OrderTime = ") + QuotStr(orderTime) +
               QStringLiteral("   AND ( Left(i.RefKPType, 1) = 'K'      OR i.RefKPType = 'AK' ) ") +
               QStringLiteral("   AND Left(i.ItemName, 1) <> '^' ") +
               QStringLiteral(" Group by i.StoreID, i.TypeNO, mi.ItemNo, i.ItemName , i.ItemType , i.Price , i.PriceCap, i.ServType, i.RefKPType, i.OrderUserID  , i.Remark") +
               QStringLiteral(" Order By i.StoreID, i.TypeNO, mi.ItemNo, i.ItemName , i.ItemType , i.Price , i.PriceCap, i.ServType, i.RefKPType, i.OrderUserID  , i.Remark");
    if (orderTime.isEmpty())
        return QStringLiteral(" SELECT * From ORDERI Where OPDate Is Null   AND OrderPID = ") + QuotStr(orderPID) +
               QStringLiteral("   ORDER BY FileDate, ListNo ");
    return QStringLiteral(" SELECT * From ORDERI Where OPDate Is Null   AND OrderPID = ") + QuotStr(orderPID) +
           QStringLiteral("   AND ( Left(RefKPType, 1) = 'K'      OR RefKPType = 'AK' ) ") +
           QStringLiteral("   AND KPort <> '補單'    AND Left(ItemName, 1) <> '^' ") +
           QStringLiteral("   AND OrderTime = ") + QuotStr(orderTime) + QStringLiteral("   ORDER BY ListNO");
}

// The rows of the summed query in ListNo order: the dishes and the rows that follow them.
QString summedBatchSql(const QString& orderPID, const QString& orderTime) {
    // Unlike the unsummed batch query, this one keeps '補單' rows.
    return QStringLiteral(" SELECT * From ORDERI Where OPDate Is Null   AND OrderPID = ") + QuotStr(orderPID) +
           QStringLiteral("   AND OrderTime = ") + QuotStr(orderTime) +
           QStringLiteral("   AND ( Left(RefKPType, 1) = 'K'      OR RefKPType = 'AK' ) ") +
           QStringLiteral("   AND Left(ItemName, 1) <> '^'    ORDER BY ListNO");
}

// An empty orderTime gets "0000" without drawing a number. Otherwise each call draws the next "KL"
// number for ctx.orderNoBy, formatted by format0000. A failed draw sets the status message, writes
// the application log and yields "9999".
QString listNumber(PrintContext& ctx, const QString& orderTime) {
    if (orderTime.isEmpty())
        return QStringLiteral("0000");
    qint64 number = 0;
    QString noStr;
    if (getXXNo(ctx.db, QStringLiteral("KL"), ctx.orderNoBy, &number, &noStr))
        return format0000(number);
    const QString text = QStringLiteral("菜口單自動跳號錯誤:") + ctx.orderNoBy;
    ctx.state.statusMsg.set(text);
    WriteAPLog(ctx.db, ctx.config.baseName, QStringLiteral("GetNextXXNo"), text);
    return QStringLiteral("9999");
}

}  // namespace

bool buildKitchenList(PrintContext& ctx, const SlipFormSettings& s, const QString& orderPID, const QString& orderTime,
                      const QString& printer, bool bellDone, PageDocument* document) {
    Failure failure;
    OrderHeaderRow header;
    // A missing header is logged only when a failure was recorded; the status line and a printed
    // notice report it, and no list is built.
    if (!readOrderHeader(ctx.db,
                         QStringLiteral(" SELECT * From ORDERH Where OPDate Is Null   AND OrderPID = ") + QuotStr(orderPID),
                         &header, &failure)) {
        if (failure.isSet())
            ErrLogBox(kProc, failure);
        showStatus(ctx, QStringLiteral("無法讀取點單資料"));
        printNotice(ctx, QStringLiteral("無法讀取點單資料"));
        return false;
    }
    QString remark = header.Remark;
    // A remark starting "桌數:" marks a merged table. The TblName of every open order whose remark
    // is "主:" plus this table's name is appended in area and table order: "桌數:3" with A2 and A3
    // becomes "桌數:3/A2/A3".
    if (remark.left(3) == QStringLiteral("桌數:")) {
        auto merged = ctx.db.query(QStringLiteral("SELECT TblName, OrderPID, OrderAmt  From OrderH  WHERE OPDate is NULL ") +
                                       QStringLiteral("   AND Remark = ") + QuotStr(QStringLiteral("主:") + header.TblName) +
                                       QStringLiteral(" order by areano , tblno "),
                                   &failure);
        if (!merged)
            ErrLogBox(kProc, failure);
        while (merged && merged->next())
            remark += u'/' + merged->text(0);
    }
    QString areaRemark;
    // A failed area query is logged and the list is still built, without the red opening.
    if (auto area = ctx.db.query(QStringLiteral("Select * From TBLAREA WHERE AreaNo = ") + num(header.AreaNo), &failure)) {
        if (area->next())
            areaRemark = area->text(QStringLiteral("Remark"));
    } else {
        ErrLogBox(kProc, failure);
    }
    std::vector<OrderItemRow> rows;
    if (!readOrderItems(ctx.db, itemsSql(s, orderPID, orderTime), &rows, &failure))
        ErrLogBox(kProc, failure);
    // No items ends the build with false and no notice.
    if (rows.empty())
        return false;
    if (s.KPSortByType == QLatin1String("Y")) {
        // Summed in menu order, each dish still followed by its add-ons and set components.
        std::vector<OrderItemRow> batch;
        if (!readOrderItems(ctx.db, summedBatchSql(orderPID, orderTime), &batch, &failure))
            ErrLogBox(kProc, failure);
        if (!batch.empty())
            rows = keepDishesTogether(batch, rows, true, true);
    }

    // Horizontal span of the heading and closing rules, kRuleWidth twips from the list's left
    // edge.
    const double left = s.TMXLT, right = s.TMXLT + page::kRuleWidth;
    const bool noAmt = s.chkKListNoAmt == QLatin1String("Y");
    PageDocument doc;
    doc.docName(QStringLiteral("[菜口單][出單機_") + printer + QStringLiteral("][桌次_") + header.OrderPID +
                QStringLiteral("] 時間: ") + orderTime);
    doc.startDoc();
    doc.leftEdge(s.TMXLT);
    doc.fontName(page::kReceiptFont);
    // The number is drawn once, so the first page and the continuation head show the same one.
    const QString number = listNumber(ctx, orderTime);
    doc.align(PageDocument::kAlignCenter);
    if (areaRemark == QLatin1String("RED")) {
        doc.bold(false);
        doc.fontName(page::kRedFont);
        doc.fontSize(8);
        doc.paragraph(QStringLiteral("<RED>"));
    }
    doc.setY(200);
    doc.setX(s.TMXLT);
    const QString key = s.chkNoSeqNo == QLatin1String("Y") ? header.TblName : orderPID;
    static const QStringList takeAwayPrefixes = {QStringLiteral("外賣"), QStringLiteral("外帶"), QStringLiteral("外送")};
    // Take-away orders are recognised by the first two characters of the order PID.
    if (takeAwayPrefixes.contains(orderPID.left(2))) {
        // The title's printer line is marked red, then black again; neither mark moves.
        doc.bold(false);
        doc.fontName(page::kRedFont);
        doc.fontSize(8);
        doc.markLine();
        doc.fontSize(17);
        doc.paragraph(QStringLiteral("(菜口單) ") + key);
        doc.fontName(page::kBlackFont);
        doc.fontSize(8);
        doc.markLine();
    } else {
        doc.fontSize(17);
        doc.bold(false);
        doc.paragraph(QStringLiteral("(菜口單) ") + key);
    }
    if (!remark.isEmpty()) {
        doc.lineSpacing(110);
        doc.fontSize(11);
        doc.moveY(30);
        doc.paragraph(QStringLiteral("   .") + remark + u'.');
    }
    doc.fontSize(10);
    doc.lineSpacing(110);
    // The number line is left out when chkNoSeqNo keys the list by table name.
    if (s.chkNoSeqNo != QLatin1String("Y"))
        doc.paragraph(QStringLiteral(" 單 號: ") + number + QStringLiteral("     POS: "));
    // The user shown is the first item row's, cut to ten characters.
    doc.paragraph(QStringLiteral(" 點 單: ") + orderTime.left(5) + QStringLiteral("    人員: ") + rows.front().OrderUserID.left(10));
    doc.paragraph(QStringLiteral(" 客 數: ") + num(header.CustTotal));
    page::itemTableHeading(doc, left, right, noAmt, QStringLiteral("<2050|^650|>880"));
    // The continuation head is laid out at the top of every page the engine starts because the
    // last one is full. It has the title with " (續)", the number and the table heading, but not
    // the order details.
    PageDocument head;
    head.setY(200);
    head.align(PageDocument::kAlignCenter);
    head.fontName(page::kReceiptFont);
    head.fontSize(17);
    head.bold(false);
    head.paragraph(QStringLiteral("(菜口單) ") + key + QStringLiteral(" (續)"));
    head.fontSize(10);
    head.lineSpacing(110);
    if (s.chkNoSeqNo != QLatin1String("Y"))
        head.paragraph(QStringLiteral(" 單 號: ") + number);
    page::itemTableHeading(head, left, right, noAmt, QStringLiteral("<2050|^650|>880"));
    doc.pageHead(std::move(head));
    doc.lineSpacing(110);
    doc.align(PageDocument::kAlignCenter);
    doc.bold(false);
    doc.fontSize(s.KPListFontSize);
    // The row format depends on the amount column: without it, name and quantity; with it, name,
    // quantity and amount.
    const QString rowFormat = noAmt ? QStringLiteral("2650|>900") : QStringLiteral("2120|^580|>880");
    // A gap, a rule from 0 to 3000 twips and a larger gap. It runs at each change of StoreID and
    // at the first row whenever that row's StoreID is not empty.
    const auto separator = [&doc] {
        doc.moveY(100);
        doc.rule(0, 3000);
        doc.moveY(200);
    };
    // The red row mark: the row's printer line red before it, black again after it.
    const auto redMark = [&doc, &s](const QString& font) {
        doc.fontName(font);
        doc.fontSize(8);
        doc.markLine();
        doc.fontName(page::kReceiptFont);
        doc.fontSize(s.KPListFontSize);
    };
    QString store;
    for (const OrderItemRow& row : rows) {
        if (row.StoreID != store) {
            separator();
            store = row.StoreID;
        }
        const QString cap = page::shownPriceCap(row);
        if (row.ItemName.endsWith(QStringLiteral("-.")))
            continue;
        const bool red = row.Qty < 0 || row.ItemName.endsWith(QStringLiteral("!R"));
        if (red)
            redMark(page::kRedFont);
        if (row.ItemName == QLatin1String("------")) {
            separator();
            continue;
        }
        const QString& type = row.ItemType;
        if (type == QLatin1String("S3"))
            continue;
        // Set mains are underlined and followed by 50 extra twips. Components get a leading "-",
        // which the layout engine hangs wrapped lines under. Add-ons are put in parentheses.
        const bool setMain = type == QLatin1String("S1") || type == QLatin1String("SN");
        QString name = row.ItemName;
        if (type == QLatin1String("S2") || type == QLatin1String("SX"))
            name = u'-' + name;
        else if (page::isAddOnType(type))
            name = QStringLiteral(" (") + name + u')';
        if (!cap.isEmpty())
            name += u'-' + cap;
        // A row is complimentary when it has a positive price and no amount. Without the amount
        // column it is marked in the name. With it, the amount cell shows 招待, a returned row shows
        // 退單, and any other row its amount: "Soup[less salt]|2|360;".
        const bool complimentary = row.Amt == 0 && row.Price > 0;
        QString body;
        if (noAmt) {
            if (!row.Remark.isEmpty())
                name += QStringLiteral(" [") + row.Remark + u']';
            if (complimentary)
                name += QStringLiteral("[招待]");
            body = name + u'|' + num(row.Qty) + u';';
        } else {
            if (!row.Remark.isEmpty())
                name += u'[' + row.Remark + u']';
            body = name + u'|' + num(row.Qty) + u'|' +
                   (complimentary ? QStringLiteral("招待") : row.Qty < 0 ? QStringLiteral("退單") : num(row.Amt)) + u';';
        }
        if (setMain)
            doc.underline(true);
        doc.table(rowFormat, body);
        if (setMain) {
            doc.underline(false);
            doc.moveY(50);
        }
        if (red)
            redMark(page::kBlackFont);
    }
    doc.rule(left, right);
    doc.fontSize(12);
    doc.bold(false);
    doc.setX(s.TMXLT + 50);
    doc.moveY(100);
    doc.fontName(QStringLiteral("Arial"));
    doc.fontSize(12);
    doc.align(PageDocument::kAlignCenter);
    doc.text(ctx.curOpDate + QStringLiteral("\r\n"));
    doc.bold(false);
    // Unless the bell is already done, a "C" in the control font asks for the buzzer; the layout
    // engine sets its buzzer flag instead of drawing it.
    if (!bellDone) {
        doc.fontName(QStringLiteral("control"));
        doc.text(QStringLiteral("C"));
    }
    doc.endDoc();
    doc.tableBorder(4);
    *document = std::move(doc);
    return true;
}

// Prints the kitchen list of a batch on `printer`, or on the OPrinter2 setting when it is empty. A
// printer that is not installed is reported and nothing is built, so no list number is drawn. The
// bell is left out with chkNoBell or on "CPrinter".
bool printKitchenList(PrintContext& ctx, const QString& orderPID, const QString& orderTime, const QString& printer) {
    const SlipFormSettings& s = ctx.forms.slip(ctx);
    const QString target = printer.isEmpty() ? ctx.kp(QStringLiteral("OPrinter2")) : printer;
    if (!ctx.tickets.isPrinterInstalled(target)) {
        const QString text = QStringLiteral("沒有安裝印表機:") + target;
        showStatus(ctx, text);
        printNotice(ctx, text);
        return false;
    }
    const bool bellDone = ctx.kpFlag(QStringLiteral("chkNoBell")) || target == QLatin1String("CPrinter");
    PageDocument doc;
    if (!buildKitchenList(ctx, s, orderPID, orderTime, target, bellDone, &doc))
        return false;
    ctx.tickets.deliver(PageJob{target, page::kSlipFont, std::move(doc), std::nullopt});
    return true;
}

}  // namespace tcpsrv
