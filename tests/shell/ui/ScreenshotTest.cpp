#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/MainForm.h"
#include "tests/shell/ui/UiTestForms.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The main window after an administrator's login, grabbed offscreen. OPTICAL_SCREENSHOT names a
// file to keep the picture in.
TEST(MainWindowScreenshot, GrabsTheWindowAfterLogin) {
    TestFolder folder;
    ScriptedPrompt prompt;
    const QFont previousFont = QApplication::font();
    // The window's texts are Chinese, so the application font is set to a CJK family before any
    // widget exists.
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    FormRegistry::instance().clear();
    FormRegistry::instance().registerChild(QStringLiteral("XS_XSD"), [](QWidget* owner) {
        auto* form = new TestChildForm(QStringLiteral("销售出库单"), owner);
        auto* layout = new QVBoxLayout(form);
        layout->addWidget(new QLabel(QStringLiteral("单据编号：2612210001"), form));
        layout->addStretch(1);
        return form;
    });
    ProductTitle = QStringLiteral("明镜眼镜连锁管理系统");
    CompanyName = QStringLiteral("光明眼镜");
    AccountSetName = QStringLiteral("测试帐套");
    OperatorName = QStringLiteral("管理员");
    ComputerName = QStringLiteral("POS-01");
    LoginName = QStringLiteral("admin");

    {
        // The inner block destroys the window before the registry is cleared and the font
        // restored.
        TFormMain main;
        main.resize(1280, 720);
        main.show();
        main.ShowNavigator();
        main.XS_XSDClick();
        QApplication::processEvents();
        const QImage image = main.grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), main.width());
        const QString target = qEnvironmentVariable("OPTICAL_SCREENSHOT");
        if (!target.isEmpty()) {
            EXPECT_TRUE(image.save(target));
        }
    }
    FormRegistry::instance().clear();
    QApplication::setFont(previousFont);
}

} // namespace
