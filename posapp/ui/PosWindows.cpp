#include "posapp/ui/PosWindows.h"

#include "platform/ui/Prompt.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"

#include <QDialog>

namespace PosWindows {

int runByName(QWidget* owner, const QString& windowClass, const QString& caption) {
    QDialog* dialog = BillWindows::contains(windowClass)
                          ? BillWindows::createDialog(windowClass, owner, QString())
                          : FormRegistry::instance().createDialog(windowClass, owner);
    if (!dialog) {
        Prompt::instance().message(
            owner, QStringLiteral("本版本中还没有[") + caption + QStringLiteral("]窗口！"),
            QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
        return 0;
    }
    return FormRegistry::runAndFree(dialog);
}

} // namespace PosWindows
