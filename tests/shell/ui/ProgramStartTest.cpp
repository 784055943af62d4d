#include "shell/ui/ProgramStart.h"
#include "shell/ui/MdiChildForm.h"
#include "tests/shell/ui/UiTestForms.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// Runs the start-up both programs run and takes its translations and icon away again afterwards,
// so the other tests of this process see the toolkit as it was.
class ProgramStartTest : public ::testing::Test {
protected:
    void SetUp() override { PrepareApplication(); }
    void TearDown() override {
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        QApplication::setWindowIcon(QIcon());
    }
    static QImage imageOf(const QIcon& icon) { return icon.pixmap(32, 32).toImage(); }
};

TEST_F(ProgramStartTest, QtsOwnDialogsSpeakChinese) {
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("保存"));

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* name = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("文件名称(&N)："));
    auto* type = dialog.findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->text(), QStringLiteral("文件类型："));

    // A second start-up adds nothing.
    const qsizetype translators = qApp->findChildren<QTranslator*>().size();
    PrepareApplication();
    EXPECT_EQ(qApp->findChildren<QTranslator*>().size(), translators);
}

TEST_F(ProgramStartTest, EveryWindowCarriesTheProgramIcon) {
    const QIcon program = ProgramIcon();
    ASSERT_FALSE(program.isNull());
    ASSERT_FALSE(QApplication::windowIcon().isNull());
    const QImage expected = imageOf(program);
    EXPECT_EQ(imageOf(QApplication::windowIcon()), expected);

    QDialog dialog;
    EXPECT_EQ(imageOf(dialog.windowIcon()), expected);
    QMdiArea area;
    auto* child = new TestChildForm(QStringLiteral("子窗口"));
    QMdiSubWindow* sub = area.addSubWindow(child);
    EXPECT_EQ(imageOf(sub->windowIcon()), expected);
}

} // namespace
