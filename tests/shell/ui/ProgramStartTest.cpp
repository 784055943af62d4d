/*
 * Checks what PrepareApplication leaves in the running toolkit: Chinese texts in Qt's own dialogs
 * and the program icon on dialogs and MDI windows. Translators and icon belong to the shared
 * application object, so the fixture sets them up and removes them around each of its tests.
 * UseChineseSystemDates is tested without the fixture, since what is checked there is only
 * environment variables, which the test saves and restores itself.
 */
#include "shell/ui/ProgramStart.h"
#include "shell/ui/MdiChildForm.h"
#include "tests/shell/ui/UiTestForms.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// Runs the start-up both programs run and takes its translations and icon away again afterwards,
// so the other tests of this process see the toolkit as it was.
class ProgramStartTest : public ::testing::Test {
protected:
    void SetUp() override { PrepareApplication(); }
    void TearDown() override {
        // The translators are found as children of the application. findChildren returns a list of
        // its own, so deleting them inside the loop does not disturb it.
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        QApplication::setWindowIcon(QIcon());
    }
    // QIcon has no equality operator, so icons are compared by their pixels at one fixed size.
    static QImage imageOf(const QIcon& icon) { return icon.pixmap(32, 32).toImage(); }
};

TEST_F(ProgramStartTest, QtsOwnDialogsSpeakChinese) {
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("保存"));

    QFileDialog dialog;
    // A native dialog would have no QLabel children to look up by name.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* name = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("文件名称(&N)："));
    auto* type = dialog.findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->text(), QStringLiteral("文件类型："));

    // Texts the toolkit's catalogue lacks: the kinds of entry in the file list.
    QAbstractFileIconProvider kinds;
    EXPECT_EQ(kinds.type(QFileInfo(QDir::tempPath())), QStringLiteral("文件夹"));

    // A second start-up adds nothing.
    const qsizetype translators = qApp->findChildren<QTranslator*>().size();
    PrepareApplication();
    EXPECT_EQ(qApp->findChildren<QTranslator*>().size(), translators);
}

// The dates of the toolkit's own dialogs follow LC_TIME, which LC_ALL would override.
TEST(ProgramStartLocale, DatesAreChineseWhateverTheEnvironmentSays) {
    const char* const names[] = {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_MESSAGES", "LC_CTYPE"};
    QHash<QByteArray, QByteArray> saved;
    for (const char* n : names)
        if (qEnvironmentVariableIsSet(n))
            saved.insert(n, qgetenv(n));
    // Runs on every way out of the test; variables that were not set before are removed again
    // instead of being left empty.
    const auto restore = qScopeGuard([&] {
        for (const char* n : names)
            if (saved.contains(n))
                qputenv(n, saved.value(n));
            else
                qunsetenv(n);
    });
    for (const char* n : names)
        qunsetenv(n);
    // LC_ALL would override LC_TIME, so it has to go. Its value moves to the other categories, and
    // only the dates change language.
    qputenv("LC_ALL", "en_US.UTF-8");
    UseChineseSystemDates();
    EXPECT_FALSE(qEnvironmentVariableIsSet("LC_ALL"));
    EXPECT_EQ(qgetenv("LC_TIME"), "zh_CN.UTF-8");
    EXPECT_EQ(qgetenv("LC_NUMERIC"), "en_US.UTF-8");
    EXPECT_EQ(qgetenv("LC_MESSAGES"), "en_US.UTF-8");

    qunsetenv("LC_TIME");
    // A locale that is already Chinese, even another region's, is left as it is, so LC_TIME stays
    // unset.
    qputenv("LC_ALL", "zh_TW.UTF-8");
    UseChineseSystemDates();
    EXPECT_EQ(qgetenv("LC_ALL"), "zh_TW.UTF-8");
    EXPECT_FALSE(qEnvironmentVariableIsSet("LC_TIME"));
}

TEST_F(ProgramStartTest, EveryWindowCarriesTheProgramIcon) {
    const QIcon program = ProgramIcon();
    // Two null icons would give equal empty images and let the comparisons below pass for nothing.
    ASSERT_FALSE(program.isNull());
    ASSERT_FALSE(QApplication::windowIcon().isNull());
    const QImage expected = imageOf(program);
    EXPECT_EQ(imageOf(QApplication::windowIcon()), expected);

    QDialog dialog;
    EXPECT_EQ(imageOf(dialog.windowIcon()), expected);
    QMdiArea area;
    // The area takes the child over with addSubWindow and deletes it.
    auto* child = new TestChildForm(QStringLiteral("子窗口"));
    QMdiSubWindow* sub = area.addSubWindow(child);
    EXPECT_EQ(imageOf(sub->windowIcon()), expected);
}

} // namespace
