#include "ui/report_preview.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <mutex>
#include "core/logs.h"
#include "printing/page_printers.h"

namespace tcpsrv {

namespace {

constexpr double kTwipsPerInch = 1440;
constexpr double kZoom = 0.8;

}  // namespace

// The page shown: the whole sheet fitted into the view, or the sheet at 80 % of its size.
class ReportPageView : public QWidget {
public:
    explicit ReportPageView(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("vsp")); }

    void display(const ReportPages* pages, int index, bool wholePage) {
        pages_ = pages;
        index_ = index;
        wholePage_ = wholePage;
        if (!wholePage_) {
            const double dpi = logicalDpiX();
            setFixedSize(int(ReportSheet::kWidth * kZoom * dpi / kTwipsPerInch) + 2 * kMargin,
                         int(ReportSheet::kHeight * kZoom * dpi / kTwipsPerInch) + 2 * kMargin);
        } else {
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().dark());
        if (!pages_ || index_ < 0 || index_ >= int(pages_->document.pages.size())) return;
        const QRectF room = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
        double scale = kZoom * logicalDpiX() / kTwipsPerInch;  // pixels per twip
        if (wholePage_) scale = std::min(room.width() / ReportSheet::kWidth, room.height() / ReportSheet::kHeight);
        const QSizeF sheet(ReportSheet::kWidth * scale, ReportSheet::kHeight * scale);
        const QPointF origin(room.left() + std::max(0.0, (room.width() - sheet.width()) / 2), room.top());
        painter.fillRect(QRectF(origin, sheet), Qt::white);
        painter.translate(origin);
        paintReportPage(painter, *pages_, index_, scale * kTwipsPerInch, scale * kTwipsPerInch);
    }

private:
    static constexpr int kMargin = 8;
    const ReportPages* pages_ = nullptr;
    int index_ = -1;
    bool wholePage_ = true;
};

ReportPreview::ReportPreview(const QString& customerName, const QString& logoFile, QWidget* parent)
    : QDialog(parent), customerName_(customerName), logo_(loadLogo(logoFile)), print_(printReportPages) {
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("報表預覽畫面"));
    choose_ = [this](QString* printerName) {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted) return false;
        *printerName = printer.printerName();
        return true;
    };

    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("buttonBar"));
    bar_->installEventFilter(this);
    bar_->setToolTip(QStringLiteral("整頁 / 80%"));
    auto* buttons = new QHBoxLayout(bar_);
    auto button = [&](const QString& caption, const QString& name, const QString& tip = QString()) {
        auto* b = new QPushButton(caption, bar_);
        b->setObjectName(name);
        if (!tip.isEmpty()) b->setToolTip(tip);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* setup = button(QStringLiteral("指定印表機"), QStringLiteral("cmdSetupPrinter"));
    first_ = button(QStringLiteral("|◀"), QStringLiteral("cmdFirst"), QStringLiteral("第一頁"));
    previous_ = button(QStringLiteral("◀"), QStringLiteral("cmdPrevious"), QStringLiteral("上一頁"));
    next_ = button(QStringLiteral("▶"), QStringLiteral("cmdNext"), QStringLiteral("下一頁"));
    last_ = button(QStringLiteral("▶|"), QStringLiteral("cmdLast"), QStringLiteral("最後一頁"));
    printPage_ = button(QStringLiteral("列印本頁"), QStringLiteral("cmdPrintPage"));
    printAll_ = button(QStringLiteral("&P 列印"), QStringLiteral("cmdPrint"));
    QPushButton* save = button(QStringLiteral("存檔"), QStringLiteral("cmdSave"));
    save->hide();
    buttons->addStretch();
    QPushButton* close = button(QStringLiteral("離開"), QStringLiteral("cmdExit"));

    connect(first_, &QPushButton::clicked, this, [this] { showPage(1); });
    connect(previous_, &QPushButton::clicked, this, [this] {
        if (current_ > 1) showPage(current_ - 1);
    });
    connect(next_, &QPushButton::clicked, this, [this] {
        if (current_ < pageCount()) showPage(current_ + 1);
    });
    connect(last_, &QPushButton::clicked, this, [this] { showPage(pageCount()); });
    connect(printPage_, &QPushButton::clicked, this, &ReportPreview::printCurrent);
    connect(printAll_, &QPushButton::clicked, this, [this] { printAll(QString(), QStringLiteral("cmdPrint_Click")); });
    connect(setup, &QPushButton::clicked, this, &ReportPreview::choosePrinterAndPrint);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    view_ = new ReportPageView(this);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(view_);
    scroll_->setWidgetResizable(true);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    layout->addWidget(scroll_, 1);
    resize(900, 1000);
    updateButtons();
}

