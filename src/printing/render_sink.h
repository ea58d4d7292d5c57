#pragma once
#include <QDir>
#include <QStringList>
#include <mutex>
#include "printing/ticket_sink.h"

namespace tcpsrv {

// The ticket sink of the ticket pictures: every ticket becomes PNG pictures in a folder,
// one per page, at once and in the order the tickets come ("01-PRINTER-TITLE-p1.png";
// raw tickets are titled by their procedure). Every printer name and every port name
// counts as installed, so the tickets of printers this machine does not have are drawn.
// With `layoutText`, every page picture of a page ticket gets a text file beside it
// (".txt" for ".png") with the page's laid-out items (page_layout_text.h).
class RenderSink : public TicketSink {
public:
    explicit RenderSink(const QString& folder, bool layoutText = false);

    bool isPrinterInstalled(const QString& printer) override;
    bool isPortReady(const PortRoute& port) override;
    void deliver(RawTicket ticket) override;
    void deliver(PageJob job) override;

    // The pictures written, in order.
    QStringList files() const;
    // True when a picture could not be written.
    bool failed() const;

private:
    void write(const QString& printer, const QString& title, const std::vector<QImage>& pages,
               const std::vector<QStringList>& texts = {});

    QDir dir_;
    bool layoutText_ = false;
    mutable std::mutex mutex_;
    int tickets_ = 0;
    QStringList files_;
    bool failed_ = false;
};

}  // namespace tcpsrv
