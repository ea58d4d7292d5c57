#pragma once
#include <QDateTime>
#include <QString>
#include "core/console.h"
#include "core/server_config.h"
#include "core/server_state.h"
#include "core/settings_store.h"
#include "db/service_snapshot.h"

namespace tcpsrv {

class DbConnection;
class PrintForms;
class TicketSink;

// What a ticket procedure needs from the request that prints it. Tickets are built inside
// the request (numbers drawn, rows read, bytes or page operations produced) and then handed
// to the ticket sink, which delivers them to their destination.
struct PrintContext {
    DbConnection& db;                // the request's main connection
    const ServerConfig& config;      // AmtFmt, CustName, PORTS, program name ...
    const ServiceSnapshot& service;  // database kind, PrintOrderNoAmt
    ServerState& state;              // StatusMsg
    Console& console;                // notices and the status line
    SettingsStore& settings;         // printer routing and print options (application "VQ3")
    PrintForms& forms;               // the two print forms' settings, loaded on first use
    TicketSink& tickets;             // where finished tickets go
    QString orderNoBy;               // numbering date "YYYYMMDD" of the order or return
    QString curOpDate;               // business date "YYYY/MM/DD" printed on the tickets
    QDateTime now;                   // print time shown on tickets (from the platform clock)
};

}  // namespace tcpsrv
