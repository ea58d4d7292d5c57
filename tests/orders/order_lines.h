/*
 * Builds the wire texts that ordering terminals send. ItemLine renders one TAB-separated item line
 * of 15 fields. orderRequest joins a seven-field header and item lines with ';' after the
 * "VQ35ORDERB00" prefix. returnRequest builds an RTNODR body of four TAB-separated fields. An
 * ItemLine's defaults describe 1 × 100 = 100.
 */
#pragma once
// Request bodies of ordering terminals.
#include <QString>
#include <QStringList>

struct ItemLine {
    QString name;
    QString type = QStringLiteral("NM");
    QString price = QStringLiteral("100");
    QString qty = QStringLiteral("1");
    QString amt = QStringLiteral("100");
    QString kport = QStringLiteral("PK");
    QString priceCap;
    QString remark;
    QString delMark;
    QString typeNo = QStringLiteral("1");
    QString refKPType = QStringLiteral("K1");

    QString text(const QString& tblName) const {
        // The positions match what parseOrderBatch reads. Field 7 is fixed at "1", field 10 at
        // "P01", and field 13 is "I" followed by typeNo.
        return QStringList{tblName, typeNo, name, type, price, qty, amt, QStringLiteral("1"), priceCap, kport,
                           QStringLiteral("P01"), delMark, remark, QStringLiteral("I") + typeNo, refKPType}
            .join(QLatin1Char('\t'));
    }
};

// "VQ35ORDERB00" & header & ";" & item lines; an empty string in `extraLines` is a blank line.
inline QString orderRequest(const QString& area, const QString& table, const QString& tblName, const QString& guests,
                            const QString& amount, const QList<ItemLine>& items, int blankAfterFirst = 0) {
    // Header fields: area, table, table name, guests, amount, user "U01" and POS "P01".
    QStringList lines{QStringList{area, table, tblName, guests, amount, QStringLiteral("U01"), QStringLiteral("P01")}.join(
        QLatin1Char('\t'))};
    for (int i = 0; i < items.size(); ++i) {
        lines << items[i].text(tblName);
        // Blank lines of two spaces go only after the first item. For example, two items with
        // blankAfterFirst 2 give item, "  ", "  ", item, which the server numbers 1 and 4.
        if (i == 0)
            for (int b = 0; b < blankAfterFirst; ++b) lines << QStringLiteral("  ");
    }
    return QStringLiteral("VQ35ORDERB00") + lines.join(QLatin1Char(';'));
}

inline QString returnRequest(const QString& rno, const QString& qty, const QString& remark = QString()) {
    // Returns are made by user "U02". An empty remark still leaves a trailing TAB, so the body
    // keeps four fields.
    return QStringLiteral("VQ35RTNODR00") + QStringList{rno, qty, QStringLiteral("U02"), remark}.join(QLatin1Char('\t'));
}
