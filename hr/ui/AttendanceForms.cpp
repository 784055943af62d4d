/*
 * Registers the attendance window under "FZ_KQ" and installs the function through which a
 * fingerprint is captured in a dialog.
 */
#include "hr/ui/FingerprintForm.h"
#include "hr/ui/HrForms.h"
#include "hr/ui/KQ_MainForm.h"
#include "shell/business/BLL_2.h"
#include "shell/ui/FormRegistry.h"

#include <QApplication>

void RegisterAttendanceForms() {
    FormRegistry::instance().registerModal(QStringLiteral("FZ_KQ"),
                                           [](QWidget* owner) { return new TFormKQ_Main(owner); });
    // "设备(1)": the staff form's fingerprint comes from the reader dialog.
    FingerprintExchange::setDialogCapture([] {
        TFormFingerprint* dialog =
            TFormFingerprint::CreateByMode(QApplication::activeWindow(), QStringLiteral("1"));
        QString captured;
        // The template is copied out inside the callback, because runAndFree frees the dialog and
        // its Template cannot be read afterwards.
        FormRegistry::runAndFree(dialog, [&](QDialog*, int) { captured = dialog->Template; });
        return captured;
    });
}