int ReportPreview::pageCount() const { return int(pages_.document.pages.size()); }

void ReportPreview::endDocument(const PageDocument& body) {
    ReportDecoration decoration{customerName_, header_, programId_, QDateTime::currentDateTime(), logo_};
    pages_ = layoutReport(body, decoration);
    if (!pages_.document.problems.isEmpty())
        ErrLogBox(QStringLiteral("frmPrint_vsp_EndDoc"), Failure{-1, pages_.document.problems.join(QStringLiteral("; "))});
    current_ = pageCount() > 0 ? 1 : 0;
    view_->display(&pages_, current_ - 1, wholePage_);
    updateButtons();
}

void ReportPreview::showPage(int page) {
    if (page < 1 || page > pageCount()) return;
    current_ = page;
    view_->display(&pages_, current_ - 1, wholePage_);
    updateButtons();
}

void ReportPreview::toggleZoom() {
    wholePage_ = !wholePage_;
    scroll_->setWidgetResizable(wholePage_);
    view_->display(&pages_, current_ - 1, wholePage_);
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == bar_ && event->type() == QEvent::MouseButtonPress) {
        toggleZoom();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ReportPreview::updateButtons() {
    const bool any = pageCount() > 0;
    printPage_->setEnabled(any);
    first_->setEnabled(any);
    last_->setEnabled(any);
    previous_->setEnabled(any);
    next_->setEnabled(any);
}

void ReportPreview::printAll(const QString& printerName, const QString& procedure) {
    if (pageCount() == 0) return;
    QList<int> all;
    for (int i = 0; i < pageCount(); ++i) all << i;
    printAll_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool printed = print_(pages_, all, printerName, &error);
    QApplication::restoreOverrideCursor();
    printAll_->setEnabled(true);
    if (!printed) ErrLogBox(procedure, Failure{-1, error});
}

void ReportPreview::printCurrent() {
    if (current_ < 1) return;
    QString error;
    if (!print_(pages_, {current_ - 1}, QString(), &error)) ErrLogBox(QStringLiteral("cmdPrintPage_Click"), Failure{-1, error});
}

void ReportPreview::choosePrinterAndPrint() {
    if (pageCount() == 0) return;
    QString printerName;
    if (!choose_ || !choose_(&printerName)) return;
    printAll(printerName, QStringLiteral("cmdSetupPrinter_Click"));
}

bool printReportPages(const ReportPages& pages, const QList<int>& indexes, const QString& printerName, QString* error) {
    std::lock_guard lock(printSupportMutex());
    QPrinterInfo info = printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
    if (info.isNull() && printerName.isEmpty() && !QPrinterInfo::availablePrinters().isEmpty())
        info = QPrinterInfo::availablePrinters().front();
    if (info.isNull()) {
        if (error)
            *error = printerName.isEmpty() ? QStringLiteral("沒有安裝印表機 (no printer is installed)")
                                           : QStringLiteral("no printer named %1").arg(printerName);
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(pages.document.name.isEmpty() ? QStringLiteral("tcpsrv") : pages.document.name);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    if (!printer.isValid()) {
        if (error) *error = QStringLiteral("printer %1 is not usable").arg(info.printerName());
        return false;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error) *error = QStringLiteral("printer %1 cannot be opened").arg(info.printerName());
        return false;
    }
    bool first = true;
    for (int index : indexes) {
        if (!first && !printer.newPage()) {
            if (error) *error = QStringLiteral("printer %1 refused a new page").arg(info.printerName());
            painter.end();
            return false;
        }
        first = false;
        paintReportPage(painter, pages, index, printer.logicalDpiX(), printer.logicalDpiY());
    }
    return painter.end();
}

}  // namespace tcpsrv
