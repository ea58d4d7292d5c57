#pragma once
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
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

// Delivers page documents with one serial lane per printer: a ticket is built inside the
// request and handed over here, so no request waits for layout, rendering or the spooler,
// and the documents of one printer never interleave (a station slip and its item slips
// leave in order). Lanes of different printers run side by side.
class PagePrintQueue {
public:
    // Lays out, renders and spools one job; false with `error` when it failed.
    using Deliver = std::function<bool(const PageJob& job, QString* error)>;

    static PagePrintQueue& instance();

    void enqueue(PageJob job);
    // Blocks until every lane is empty (tests, the ticket renderer, shutdown).
    void waitIdle();
    // Replaces the delivery (the ticket renderer writes pictures instead of printing).
    void setDeliver(Deliver deliver);
    // The default delivery: layout, then the system printer of the job's name. A document
    // that writes the buzzer command calls `buzzer` with the printer name when one is set;
    // printers without a buzzer skip it.
    static bool printToSystem(const PageJob& job, QString* error);
    static void setBuzzer(std::function<void(const QString& printer)> buzzer);

private:
    PagePrintQueue();
    struct Lane {
        std::deque<PageJob> jobs;
        bool running = false;
    };
    void drain(const QString& printer);

    std::mutex mutex_;
    std::condition_variable idle_;
    std::map<QString, Lane> lanes_;
    int active_ = 0;
    Deliver deliver_;
};

}  // namespace tcpsrv
