#pragma once
#include <QDateTime>
#include <QString>
#include <optional>
#include "core/console.h"
#include "core/server_config.h"
#include "core/server_state.h"
#include "core/settings_store.h"
#include "db/service_snapshot.h"
#include "printing/print_settings.h"
#include "printing/ticket_rows.h"

namespace tcpsrv {

class DbConnection;
class PrintForms;
class TicketSink;

// What a ticket procedure needs from the request that prints it. Tickets are built inside
// the request (rows read, numbers drawn, bytes or page operations produced) and then handed
// to the ticket sink, which delivers them to their destination (or renders them).
struct PrintContext {
    DbConnection& db;                // the request's main connection
    const ServerConfig& config;      // AmtFmt, CustName, PORTS, Calendar, program name ...
    const ServiceSnapshot& service;  // database kind, PrintOrderNoAmt
    ServerState& state;              // StatusMsg
    Console& console;                // notices
    SettingsStore& settings;         // printer routing and print options (application "VQ3")
    PrintForms& forms;               // the two print forms' settings, loaded on first use
    TicketSink& tickets;             // where finished tickets go
    QString orderNoBy;               // numbering date "YYYYMMDD" of the order or return
    QString curOpDate;               // business date "YYYY/MM/DD" printed on the tickets
    QDateTime now;                   // print time shown on tickets (from the platform clock)
    // The open order header the first ticket of the batch read, for the batch's other tickets
    // (nothing that prints writes ORDERH, and a context prints one batch): one reading for
    // all of them, and every ticket of the batch shows the same header.
    std::optional<OrderHeaderRow> batchHeader = std::nullopt;

    // A printer routing setting or print option (application "VQ3", section "KP"), read
    // at the moment of use; "" when missing.
    QString kp(const QString& key) const { return kpSetting(settings, key); }
    // kp(key) is "Y".
    bool kpFlag(const QString& key) const { return kp(key) == QLatin1String("Y"); }
};

}  // namespace tcpsrv
