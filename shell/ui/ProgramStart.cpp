#include "shell/ui/ProgramStart.h"

#include "platform/core/ProgramFolder.h"

#include <QApplication>
#include <QLibraryInfo>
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
