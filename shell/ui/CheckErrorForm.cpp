/*
 * Runs ProductCheck over the main connection, shows the text it returns in a read-only memo and
 * prints that memo on request. The check reports its progress through a callback that drives the
 * progress bar. Printing works from the memo's current content and does not run the check again.
 */
#include "shell/ui/CheckErrorForm.h"

#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ReportPreview.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/ProductCheck.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/ToolButtons.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

TFormCheckError::TFormCheckError(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormCheckError"));
    setWindowTitle(QStringLiteral("商品资料检测"));
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    addToolButtons<TFormCheckError>(this, tools,
                                    {{"tbJC", "检验[&J]", &TFormCheckError::tbJCClick},
                                     {"tbPrint", "打印[&P]", &TFormCheckError::tbPrintClick},
                                     {"tbExit", "退出[&E]", &TFormCheckError::tbExitClick}});
    tools->addStretch();
    root->addLayout(tools);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    root->addWidget(Memo1, 1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    root->addWidget(ProgressBar1);
    resize(640, 480);
}

TFormCheckError::~TFormCheckError() = default;

void TFormCheckError::tbJCClick() {
    if (!FormDM)
        return;
    // Cleared before the run, so a check that fails leaves an empty memo and not the previous
    // result.
    Memo1->clear();
    try {
        // Lives only inside the try block, so it is destroyed before either the warning or the
        // completion message appears.
        const WaitCursor wait;
        ProductCheck check(FormDM->MainConnection);
        const QString text = check.run([this](int step, int count) {
            // Step 0 sets up the bar from the count, later steps only move it. A count of 8 gives
            // the range 1 to 8 starting at 1; a count of 0 gives 0 to 1 starting at 0, which
            // avoids the 0 to 0 range that Qt shows as a busy indicator.
            if (step == 0) {
                ProgressBar1->setRange(qMin(1, count), qMax(1, count));
                ProgressBar1->setValue(qMin(1, count));
            } else {
                ProgressBar1->setValue(step);
            }
        });
        Memo1->setPlainText(text);
    } catch (const std::exception& e) {
        Prompt::instance().warn(QString::fromUtf8(e.what()));
        return;
    }
    Prompt::instance().message(this, QStringLiteral("检测完成！"), QStringLiteral("提示："),
                               MB::OK | MB::ICONINFORMATION);
}

void TFormCheckError::tbPrintClick() {
    QPrinter printer;
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    PreparePrintDialog(dialog);
    dialog.setWindowTitle(windowTitle());
    // Cancelling the dialog returns before a document is built, so nothing is printed.
    if (Prompt::instance().runModal(&dialog) != QDialog::Accepted)
        return;
    // A separate document made from the plain text is laid out for the printer's pages,
    // independent of the memo's width on screen.
    QTextDocument doc;
    doc.setPlainText(Memo1->toPlainText());
    doc.print(&printer);
    MendPrintedPdf(printer);
}

void TFormCheckError::tbExitClick() {
    reject();
}
