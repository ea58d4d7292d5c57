#pragma once
#include <QByteArray>
#include <QString>
#include <mutex>
#include <optional>
#include "printing/page_document.h"
#include "printing/port_destination.h"

namespace tcpsrv {

// The KPMark of a station ticket, written to the station's items of the batch once the
// ticket has reached its printer (`slip`), or the failure mark "9999" once it is given up
// (with `failureText`, which names the station and the order, on the console). A station
// call of the slip form gives several documents; each carries the mark, and the last one
// (`last`) writes the slip.
struct SlipMark {
    QString orderPID;
    QString orderTime;
    QString kport;
    QString slip;
    QString failureText;
    bool last = true;
};

// A finished raw receipt ticket: `init` (ESC @) is written first, then the printer gets the
// port's initialisation wait, then `body`. A failure on the way to the port is reported
// under `procedure`.
struct RawTicket {
    QString procedure;
    PortRoute port;
    QByteArray init;
    QByteArray body;
    std::optional<SlipMark> mark;  // a station ticket
    QString request;  // the journaled order or return request that built it ("" for none)
};

// A finished page document for a named printer. `baseFont` is the load font of the print
// form that built it ("細明體" for the receipt form, "Arial" for the slip form).
struct PageJob {
    QString printer;
    QString baseFont;
    PageDocument document;
    std::optional<SlipMark> mark;  // a station slip document
    QString request;  // as for a raw ticket
};

// Where finished tickets go. The ticket procedures read their rows, build the ticket with
// its numbers, and hand it over here; the sink delivers it to its printer (the server) or
// renders it (the ticket pictures), so a request never waits for a printer.
class TicketSink {
public:
    virtual ~TicketSink() = default;

    // The checks a ticket procedure makes before it builds a ticket for a destination.
    virtual bool isPrinterInstalled(const QString& printer) = 0;
    virtual bool isPortReady(const PortRoute& port) = 0;

    virtual void deliver(RawTicket ticket) = 0;
    virtual void deliver(PageJob job) = 0;

    // True when the sink writes the KPMark of station tickets itself, once they are
    // delivered (SlipMark); otherwise the station procedures write it when they hand over.
    virtual bool marksOnDelivery() const { return false; }

    // Once the tickets handed over so far are durable, before any of them is delivered, the
    // sink settles the journaled request `request` (marks it done in the intake journal).
    // False when the sink keeps no spool: the caller settles it.
    virtual bool settleWhenSpooled(const QString& request) {
        (void)request;
        return false;
    }

    // Held by a stored batch while it builds and hands over its tickets. A request takes its
    // turn before it lets the next writer in, so the tickets of the batches reach every
    // destination in the order the batches were stored, with their numbers in that order.
    std::unique_lock<std::mutex> batchTurn() { return std::unique_lock(batchTurn_); }

private:
    std::mutex batchTurn_;
};

}  // namespace tcpsrv
