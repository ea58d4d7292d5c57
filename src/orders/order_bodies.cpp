/*
 * Turns ORDERB and RTNODR message bodies into plain values and builds a new order's table
 * numbering key, with no database access. Each parser stops at the first line with too few fields
 * and returns ok false with a reason; extra fields are ignored.
 */
#include "orders/order_bodies.h"

#include <QStringList>
#include <limits>
#include "core/numeric_text.h"
#include "net/envelope.h"

namespace tcpsrv {

namespace {

constexpr int kHeaderFields = 7;
constexpr int kItemFields = 15;
constexpr int kReturnFields = 4;
constexpr int kNoCodeChars = 20;

bool fitsIntegerColumn(double value) {
    // NaN fails both comparisons and so never fits.
    return value >= double(std::numeric_limits<qint32>::min()) && value <= double(std::numeric_limits<qint32>::max());
}

QString twoDigits(double value) {
    // static_cast truncates toward zero, so 3.7 gives "03"; a negative such as -1 is already two
    // characters and gives "-1".
    return QString::number(static_cast<qint32>(value)).rightJustified(2, QLatin1Char('0'));
}

}  // namespace

OrderBatchBody parseOrderBatch(const QString& body, const QString& lineDelim) {
    OrderBatchBody out;
    const QStringList lines = body.split(lineDelim);
    // An empty body still yields one empty header line, which fails the field count.
    const QStringList head = lines.value(0).split(QLatin1Char('\t'));
    if (head.size() < kHeaderFields) {
        out.reason = QStringLiteral("ORDERB header line has %1 fields, %2 needed").arg(head.size()).arg(kHeaderFields);
        return out;
    }
    out.header.areaNo = Val(head[0]);
    out.header.tblNo = Val(head[1]);
    out.header.tblName = head[2];
    out.header.custTotal = head[3];
    out.header.batchAmount = head[4];
    out.header.userID = head[5];
    out.header.posID = head[6];

    for (int i = 1; i < lines.size(); ++i) {
        // Only blanks make a line empty: a line of TABs is an item line (with empty fields).
        if (trimSpaces(lines[i]).isEmpty()) continue;
        const QStringList f = lines[i].split(QLatin1Char('\t'));
        if (f.size() < kItemFields) {
            out.reason = QStringLiteral("ORDERB item line %1 has %2 fields, %3 needed").arg(i).arg(f.size()).arg(kItemFields);
            // A short item line discards the items read before it, so a failed parse never returns
            // a partial list.
            out.items.clear();
            return out;
        }
        out.items.push_back(OrderBatchItem{i, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11],
                                           f[12], f[13], f[14]});
    }
    out.ok = true;
    return out;
}

TableNumberingKey tableNumberingKey(double areaNo, double tblNo) {
    TableNumberingKey out;
    if (!fitsIntegerColumn(areaNo) || !fitsIntegerColumn(tblNo)) {
        out.reason = QStringLiteral("ORDERB area number %1 or table number %2 does not fit ORDERH.AreaNo/TblNo")
                         .arg(areaNo, 0, 'g', 17)
                         .arg(tblNo, 0, 'g', 17);
        return out;
    }
    const QString key = twoDigits(areaNo) + twoDigits(tblNo);
    // A positive part has at most ten digits, so only a key with an eleven-character negative part
    // can pass 20; area -2147483648 with table 5 gives 13, two such negatives give 22.
    if (key.size() > kNoCodeChars) {
        out.reason = QStringLiteral("ORDERB numbering key %1 is longer than %2 characters").arg(key).arg(kNoCodeChars);
        return out;
    }
    out.key = key;
    return out;
}

ItemReturnBody parseItemReturn(const QString& body) {
    ItemReturnBody out;
    const QStringList f = body.split(QLatin1Char('\t'));
    if (f.size() < kReturnFields) {
        out.reason = QStringLiteral("RTNODR has %1 fields, %2 needed").arg(f.size()).arg(kReturnFields);
        return out;
    }
    out.rno = Val(f[0]);
    out.qty = Val(f[1]);
    out.user = f[2];
    out.remark = f[3];
    out.ok = true;
    return out;
}

}  // namespace tcpsrv
