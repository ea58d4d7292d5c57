/*
 * Hands each page job to the shared DeliveryQueue on a lane named "page:" plus the printer name,
 * so jobs for one printer run one after another. enqueue reads the current delivery under mutex_
 * and captures it in the task, so a later setDeliver only affects jobs queued after it. A failed
 * delivery is logged and shown to the operator rather than returned to the caller. The buzzer hook
 * sits behind its own mutex because the static printToSystem, which has no instance, calls it.
 */
#include "printing/page_print_queue.h"

#include "core/logs.h"
#include "printing/delivery_queue.h"
#include "printing/page_layout.h"
#include "printing/page_renderer.h"

namespace tcpsrv {

namespace {

std::mutex buzzerMutex;
std::function<void(const QString&)> buzzerHook;

}  // namespace

PagePrintQueue& PagePrintQueue::instance() {
    static PagePrintQueue queue;
    return queue;
}

void PagePrintQueue::setDeliver(Deliver deliver) {
    std::lock_guard lock(mutex_);
    deliver_ = std::move(deliver);
}

PagePrintQueue::Deliver PagePrintQueue::deliver() const {
    std::lock_guard lock(mutex_);
    // An empty delivery falls back to printToSystem, which is how setDeliver with an empty
    // function restores printing.
    return deliver_ ? deliver_ : Deliver(&PagePrintQueue::printToSystem);
}

void PagePrintQueue::setBuzzer(std::function<void(const QString&)> buzzer) {
    std::lock_guard lock(buzzerMutex);
    buzzerHook = std::move(buzzer);
}

void PagePrintQueue::enqueue(PageJob job) {
    const QString lane = QStringLiteral("page:") + job.printer;
    DeliveryQueue::instance().submit(lane, [deliver = deliver(), job = std::move(job)] {
        QString error;
        if (!deliver(job, &error)) {
            const QString text = QStringLiteral("列印失敗:%1 [%2] %3").arg(job.printer, job.document.name(), error);
            WriteLog(text);
            DispElaMsg(text);
        }
    });
}

bool PagePrintQueue::waitIdle(int timeoutMs) { return DeliveryQueue::instance().waitIdle(timeoutMs); }

bool PagePrintQueue::printToSystem(const PageJob& job, QString* error) {
    const LaidOutDocument laid = layoutDocument(job.document, job.baseFont);
    if (!laid.problems.isEmpty())
        ErrLog(QStringLiteral("PagePrintQueue"), Failure{1, laid.problems.join(QStringLiteral("; "))});
    if (!renderToPrinter(laid, job.printer, error))
        return false;
    if (laid.buzzer) {
        std::lock_guard lock(buzzerMutex);
        if (buzzerHook)
            buzzerHook(job.printer);
    }
    return true;
}

}  // namespace tcpsrv
