/*
 * Opens a window by its class name, whether it is a bill window or a registered form, and returns
 * its modal result.
 */
#include "posapp/ui/PosWindows.h"

#include "platform/ui/Prompt.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"

#include <QDialog>

namespace PosWindows {

void maximise(QDialog* dialog) {
    // The flag is added to the present state, so other state flags survive.
    dialog->setWindowState(dialog->windowState() | Qt::WindowMaximized);
}

int runByName(QWidget* owner, const QString& windowClass, const QString& caption, bool maximised) {
    // Bill windows take precedence: a name found there is not looked up in the registry.
    QDialog* dialog = BillWindows::contains(windowClass)
                          ? BillWindows::createDialog(windowClass, owner, QString())
                          : FormRegistry::instance().createDialog(windowClass, owner);
    if (!dialog) {
        Prompt::instance().message(
            owner, QStringLiteral("本版本中还没有[") + caption + QStringLiteral("]窗口！"),
            QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
        // This equals QDialog::Rejected, so to the caller a missing window looks like a cancelled
        // one.
        return 0;
    }
    if (maximised)
        maximise(dialog);
    return FormRegistry::runAndFree(dialog);
}

} // namespace PosWindows
