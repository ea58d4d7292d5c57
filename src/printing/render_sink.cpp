/*
 * A ticket sink that prints nothing and saves each ticket as PNG pages in a folder, optionally
 * with a text file of the laid-out lines for each page. A raw ticket becomes one picture of its
 * init and body bytes. A page job is laid out, rendered to images, and any layout problems are
 * logged. Both go through write, which under the mutex numbers the ticket and records each saved
 * path, or sets the flag that failed() reports.
 */
#include "printing/render_sink.h"

#include <QFile>
#include <QImage>
#include <cstdio>
#include "core/logs.h"
#include "printing/page_layout.h"
#include "printing/page_layout_text.h"
#include "printing/page_raw_picture.h"
#include "printing/page_renderer.h"

namespace tcpsrv {

namespace {

// A file name part without the characters file systems refuse.
QString fileSafe(QString text) {
    // A space counts as a bad character too, and control characters below 32 are also replaced.
    // The result is cut to 80 characters.
    static const QString bad = QStringLiteral("/\\:*?\"<>| ");
    for (QChar& c : text)
        if (bad.contains(c) || c.unicode() < 32)
            c = u'_';
    return text.left(80);
}

}  // namespace

RenderSink::RenderSink(const QString& folder, bool layoutText) : dir_(folder), layoutText_(layoutText) {}

// Any non-empty printer name counts as installed.
bool RenderSink::isPrinterInstalled(const QString& printer) { return !printer.isEmpty(); }

bool RenderSink::isPortReady(const PortRoute& port) { return isPortName(port.name); }

void RenderSink::deliver(RawTicket ticket) {
    write(ticket.port.name, ticket.procedure, {rawTicketPicture(ticket.init + ticket.body)});
}

void RenderSink::deliver(PageJob job) {
    const LaidOutDocument laid = layoutDocument(job.document, job.baseFont);
    std::vector<QStringList> texts;
    if (layoutText_) {
        texts.resize(laid.pages.size());
        for (const QString& line : layoutText(laid))
            texts[size_t(line.section(u'\t', 0, 0).toInt() - 1)] << line;
    }
    write(job.printer, laid.name.isEmpty() ? QStringLiteral("ticket") : laid.name, renderToImages(laid), texts);
    if (!laid.problems.isEmpty()) {
        const QString text = QStringLiteral("列印失敗:%1 [%2] %3")
                                 .arg(job.printer, job.document.name(), laid.problems.join(QStringLiteral("; ")));
        WriteLog(text);
        DispElaMsg(text);
    }
}

void RenderSink::write(const QString& printer, const QString& title, const std::vector<QImage>& pages,
                       const std::vector<QStringList>& texts) {
    std::lock_guard lock(mutex_);
    // The counter rises once per ticket, even when none of its pages can be saved.
    const int ticket = ++tickets_;
    for (size_t p = 0; p < pages.size(); ++p) {
        // Ticket 3 for printer "LPT1" and title "frm X" gives "03-LPT1-frm_X-p1.png".
        const QString name = QStringLiteral("%1-%2-%3-p%4.png")
                                 .arg(ticket, 2, 10, QLatin1Char('0'))
                                 .arg(fileSafe(printer), fileSafe(title))
                                 .arg(p + 1);
        const QString path = dir_.filePath(name);
        bool saved = pages[p].save(path);
        if (saved && p < texts.size()) {
            // The text file shares the PNG's path with ".png" replaced by ".txt". It is written
            // only when the layout text is enabled and the image saved.
            QFile text(path.left(path.size() - 4) + QStringLiteral(".txt"));
            saved = text.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                    text.write((texts[p].join(u'\n') + u'\n').toUtf8()) >= 0;
        }
        if (saved) {
            files_ << path;
        } else {
            std::fprintf(stderr, "tcpsrv: cannot write %s\n", path.toLocal8Bit().constData());
            // A page that fails does not stop the remaining pages from being written.
            failed_ = true;
        }
    }
}

QStringList RenderSink::files() const {
    std::lock_guard lock(mutex_);
    return files_;
}

bool RenderSink::failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

}  // namespace tcpsrv
