#include "platform/ui/qt/GuardedApplication.h"

#include "platform/ui/Prompt.h"

#include <QLoggingCategory>
#include <exception>

namespace {

Q_LOGGING_CATEGORY(lcError, "optical.error")

// The text of the exception being handled; DbError and its kin carry UTF-8 in what().
QString currentErrorText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const QString name = receiver ? QString::fromLatin1(receiver->metaObject()->className()) +
                                            QLatin1Char(' ') + receiver->objectName()
                                      : QString();
        reportCurrentError(name.trimmed());
        return false;
    }
}

void GuardedApplication::reportCurrentError(const QString& where) {
    const QString text = currentErrorText();
    qCCritical(lcError).noquote() << where << "error:" << text;
    // A second failure while telling the first must not end the program either.
    try {
        Prompt::instance().message(nullptr, text, QStringLiteral("提示："),
                                   MB::OK | MB::ICONWARNING);
    } catch (...) {
        qCCritical(lcError) << "the error message could not be shown";
    }
}
