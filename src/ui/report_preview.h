#pragma once
#include <QDialog>
#include <functional>
#include "ui/report_pages.h"

class QPushButton;
class QScrollArea;

namespace tcpsrv {

class ReportPageView;

// The report preview: shows a report page by page, prints one page or all of them, and
// lets the operator choose the printer. A click on the button bar toggles between the
// whole page and the 80 % zoom.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // Prints the given pages (0-based) on the printer of that name ("" the default one).
    using PrintPages = std::function<bool(const ReportPages& pages, const QList<int>& indexes,
                                          const QString& printerName, QString* error)>;
    // Asks which printer to use; false when the operator cancelled.
    using ChoosePrinter = std::function<bool(QString* printerName)>;

    // `customerName`: INI CustName; `logoFile`: INI LogoFile (a missing file or one that is
    // not a picture gives pages without a logo).
    ReportPreview(const QString& customerName, const QString& logoFile, QWidget* parent = nullptr);

    // fvHeader and fvProgID, set before the document ends.
    void setHeader(const QString& header) { header_ = header; }
    void setProgramId(const QString& id) { programId_ = id; }
    // Ends the document: lays it out, decorates every page and shows the first one.
    void endDocument(const PageDocument& body);

    int pageCount() const;
    int currentPage() const { return current_; }  // 1-based; 0 on an empty document
    bool wholePage() const { return wholePage_; }
    const ReportPages& pages() const { return pages_; }

    void setPrintPages(PrintPages print) { print_ = std::move(print); }
    void setChoosePrinter(ChoosePrinter choose) { choose_ = std::move(choose); }

    void showPage(int page);
    void toggleZoom();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void printAll(const QString& printerName, const QString& procedure);
    void printCurrent();
    void choosePrinterAndPrint();
    void updateButtons();

    QString customerName_;
    QImage logo_;
    QString header_;
    QString programId_;
    ReportPages pages_;
    int current_ = 0;
    bool wholePage_ = true;
    PrintPages print_;
    ChoosePrinter choose_;
    QWidget* bar_;
    ReportPageView* view_;
    QScrollArea* scroll_;
    QPushButton* first_;
    QPushButton* previous_;
    QPushButton* next_;
    QPushButton* last_;
    QPushButton* printAll_;
    QPushButton* printPage_;
};

// Prints report pages through the system's print support; `printerName` "" is the
// default printer. False with `error` when no printer is installed or the job fails.
bool printReportPages(const ReportPages& pages, const QList<int>& indexes, const QString& printerName, QString* error);

}  // namespace tcpsrv
