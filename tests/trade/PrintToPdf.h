#pragma once

#include "shell/ui/PrintFormatDesign.h"

#include <QPrinter>
#include <QString>

// Direct bill prints go to a PDF file while it lives.
struct PrintToPdf {
    explicit PrintToPdf(const QString& pdf) {
        BillPrinterSetup = [pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
        };
    }
    ~PrintToPdf() { BillPrinterSetup = nullptr; }
};
