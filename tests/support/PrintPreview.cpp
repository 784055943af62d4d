/*
 * Queues a modal handler that redirects the preview's printer to a PDF file and has the program
 * paint into it.
 */
#include "tests/support/PrintPreview.h"

#include "tests/support/ScriptedPrompt.h"

#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>

void answerPreviewToPdf(ScriptedPrompt& prompt, const QString& pdf, QPageLayout* layout) {
    prompt.answerModal([pdf, layout](QDialog* dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
        if (!preview)
            return 0;
        QPrinter* printer = preview->printer();
        // Copied before the printer is switched to PDF, so it is the layout the program set.
        if (layout)
            *layout = printer->pageLayout();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        // The program's own paint slot draws the pages, now into the file.
        emit preview->paintRequested(printer);
        return 0;
    });
}
