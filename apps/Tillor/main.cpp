#include "platform/ui/qt/GuardedApplication.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/ProgramStart.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    return RunProgram(argc, argv, [](GuardedApplication& app) {
        OpenIniFiles();
        if (TFormDM::ApplyStartupTitle(QStringLiteral("前台")) == TFormDM::StartupOk) {
            FormDM = new TFormDM(&app);
            TFormDM::GetHostInfo();
            TFormDM::ApplySkin();
        }
        return 0;
    });
}
