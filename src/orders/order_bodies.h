#pragma once
#include <QString>
#include <vector>

namespace tcpsrv {

// The bodies of ORDERB and RTNODR read into values, without the database or the request:
// `ok` false with the `reason` the handler logs when a line has too few fields. Text fields
// are kept as sent (not trimmed); numbers are read by leading-number rules.

// ORDERB line 0. The guest count and the batch amount stay texts: the order columns read
// them as numbers.
struct OrderBatchHeader {
    double areaNo = 0;
    double tblNo = 0;
    QString tblName;
    QString custTotal;
    QString batchAmount;
    QString userID;
    QString posID;
};

// One ORDERB item line, its fields under their ORDERI column names.
struct OrderBatchItem {
    int listNo = 0;  // the line's position in the body: skipped blank lines leave gaps
    QString tblName, typeNo, itemName, itemType, price, qty, amt, priceType, priceCap, kPort, posID, delMark, remark,
        itemCode, refKPType;
};

struct OrderBatchBody {
    bool ok = false;
    QString reason;
    OrderBatchHeader header;
    std::vector<OrderBatchItem> items;  // may be empty: a header alone opens or tops up the order
};

// Lines are separated by `lineDelim` (the INI FieldDelim), fields by TAB. A line of blanks
// only is skipped; a line of TABs is an item line with empty fields.
OrderBatchBody parseOrderBatch(const QString& body, const QString& lineDelim);

// The numbering key of a new order's table: the area number and the table number formatted
// "00" each (area 1, table 5 gives "0105"; 100 or more keeps all its digits). A number that
// does not fit the 32-bit integer columns that store it, or a key longer than the 20
// characters of xxNO.NoCode, gives an empty key and the reason: the order fails alike on
// every database (SQLite would store what the others refuse).
struct TableNumberingKey {
    QString key;
    QString reason;
};

TableNumberingKey tableNumberingKey(double areaNo, double tblNo);

// RTNODR: the ORDERI row number, the quantity returned, the user and the remark.
struct ItemReturnBody {
    bool ok = false;
    QString reason;
    double rno = 0;
    double qty = 0;
    QString user;
    QString remark;
};

ItemReturnBody parseItemReturn(const QString& body);

}  // namespace tcpsrv
