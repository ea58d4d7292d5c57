#pragma once
#include <QString>
#include <QStringList>

namespace tcpsrv::cli {

// One reply split into its fields: system code (4), type (6), result code (2), count (6)
// and the text after them.
struct Reply {
    QString apid;
    QString type;
    QString code;
    QString count;
    QString text;
    bool complete = false;  // at least the 18 header characters

    bool ok() const { return complete && code == QLatin1String("00"); }
};

Reply splitReply(const QString& reply);

// What a result code means, in a few words ("success", "wrong connection password", ...).
QString codeMeaning(const QString& code);

// A record stream ("names;[DBType_...;]record;...;RECORD_n") cut into its parts.
struct RecordStream {
    QStringList names;
    QStringList types;  // empty without a type segment
    QList<QStringList> records;
    int declaredCount = 0;
};

// True when `text` ends with the end marker of a record stream.
bool parseRecordStream(const QString& text, RecordStream* stream);

// Rows separated by ";" with the same number of TAB-separated fields each, the first row
// the names (the file, index, schema and settings listings). False otherwise.
bool parseRowList(const QString& text, RecordStream* stream);

// Columns a text takes on a terminal: wide (CJK) characters count two.
int displayWidth(QStringView text);

// The records as an aligned table: a header line, a rule, one line per record.
QString formatTable(const RecordStream& stream);

// Control characters (ticket bytes) written as \xNN; line breaks and TAB kept.
QString printable(QStringView text);

// The whole reply, readably: a header line with its fields, then the text (a table for
// record streams).
QString formatReply(const QString& reply);

}  // namespace tcpsrv::cli
