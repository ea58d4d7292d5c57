// A kitchen station call of the slip form: the station slip and the choice of its item
// slips, from the rows read to the numbered documents handed to the ticket sink.
#include "printing/station_slips.h"

#include "printing/page_station_slip.h"
#include "printing/page_ticket_common.h"
#include "printing/print_forms.h"
#include "printing/print_notice.h"
#include "printing/print_routes.h"
#include "printing/print_values.h"
#include "printing/station_slip_numbers.h"
#include "printing/ticket_sink.h"

namespace tcpsrv {

namespace {

const QString kProc = QStringLiteral("PrintKPort");

// Prints the item slips of one station call into the shared layout `run`, drawing and marking each
// number as it goes. It holds references only, so it must not outlive the call in
// buildStationSlips.
class ItemSlips {
public:
    ItemSlips(PrintContext& ctx, SlipLayout& run, const StationCall& call, const StationBatch& batch, bool takeAway)
        : ctx_(ctx), run_(run), s_(run.settings), call_(call), batch_(batch), takeAway_(takeAway) {}

    // One slip per row (or per portion) of `rows`; `total` is the count the long slips show.
    void print(const std::vector<OrderItemRow>& rows, int total);

private:
    // `i` is passed by reference: the layouts move it over the add-ons a slip takes, and print's
    // loop continues after them.
    void shortOrRed(const std::vector<OrderItemRow>& rows, size_t& i, bool itemMode);

    PrintContext& ctx_;
    SlipLayout& run_;
    const SlipFormSettings& s_;
    const StationCall& call_;
    const StationBatch& batch_;
    const bool takeAway_;
};

void ItemSlips::print(const std::vector<OrderItemRow>& rows, int total) {
    // ITEM mode never uses the long slips, whatever KPLongSize says.
    const bool itemMode = s_.KPSortByType == QLatin1String("ITEM");
    const bool longMode = !itemMode && s_.KPLongSize == QLatin1String("Y");
    int ordinal = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!longMode) {
            shortOrRed(rows, i, itemMode);
            continue;
        }
        bool isNew = false;
        // A long slip writes its number only to rows[i]; its add-ons get no KSMark here.
        const QString sno = itemSlipNumber(ctx_, call_, rows[i], true, &isNew);
        if (isNew)
            markItemSlip(ctx_, rows[i], sno, kProc);
        layoutLongItemSlip(run_, rows, i, sno, ++ordinal, total, batch_.header.ServID);
    }
}

void ItemSlips::shortOrRed(const std::vector<OrderItemRow>& rows, size_t& i, bool itemMode) {
    const OrderItemRow item = rows[i];  // the layouts may move `i` past the add-ons
    // Separator rows and, when KPFire is set, rows remarked with '^' get no slip and draw no
    // number.
    if (item.ItemName == QLatin1String("------") || item.ItemName == QLatin1String("---") ||
        (item.Remark.startsWith(u'^') && !s_.KPFire.isEmpty()))
        return;
    const bool redByRemark = item.Remark.startsWith(u'!') || item.ItemName.endsWith(QStringLiteral("!R"));
    const bool takeOutItem = item.ServType == QStringLiteral("外帶");
    // Red when the area remark is "RED", when the item is flagged by a "!" remark or a "!R" name,
    // or when KPTakeOutRED is "Y" and the order is take-away or the item is take-out.
    const bool red = run_.areaRemark == QLatin1String("RED") || redByRemark ||
                     (s_.KPTakeOutRED == QLatin1String("Y") && (takeAway_ || takeOutItem));
    bool isNew = false;
    // Drawn once before the layout, so every portion slip of the item shows the same number.
    const QString sno = itemSlipNumber(ctx_, call_, item, false, &isNew);
    int portions = 0;
    // A "PS" item with Qty above 1 gets one slip per portion (the quantity truncated to int),
    // except in ITEM mode, and for take-away only when KPTakeOutSplit is "Y". Example: Qty 3 runs
    // split 1, 2, 3; otherwise one pass with split 0.
    if (!itemMode && item.ItemType == QLatin1String("PS") && item.Qty > 1 &&
        (!(takeAway_ || takeOutItem) || s_.KPTakeOutSplit == QLatin1String("Y")))
        portions = int(item.Qty);
    const size_t first = i;
    for (int split = portions > 0 ? 1 : 0; split <= portions; ++split) {
        if (red)
            layoutRedItemSlip(run_, rows, i, sno, split, batch_.header.CustTotal, batch_.department);
        else
            layoutShortItemSlip(run_, rows, i, sno, split, batch_.header.CustTotal, batch_.department);
    }
    // A reprint keeps its stored marks, so nothing is written.
    if (!isNew)
        return;
    // Marks the add-ons from just after `first` up to where the layouts left `i`, logging under
    // the name of the layout used.
    markAddOnSlips(ctx_, rows, first, i, sno, red ? QStringLiteral("PrintKPortRed") : QStringLiteral("PrintKPortShortSize"));
    // A summed ITEM row stands for several table rows and has no RNo, so it is marked by value.
    if (itemMode)
        markSummedItemSlip(ctx_, call_, item, sno);
    else
        markItemSlip(ctx_, item, sno, kProc);
}

}  // namespace

