/*
 * Tests the receipt layout editor through a layout file in a temporary directory. One test writes
 * a file, opens the form on it, edits the controls, saves and reads the file back; the other opens
 * a path with no file and checks the defaults. Text sections are kept as a Count and numbered
 * lines, and the memos show them as plain text.
 */
#include "shell/ui/SetupXPFormatForm.h"
#include "platform/core/IniFile.h"
#include "shell/datamodule/ReceiptLayout.h"
#include "tests/support/ScriptedPrompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SetupXPFormatFormTest, LoadsEditsAndSavesALayout) {
    QTemporaryDir dir;
    const QString path = dir.filePath("小票.rvx");
    {
        // The inner block ends the life of this writer before the form opens the same path.
        IniFile f(path);
        f.writeString("Public", "XPPort", "驱动");
        f.writeString("Public", "XPPrinter", "Counter");
        f.writeString("Public", "KH_BT", "2");
        f.writeBool("Public", "QZ_Auto", true);
        f.writeInteger("Title", "Count", 2);
        f.writeString("Title", "T0", "销售小票");
        f.writeString("Title", "T1", "[id]");
        f.writeInteger("Data", "Count", 1);
        f.writeString("Data", "D0", "[spmc,10][je,8]");
        // Count is 1, so this second line must not be loaded.
        f.writeString("Data", "D1", "left over beyond Count");
    }
    ScriptedPrompt prompt;
    TFormSetupXPFormat form(nullptr, path);
    EXPECT_EQ(form.windowTitle(), "小票打印格式设计 - " + path);
    EXPECT_EQ(form.cbPort->currentText(), "驱动");
    EXPECT_EQ(form.edBlankBefore->text(), "2");
    // KH_BW is not in the file, so the field falls back to 0.
    EXPECT_EQ(form.edBlankAfter->text(), "0");
    EXPECT_TRUE(form.cbAutoCut->isChecked());
    EXPECT_EQ(form.mmTitle->toPlainText(), "销售小票\n[id]");
    EXPECT_EQ(form.mmData->toPlainText(), "[spmc,10][je,8]");
    EXPECT_TRUE(form.mmFooter->toPlainText().isEmpty());
    EXPECT_TRUE(form.mmHelp->isReadOnly());

    form.cbPort->setCurrentText("/dev/usb/lp0");
    form.edBlankAfter->setText("3");
    form.cbAutoCut->setChecked(false);
    // The trailing newline ends the second line and does not start a third, so Count becomes 2 and
    // no D2 is written.
    form.mmData->setPlainText("[spmc,32]\n[sl,6][dj,8]\n");
    form.mmFooter->setPlainText("谢谢惠顾");
    form.tbSaveClick();
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().text, "保存成功！");
    EXPECT_EQ(prompt.last().caption, "提示");

    const IniFile saved(path);
    EXPECT_EQ(saved.readString("Public", "XPPort"), "/dev/usb/lp0");
    // Saving drops the printer entry that the file held before.
    EXPECT_FALSE(saved.valueExists("Public", "XPPrinter"));
    EXPECT_EQ(saved.readString("Public", "KH_BW"), "3");
    // The default passed here is true, so false can only come from the file.
    EXPECT_FALSE(saved.readBool("Public", "QZ_Auto", true));
    EXPECT_EQ(saved.readInteger("Data", "Count"), 2);
    EXPECT_EQ(saved.readString("Data", "D1"), "[sl,6][dj,8]");
    EXPECT_FALSE(saved.valueExists("Data", "D2"));
    EXPECT_EQ(saved.readInteger("Footer", "Count"), 1);
    EXPECT_EQ(saved.readString("Footer", "F0"), "谢谢惠顾");
    EXPECT_EQ(saved.readInteger("Title", "Count"), 2);
}

TEST(SetupXPFormatFormTest, ANewFileStartsFromTheDefaults) {
    QTemporaryDir dir;
    TFormSetupXPFormat form(nullptr, dir.filePath("new.rvx"));
    EXPECT_EQ(form.cbPort->currentText(), "LPT1");
    EXPECT_EQ(form.edBlankBefore->text(), "0");
    EXPECT_FALSE(form.cbAutoCut->isChecked());
    EXPECT_EQ(ReceiptLayout::linesOf(""), QStringList());
    // Both kinds of line ending are accepted. The blank line in the middle is kept, while the
    // final newline adds nothing.
    EXPECT_EQ(ReceiptLayout::linesOf("a\r\n\r\nb\n"), (QStringList{"a", "", "b"}));
}

} // namespace
