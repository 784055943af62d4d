#pragma once

#include "platform/print/ReportDocument.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPrintDialog;
class QPrinter;
class QScrollArea;
class QToolButton;

// After painting on a printer that writes a PDF file ("打印到文件"): the file's text layer
// names ideographs, not the radicals that share their glyphs (PdfTextLayer).
void MendPrintedPdf(const QPrinter& printer);

// Before a print dialog is run: its printer list is filled only when it shows, after the dialog
// was sized, and would be cut ("打印到文件("); the list takes room for a name of 20 characters
// from the start.
void PreparePrintDialog(QPrintDialog& dialog);

// The print preview of a prepared report: page through, zoom, print on a printer chosen in the
// printer dialog, or save as a PDF file. Modal; shown through Prompt by its caller.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(QWidget* owner, ReportDocument document, const QString& title);
    ~ReportPreview() override;

    const ReportDocument& document() const { return document_; }
    int currentPage() const { return page_; } // 0-based
    double zoom() const { return zoom_; }     // 1.0 = real size

    void firstPageClick();
    void priorPageClick();
    void nextPageClick();
    void lastPageClick();
    void setZoom(double zoom);
    // "打印[&P]": the printer dialog, then every page and copy.
    void printClick();
    // "保存PDF[&S]": asks for the file name; a write error is reported.
    void savePdfClick();

    QLabel* lbPage = nullptr;
    QComboBox* cbZoom = nullptr;

private:
    class PageView;
    void showPage(int page);

    ReportDocument document_;
    QString title_;
    int page_ = 0;
    double zoom_ = 1.0;
    PageView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};
