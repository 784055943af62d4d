#include "shell/ui/ProgramStart.h"

#include "platform/core/ProgramFolder.h"
#include "platform/ui/qt/GuardedApplication.h"
#include "platform/ui/qt/QtPrompt.h"
#include "shell/datamodule/DMForm.h"

#include <QApplication>
#include <QFont>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

const char* const kTranslatorName = "QtChineseTexts";

// The texts of Qt's dialogs that its Chinese catalogue lacks (the file dialog's kinds of entry,
// named in a context the catalogue predates).
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 || !sourceText)
            return {};
        static const QHash<QByteArray, QString> texts = {
            {"Folder", QStringLiteral("文件夹")},     {"File", QStringLiteral("文件")},
            {"%1 File", QStringLiteral("%1 文件")},   {"Drive", QStringLiteral("驱动器")},
            {"Shortcut", QStringLiteral("快捷方式")}, {"Alias", QStringLiteral("别名")}};
        return texts.value(QByteArray(sourceText));
    }
};

// "qt" is the catalogue of every Qt module (qtbase among them); where only the base module's
// texts are installed, those. The missing texts come on top.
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
            break;
        delete translator;
    }
    auto* missing = new MissingQtTexts(app);
    missing->setObjectName(QLatin1String(kTranslatorName));
    QCoreApplication::installTranslator(missing);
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

void UseChineseSystemDates() {
    const QByteArray all = qgetenv("LC_ALL");
    if (all.startsWith("zh"))
        return;
    if (!all.isEmpty()) {
        // LC_ALL would win over LC_TIME: its value goes to the other categories instead.
        for (const char* category :
             {"LC_CTYPE", "LC_NUMERIC", "LC_COLLATE", "LC_MONETARY", "LC_MESSAGES"})
            if (qgetenv(category).isEmpty())
                qputenv(category, all);
        qunsetenv("LC_ALL");
    }
    qputenv("LC_TIME", "zh_CN.UTF-8");
}

int RunProgram(int argc, char* argv[], const std::function<int(GuardedApplication&)>& body) {
    // 1. The application object, on Chinese dates from the first look at the system locale.
    UseChineseSystemDates();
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
