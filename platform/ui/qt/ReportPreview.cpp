/*
 * Shows one page of a finished document at a time in a scrolled view and passes the whole document
 * on to a printer or a PDF file. The page buttons and keys end in showPage, which bounds the page
 * number, renews the label and asks the view to repaint. The view keeps no state of its own: while
 * painting it reads the document, page and zoom from the dialog. A new zoom therefore has to be
 * stored before the view is measured and resized, and setZoom keeps that order before it calls
 * showPage.
 */
#include "platform/ui/qt/ReportPreview.h"

#include "platform/print/PdfTextLayer.h"
#include "platform/ui/Prompt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

class ReportPreview::PageView : public QWidget {
public:
    // The dialog is held in a pointer of its own because QScrollArea::setWidget gives the view
    // another parent later.
    explicit PageView(ReportPreview* preview) : QWidget(preview), preview_(preview) {}

    QSize pageSize() const {
        const QSizeF mm = preview_->document_.paperSize();
        // Pixels per millimetre, from dots per inch and zoom. At 96 dpi and zoom 1.0 this is about
        // 3.78, so paper of 210 x 297 mm becomes 793 x 1122 pixels, fractions cut off.
        const double perMm = logicalDpiX() / 25.4 * preview_->zoom_;
        return QSize(int(mm.width() * perMm), int(mm.height() * perMm));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        const QSize size = pageSize();
        // Centred across the width because setZoom may make the view wider than page and gaps: a
        // page 100 pixels wide in a view of 200 starts at x = 50.
        const QRect page((width() - size.width()) / 2, kGap, size.width(), size.height());
        // The shadow goes first; the white page then covers all but a strip of 3 pixels at the
        // right and bottom.
        p.fillRect(page.translated(3, 3), QColor(64, 64, 64));
        p.fillRect(page, Qt::white);
        preview_->document_.paintPage(p, preview_->page_, page);
    }

public:
    static constexpr int kGap = 12;

private:
    ReportPreview* preview_;
};

ReportPreview::ReportPreview(QWidget* owner, ReportDocument document, const QString& title)
    : QDialog(owner), document_(std::move(document)), title_(title) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览 - ") + title);
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    const struct {
        const char* name;
        const char* text;
        void (ReportPreview::*slot)();
    } buttons[] = {{"tbFirst", "首页", &ReportPreview::firstPageClick},
                   {"tbPrior", "上页", &ReportPreview::priorPageClick},
                   {"tbNext", "下页", &ReportPreview::nextPageClick},
                   {"tbLast", "末页", &ReportPreview::lastPageClick},
                   {"tbPrint", "打印[&P]", &ReportPreview::printClick},
                   {"tbPdf", "保存PDF[&S]", &ReportPreview::savePdfClick}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), this);
        button->setObjectName(QLatin1String(b.name));
        connect(button, &QPushButton::clicked, this, b.slot);
        tools->addWidget(button);
    }
    cbZoom = new QComboBox(this);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    for (int percent : {50, 75, 100, 125, 150, 200})
        cbZoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // Picks 100% before the signal is connected. Connected earlier, it would run setZoom while
    // view_ and lbPage are still null.
    cbZoom->setCurrentIndex(2);
    connect(cbZoom, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(cbZoom->itemData(i).toDouble()); });
    tools->addWidget(cbZoom);
    lbPage = new QLabel(this);
    lbPage->setObjectName(QStringLiteral("lbPage"));
    tools->addWidget(lbPage);
    tools->addStretch();
    auto* close = new QPushButton(QStringLiteral("关闭(&E)"), this);
    close->setObjectName(QStringLiteral("tbExit"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    tools->addWidget(close);
    root->addLayout(tools);

    scroll_ = new QScrollArea(this);
    view_ = new PageView(this);
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignHCenter);
    root->addWidget(scroll_, 1);
    // Shortcuts act for the whole window, so the scroll area does not use these keys for its own
    // scrolling.
    for (const auto& [key, slot] : {std::pair{Qt::Key_PageDown, &ReportPreview::nextPageClick},
                                    std::pair{Qt::Key_PageUp, &ReportPreview::priorPageClick},
                                    std::pair{Qt::Key_Home, &ReportPreview::firstPageClick},
                                    std::pair{Qt::Key_End, &ReportPreview::lastPageClick}})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, slot);
    resize(900, 760);
    // Comes last because it needs the combo box, the label and the view; it gives the view its
    // first size and the label its first text.
    setZoom(1.0);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::showPage(int page) {
    // Callers may pass a page outside the document: priorPageClick on page 0 passes -1 and stays
    // on 0. The inner max keeps the upper bound at 0 for a document without pages, since
    // std::clamp needs a lower bound no greater than the upper one.
    page_ = std::clamp(page, 0, std::max(0, document_.pageCount() - 1));
    lbPage->setText(QStringLiteral("第%1页 / 共%2页").arg(page_ + 1).arg(document_.pageCount()));
    view_->update();
}

void ReportPreview::firstPageClick() {
    showPage(0);
}
void ReportPreview::priorPageClick() {
    showPage(page_ - 1);
}
void ReportPreview::nextPageClick() {
    showPage(page_ + 1);
}
void ReportPreview::lastPageClick() {
    showPage(document_.pageCount() - 1);
}

void ReportPreview::setZoom(double zoom) {
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    // A zoom that is not in the list, such as 0.3, still applies; the combo box then keeps its
    // former entry.
    const int item = cbZoom->findData(zoom_);
    if (item >= 0) {
        // Without the blocker the new index would call setZoom again from within itself.
        const QSignalBlocker block(cbZoom);
        cbZoom->setCurrentIndex(item);
    }
    const QSize size = view_->pageSize();
    // Room for the gap on both sides: a page of 793 x 1122 gives a view of 817 x 1146.
    view_->setFixedSize(std::max(size.width() + 2 * PageView::kGap, 200),
                        size.height() + 2 * PageView::kGap);
    showPage(page_);
}

void ReportPreview::printClick() {
    QPrinter printer(QPrinter::HighResolution);
    // Puts the origin at the corner of the paper instead of inside the printer's margins.
    printer.setFullPage(true);
    printer.setDocName(title_);
    QPrintDialog dialog(&printer, this);
    PreparePrintDialog(dialog);
    if (Prompt::instance().runModal(&dialog) != QDialog::Accepted)
        return;
    try {
        document_.print(printer, true);
        // Works on the written file, so it has to follow print; when print throws, it is skipped
        // and the message is shown instead.
        MendPrintedPdf(printer);
    } catch (const LayoutError& e) {
        Prompt::instance().warn(e.text());
    }
}

void ReportPreview::savePdfClick() {
    const QString file = Prompt::instance().saveFileName(this, QStringLiteral("另存为"),
                                                         title_ + QStringLiteral(".pdf"),
                                                         QStringLiteral("PDF文件 (*.pdf)"));
    // An empty name ends the save without a message.
    if (file.isEmpty())
        return;
    try {
        document_.savePdf(file);
    } catch (const LayoutError& e) {
        Prompt::instance().warn(e.text());
    }
}

void MendPrintedPdf(const QPrinter& printer) {
    // Output to a real printer, or without a file name, leaves nothing to mend.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        PdfTextLayer::mendFile(printer.outputFileName());
}

void PreparePrintDialog(QPrintDialog& dialog) {
    // Looks up the list by its object name inside the dialog; a dialog without such a child is
    // left as it is.
    if (auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"))) {
        printers->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        printers->setMinimumContentsLength(20);
    }
}
