#pragma once
#include <QDateTime>
#include <QString>

namespace tcpsrv {

class DbConnection;

// What a ticket procedure needs from the request that prints it. Tickets are built inside
// the request (numbers drawn, rows read, bytes or page operations produced) and then handed
// to the delivery queue of their destination.
struct PrintContext {
    DbConnection& db;       // the request's main connection
    QString orderNoBy;      // numbering date "YYYYMMDD" of the order or return
    QString curOpDate;      // business date "YYYY/MM/DD" printed on the tickets
    QDateTime now = QDateTime::currentDateTime();  // print time shown on tickets
};

}  // namespace tcpsrv
