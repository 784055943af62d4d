/*
 * Runs the front-desk start-up from an empty program folder to the closing of the main window,
 * with scripted answers in place of a user. The answers given to prompt.answerModal are queued
 * before RunFrontDesk: the first meets the login dialog, the second the main window. Start-up
 * leaves its state in globals such as FormDM, which the checks read afterwards and TearDown takes
 * apart. The last test skips the start-up and fills those globals itself to look at the drawn
 * window alone.
 */
#include "posapp/ui/PosMainForm.h"
#include "posapp/ui/PosProgram.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/LoginForm.h"
#include "shell/ui/OpenDJForm.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

const QString kDefaultPassword = QStringLiteral(OPTICAL_DEFAULT_ADMIN_PASSWORD);

// The characters of text the widget's own font has no glyph for.
QString missingGlyphs(const QWidget* widget, const QString& text) {
    // White space is left out because it draws nothing, so a font without a glyph for it does no
    // harm. An empty result means that the whole text can be drawn.
    const QFontMetrics metrics(widget->font());
    QString missing;
    for (const QChar c : text)
        if (!c.isSpace() && !metrics.inFont(c))
            missing += c;
    return missing;
}

class PosStartTest : public ::testing::Test {
protected:
    // A title of this process's own, so start-ups of tests running side by side do not take
    // each other's single-instance lock.
    void SetUp() override {
        folder.setIni("Public", "SoftName2",
                      QStringLiteral("测试") + QString::number(QCoreApplication::applicationPid()));
    }
    void TearDown() override {
        // Forms and bill windows go before FormDM, whose database connection the tests use. FormDM
        // may still be null here, which delete accepts, and it is set to null so that the next
        // test does not meet a dangling pointer.
        FormRegistry::instance().clear();
        BillWindows::clear();
        TFormDM::CloseAll();
        delete FormDM;
        FormDM = nullptr;
        TFormDM::ReleaseStartupLock();
        ResetLoginState();
    }
    // Reads through FormDM, so it works only between a start-up that made FormDM and TearDown. The
    // text is bound as a parameter and must match the whole CONTENT.
    int logCount(const QString& text) {
        return FormDM->MainConnection
            .scalar(QStringLiteral("select count(*) from GG_LOG where CONTENT=?"), {text})
            .toInt();
    }
    TestFolder folder;
    ScriptedPrompt prompt;
};

// A fresh program folder: the demo set is made, the front-desk login names itself, the main
// window shows the set and the operator and closes with the exit button.
TEST_F(PosStartTest, AFreshFolderStartsOnTheDemoSetAndEndsWithTheMainWindow) {
    QString loginTitle;
    prompt.answerModal([&](QDialog* d) {
        auto* login = qobject_cast<TFormLogin*>(d);
        if (!login)
            return 0;
        loginTitle = login->windowTitle();
        login->cbLoginName->setEditText(QStringLiteral("admin"));
        login->edPassword->setText(kDefaultPassword);
        login->btLoginClick();
        return login->result();
    });
    QStringList panels;
    prompt.answerModal([&](QDialog* d) {
        auto* main = qobject_cast<TFormPosMain*>(d);
        if (!main)
            return 0;
        // The texts are copied while the window is open, so the checks after RunFrontDesk need no
        // live window.
        for (QLabel* panel : main->Panels)
            panels << panel->text();
        main->BitBtn0->click();
        return main->result();
    });
    EXPECT_EQ(RunFrontDesk(*qApp), 0);
    EXPECT_TRUE(loginTitle.endsWith(QStringLiteral("-前台销售 ") + TFormDM::SoftVersion()))
        << loginTitle.toStdString();
    // The checks below index into panels, so the test stops here if the main window never came.
    // The message then lists the prompts that did appear.
    ASSERT_EQ(panels.size(), 4) << prompt.texts().join("|").toStdString();
    EXPECT_EQ(panels[0], QStringLiteral("演示帐套"));
    EXPECT_FALSE(panels[1].isEmpty());
    EXPECT_TRUE(panels[3].startsWith(QStringLiteral("今天共有[")));
    EXPECT_EQ(logCount(QStringLiteral("进入系统(前台)")), 1);
    EXPECT_EQ(logCount(QStringLiteral("退出系统(前台)")), 1);
}

TEST_F(PosStartTest, ACancelledLoginEndsWithoutTheMainWindow) {
    prompt.answerModal([](QDialog*) { return int(QDialog::Rejected); });
    EXPECT_EQ(RunFrontDesk(*qApp), 0);
    // The main window would have been a second modal prompt, so a count of one shows that the
    // start-up stopped at the login.
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().kind, "modal");
    EXPECT_TRUE(prompt.last().caption.contains(QStringLiteral("-前台销售")));
}

// Every caption of the main window is drawn in the CJK font, with a glyph for each character.
TEST_F(PosStartTest, TheMainWindowRendersItsChineseCaptionsInTheCjkFont) {
    // The font belongs to the whole application and would carry over into later tests, so it is
    // kept here and put back at the end.
    const QFont previousFont = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    FormDM = new TFormDM;
    ProductTitle = QStringLiteral("明镜眼镜连锁管理系统");
    VendorName = QStringLiteral("明镜软件工作室");
    VendorAddress = QStringLiteral("江苏省南京市鼓楼区中山北路8号");
    AccountSetName = QStringLiteral("演示帐套");
    OperatorName = QStringLiteral("管理员");
    {
        // The inner block destroys the window before the application font is changed back.
        TFormPosMain f;
        f.show();
        QApplication::processEvents();
        const QImage image = f.grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(592, 366));
        int captions = 0;
        for (const QPushButton* b : f.findChildren<QPushButton*>()) {
            // QFontInfo tells the font really used, while font() only repeats the one asked for. A
            // machine without the CJK font therefore fails here.
            EXPECT_EQ(QFontInfo(b->font()).family(), QStringLiteral("Noto Sans CJK SC"));
            EXPECT_TRUE(b->font().bold());
            EXPECT_EQ(missingGlyphs(b, b->text()), QString()) << b->text().toStdString();
            ++captions;
        }
        for (const QLabel* l : f.findChildren<QLabel*>()) {
            EXPECT_EQ(QFontInfo(l->font()).family(), QStringLiteral("Noto Sans CJK SC"));
            EXPECT_EQ(missingGlyphs(l, l->text()), QString()) << l->text().toStdString();
        }
        // Without this count the button loop would also pass on a window that has no buttons.
        EXPECT_EQ(captions, 9);
        // The picture is written only when the environment variable names a target file.
        const QString target = qEnvironmentVariable("OPTICAL_POS_SCREENSHOT");
        if (!target.isEmpty()) {
            EXPECT_TRUE(image.save(target));
        }
        f.reject();
    }
    QApplication::setFont(previousFont);
}

} // namespace
