// The ORDERB and RTNODR bodies as a terminal might send them (Big5 on the wire): no crash,
// and the values read put the body back together: every item line that is not blank, in
// order, its first 15 fields as they were; a failure keeps nothing and says why.
#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include "core/text_codec.h"
#include "net/envelope.h"
#include "orders/order_bodies.h"

using namespace tcpsrv;

namespace {

const QString kDelim = QStringLiteral(";");

QString joinItem(const OrderBatchItem& i) {
    return QStringList{i.tblName,   i.typeNo, i.itemName, i.itemType, i.price,  i.qty,    i.amt,     i.priceType,
                       i.priceCap, i.kPort,  i.posID,    i.delMark,  i.remark, i.itemCode, i.refKPType}
        .join(u'\t');
}

void checkOrderBatch(const QString& body) {
    const OrderBatchBody batch = parseOrderBatch(body, kDelim);
    if (!batch.ok) {
        if (batch.reason.isEmpty() || !batch.items.empty()) abort();
        return;
    }
    if (!batch.reason.isEmpty()) abort();
    const QStringList lines = body.split(kDelim);
    const OrderBatchHeader& h = batch.header;
    if (QStringList{h.tblName, h.custTotal, h.batchAmount, h.userID, h.posID}.join(u'\t') !=
        lines[0].section(u'\t', 2, 6))
        abort();
    size_t next = 0;
    for (int i = 1; i < lines.size(); ++i) {
        if (trimSpaces(lines[i]).isEmpty()) continue;
        if (next >= batch.items.size()) abort();
        const OrderBatchItem& item = batch.items[next++];
        if (item.listNo != i || joinItem(item) != lines[i].section(u'\t', 0, 14)) abort();
    }
    if (next != batch.items.size()) abort();
}

void checkItemReturn(const QString& body) {
    const ItemReturnBody r = parseItemReturn(body);
    if (r.ok != (body.count(u'\t') >= 3) || r.ok != r.reason.isEmpty()) abort();
    if (r.ok && QStringList{r.user, r.remark}.join(u'\t') != body.section(u'\t', 2, 3)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString body = decodeBig5(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    checkOrderBatch(body);
    checkItemReturn(body);
    return 0;
}
