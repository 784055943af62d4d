#include "shell/ui/ProgramStart.h"

#include "platform/core/ProgramFolder.h"
#include "platform/ui/qt/GuardedApplication.h"
#include "platform/ui/qt/QtPrompt.h"
#include "shell/datamodule/DMForm.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

const char* const kTranslatorName = "QtChineseTexts";

// "qt" is the catalogue of every Qt module (qtbase among them); where only the base module's
// texts are installed, those.
void installQtTranslations() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<QTranslator*>(QLatin1String(kTranslatorName)))
        return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qt_zh_CN", "qtbase_zh_CN"}) {
        auto* translator = new QTranslator(app);
        translator->setObjectName(QLatin1String(kTranslatorName));
        if (translator->load(QLatin1String(catalogue), folder) &&
            QCoreApplication::installTranslator(translator))
            return;
        delete translator;
    }
}

} // namespace

QIcon ProgramIcon() {
    const QString file = ProgramFolder::resourcesPath() + QStringLiteral("images/program.png");
    QIcon icon(file);
    return icon.availableSizes().isEmpty() ? QIcon() : icon;
}

void PrepareApplication() {
    installQtTranslations();
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(ProgramIcon());
}

int RunProgram(int argc, char* argv[], const std::function<int(GuardedApplication&)>& body) {
    // 1. The application object.
    GuardedApplication app(argc, argv);
    PrepareApplication();
    QStringList args = app.arguments();
    ProgramFolder::initFromArguments(args);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));

    // 2. Formats: dates are always written "yyyy-mm-dd", times "hh:nn:ss" (DateFormats).
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    QtPrompt prompt;
    Prompt::install(&prompt);

    int exitCode = 0;
    try {
        exitCode = body(app);
    } catch (...) {
        // A failed start-up is told, never swallowed.
        GuardedApplication::reportCurrentError(QStringLiteral("start-up"));
        exitCode = 1;
    }
    TFormDM::CloseAll();
    CloseIniFiles();
    TFormDM::ReleaseStartupLock();
    Prompt::install(nullptr);
    return exitCode;
}
