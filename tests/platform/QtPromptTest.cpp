/*
 * Checks that a message box with a short text still grows wide enough for its window title.
 */
#include "platform/ui/qt/QtPrompt.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Shows one message box through the program's prompt and reports the box as it stood.
struct Shown {
    int width = 0;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// The timer is set before the prompt runs because message() holds control until the box closes;
// the callback fires inside that wait. If no message box is active, the defaults of Shown come
// back.
Shown showBox(const QString& text, const QString& caption, int flags) {
    Shown shown;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown.width = box->width();
            shown.title = box->windowTitle();
            shown.icon = box->icon();
            // Closes the box, without which message() would not return.
            box->accept();
        }
    });
    QtPrompt prompt;
    prompt.message(nullptr, text, caption, flags);
    return shown;
}

TEST(QtPrompt, AShortMessageIsStillWideEnoughForItsTitle) {
    const QString caption = QStringLiteral("明镜眼镜连锁管理系统 Ver16.0512 提示");
    const Shown shown =
        showBox(QStringLiteral("保存成功！"), caption, MB::OK | MB::ICONINFORMATION);
    EXPECT_EQ(shown.title, caption);
    EXPECT_EQ(shown.icon, QMessageBox::Information);
    // Measured in a label's font, with 100 pixels added for the rest of the title bar.
    const int titleText = QLabel().fontMetrics().horizontalAdvance(caption);
    EXPECT_GE(shown.width, titleText + 100) << shown.width << " for a title of " << titleText;
}

} // namespace