bool buildStationSlips(PrintContext& ctx, const SlipFormSettings& s, const StationCall& call, bool bellDone,
                       std::vector<PageDocument>* documents, qint64* slipNo) {
    // Cleared first, so a false or item-less return hands back no documents.
    documents->clear();
    StationBatch batch;
    if (!readStationBatch(ctx, call, &batch))
        return false;
    // The station has nothing in this batch: success with no documents, and slipNo untouched.
    if (batch.items.empty())
        return true;
    // The series number is drawn for any batch with items, even when neither printList nor
    // printItem is "Y".
    const StationSeries series = stationSeries(ctx, call, batch);
    *slipNo = series.slipNo;

    // One layout state is shared by the station slip and every item slip, so their documents
    // collect in printing order.
    SlipLayout run{s,         call.printer,     batch.orderRemark, batch.areaRemark, batch.department,
                   ctx.curOpDate, ctx.now.toString(QStringLiteral("hh:mm:ss")), ctx.config.baseName, bellDone, {}};
    // Whether the order is a take-away order is settled by the station slip: without one it
    // counts as not take-away.
    bool takeAway = false;
    bool stationPrinted = false;
    int itemCount = 0;
    // Without a station slip, the item slips fall back on the batch rows.
    std::vector<OrderItemRow> slipRows = batch.items;
    if (call.printList == QLatin1String("Y")) {
        slipRows = readStationSlipRows(ctx, s, call, batch);
        takeAway = isTakeAwayOrder(batch.header, call.orderPID);
        const StationSlipValues slip{call,     batch.header, series.title, series.slipNo, batch.items.front().OrderUserID,
                                     takeAway, ctx.kpFlag(QStringLiteral("chkPrintKPortRED")), slipRows};
        // The count returned here is the total that the long item slips show.
        itemCount = layoutStationSlip(run, slip);
        stationPrinted = true;
    }
    if (call.printItem == QLatin1String("Y")) {
        if (call.printer == QLatin1String("CPrinter"))
            run.bellDone = true;
        // takeAway is set only when a station slip was laid out, so TakeOutNoSlip drops item slips
        // only after one.
        if (!(s.TakeOutNoSlip == QLatin1String("Y") && takeAway)) {
            const std::vector<OrderItemRow> rows = readItemSlipRows(ctx, s, call, batch, stationPrinted, slipRows);
            // Example: a station slip that counted 5 items makes every long slip show 5; without
            // one, 3 rows show 3.
            ItemSlips(ctx, run, call, batch, takeAway).print(rows, stationPrinted ? itemCount : int(rows.size()));
        }
    }
    *documents = std::move(run.documents);
    return true;
}

bool printStationSlips(PrintContext& ctx, const QString& orderPID, const QString& orderTime, const QString& kport,
                       const QString& printer, const QString& printList, const QString& printItem, qint64* slipNo,
                       const QString& failureText) {
    if (printer.isEmpty()) {
        // An empty printer name is refused before the sink is asked.
        logStatus(ctx, QStringLiteral("廚房印表機設定錯誤(pvPrinter), 無法列印:") + printer);
        return false;
    }
    // The sink decides what is installed; RenderSink counts every name as installed.
    if (!ctx.tickets.isPrinterInstalled(printer)) {
        logStatus(ctx, QStringLiteral("廚房印表機尚未安裝(pvPrinter), 無法列印:") + printer);
        return false;
    }
    // chkNoBell, or the "CPrinter" printer, starts the call with the bell already done.
    const bool bellDone = ctx.kpFlag(QStringLiteral("chkNoBell")) || printer == QLatin1String("CPrinter");
    std::vector<PageDocument> documents;
    qint64 number = 0;
    const StationCall call{orderPID, orderTime, kport, printer, printList, printItem};
    if (!buildStationSlips(ctx, ctx.forms.slip(ctx), call, bellDone, &documents, &number))
        return false;
    // slipNo is optional: a null pointer skips it.
    if (slipNo)
        *slipNo = number;
    std::optional<SlipMark> mark;
    // Only a sink that marks on delivery gets a SlipMark, which carries the formatted series
    // number and failureText along with the documents.
    if (ctx.tickets.marksOnDelivery())
        mark = SlipMark{orderPID, orderTime, kport, format0000(number), failureText, true};
    page::deliverDocuments(ctx, printer, page::kSlipFont, std::move(documents), mark);
    return true;
}

}  // namespace tcpsrv
