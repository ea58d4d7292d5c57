#include "printing/page_print_queue.h"

#include <QThreadPool>
#include "core/logs.h"
#include "printing/page_layout.h"
#include "printing/page_renderer.h"

namespace tcpsrv {

namespace {

std::mutex buzzerMutex;
std::function<void(const QString&)> buzzerHook;

QThreadPool& lanePool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

}  // namespace

PagePrintQueue::PagePrintQueue() : deliver_(&PagePrintQueue::printToSystem) {}

PagePrintQueue& PagePrintQueue::instance() {
    static PagePrintQueue queue;
    return queue;
}

void PagePrintQueue::setDeliver(Deliver deliver) {
    std::lock_guard lock(mutex_);
    deliver_ = deliver ? std::move(deliver) : Deliver(&PagePrintQueue::printToSystem);
}

void PagePrintQueue::setBuzzer(std::function<void(const QString&)> buzzer) {
    std::lock_guard lock(buzzerMutex);
    buzzerHook = std::move(buzzer);
}

void PagePrintQueue::enqueue(PageJob job) {
    const QString printer = job.printer;
    {
        std::lock_guard lock(mutex_);
        Lane& lane = lanes_[printer];
        lane.jobs.push_back(std::move(job));
        if (lane.running)
            return;
        lane.running = true;
        ++active_;
    }
    lanePool().start([this, printer] { drain(printer); });
}

void PagePrintQueue::drain(const QString& printer) {
    for (;;) {
        PageJob job;
        Deliver deliver;
        {
            std::lock_guard lock(mutex_);
            Lane& lane = lanes_[printer];
            if (lane.jobs.empty()) {
                lane.running = false;
                --active_;
                idle_.notify_all();
                return;
            }
            job = std::move(lane.jobs.front());
            lane.jobs.pop_front();
            deliver = deliver_;
        }
        QString error;
        bool ok = false;
        try {
            ok = deliver(job, &error);
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        }
        if (!ok) {
            const QString text = QStringLiteral("列印失敗:%1 [%2] %3").arg(job.printer, job.document.name(), error);
            WriteLog(text);
            DispElaMsg(text);
        }
    }
}

void PagePrintQueue::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return active_ == 0; });
}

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
