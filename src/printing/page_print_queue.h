#pragma once
#include <QString>
#include <functional>
#include <mutex>
#include "printing/page_document.h"

namespace tcpsrv {

// One page document on its way to a printer. `baseFont` is the load font of the print
// form that built it ("細明體" for the receipt form, "Arial" for the slip form).
struct PageJob {
    QString printer;
    QString baseFont;
    PageDocument document;
};

// Delivers page documents through the serial delivery queue, one lane per printer: a
// ticket is built inside the request and handed over here, so no request waits for layout,
// rendering or the spooler, and the documents of one printer never interleave (a station
// slip and its item slips leave in order).
class PagePrintQueue {
public:
    // Lays out, renders and spools one job; false with `error` when it failed.
    using Deliver = std::function<bool(const PageJob& job, QString* error)>;

    static PagePrintQueue& instance();

    void enqueue(PageJob job);
    // Blocks until every queued ticket has left (tests, the ticket renderer).
    bool waitIdle(int timeoutMs = 60000);
    // Replaces the delivery (the ticket renderer writes pictures instead of printing);
    // an empty function restores printing.
    void setDeliver(Deliver deliver);
    // The default delivery: layout, then the system printer of the job's name. A document
    // that writes the buzzer command calls `buzzer` with the printer name when one is set;
    // printers without a buzzer skip it.
    static bool printToSystem(const PageJob& job, QString* error);
    static void setBuzzer(std::function<void(const QString& printer)> buzzer);

private:
    PagePrintQueue() = default;
    Deliver deliver() const;

    mutable std::mutex mutex_;
    Deliver deliver_;
};

}  // namespace tcpsrv
