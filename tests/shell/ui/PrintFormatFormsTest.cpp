/*
 * Checks how print format settings travel between the dialogs, the GG_PZ table, the operator's ini
 * file and the layout files on disk. An operator with formats of his own stores into
 * IniPrintFormat and leaves GG_PZ alone. The administrator's dialog and the global window write to
 * GG_PZ, and they take a layout file over only when it differs from the stored FileData. The last
 * test drives the layout designer from adding an object to loading the saved file. Message boxes
 * and modal dialogs go through the ScriptedPrompt the fixture installs, so a test can answer and
 * inspect them.
 */
#include "platform/core/ProgramFolder.h"
#include "platform/print/ReportLayout.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/ReportDesigner.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/PrintFormatFiles.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/PrintFormatListForm.h"
#include "shell/ui/PrintFormat_ALLForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Creates the folders first, because opening a QFile for writing does not. A failed ASSERT_TRUE
// leaves only this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives each test a fresh SQLite account set with employee 001, whose PrintFormatDJ is 1 and
// PrintFormatBB is 2. In the tests below that means bill formats of his own, but the global
// formats for reports.
class PrintFormatFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        set = std::make_unique<TestAccountSet>(Engine::Sqlite);
        set->db().exec(QStringLiteral("insert into BM_YG(BM,MC,PrintFormatDJ,PrintFormatBB) "
                                      "values('001','张三','1','2')"));
        Prompt::install(&prompt);
    }
    void TearDown() override {
        // The installed pointer refers to a member of this fixture, so it has to be withdrawn
        // before the fixture is destroyed.
        Prompt::install(nullptr);
        set.reset();
    }
    // Has to run before a dialog is opened. The code 001 ties the login to the employee row that
    // SetUp inserted; tests that skip this call work on the global formats.
    void asOperator() {
        LoginName = QStringLiteral("Zhang");
        UserCode = QStringLiteral("001");
    }
    // The column name is spliced into the statement because SQL cannot bind an identifier; the
    // short name is bound as a value.
    QVariant column(const char* column, const char* shortName) {
        return set->db().scalar(
            QStringLiteral("select %1 from GG_PZ where ShortName=?").arg(QLatin1String(column)),
            {QString::fromLatin1(shortName)});
    }

    std::unique_ptr<TestAccountSet> set;
    ScriptedPrompt prompt;
};

TEST_F(PrintFormatFormsTest, OperatorsOnGlobalFormatsAreRefused) {
    asOperator();
    DMWindows::EditPrintFormat(QStringLiteral("BB"), QStringLiteral("ZW101"));
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(prompt.last().text,
              QStringLiteral(
                  "您在[基础资料->员工资料->业务报表打印格式]中设置的是使用[全局打印格式]。\r\r"
                  "您无权进行[打印格式设置(即自定义格式)]操作！"));
    // His bill formats are his own: the dialog opens.
    prompt.answerModal([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(),
                  QStringLiteral("<<销售出库单>>打印格式设置 ( 自定义打印格式 )"));
        return 0;
    });
    DMWindows::EditPrintFormat(QStringLiteral("DJ"), QStringLiteral("XSD"));
    EXPECT_EQ(prompt.count(), 2);
}

TEST_F(PrintFormatFormsTest, OperatorsDialogStoresIntoPrintFormatIni) {
    asOperator();
    {
        TFormPrintFormat_ALL dialog(nullptr, QStringLiteral("DJ"), QStringLiteral("XSD"));
        // The operator has stored nothing yet, so he starts with the same file name as the GG_PZ
        // row.
        EXPECT_EQ(dialog.edFileName->text(), QStringLiteral("XSD1.frf"));
        EXPECT_TRUE(dialog.cbPreview->isChecked());
        EXPECT_FALSE(dialog.edAllRows->isHidden());
        EXPECT_EQ(dialog.edAllCopies->text(), QStringLiteral("0"));
        EXPECT_EQ(dialog.lbFolder->text(), PrintFormatFiles::customFolder(QStringLiteral("DJ")) +
                                               QStringLiteral("销售出库单/"));
        // A missing file to design is named.
        dialog.edFileName->setText(QStringLiteral("我的.frf"));
        // The name typed above has no file behind it, so the click must end in a message with the
        // full path instead of a designer window.
        dialog.btDesignClick();
        EXPECT_EQ(prompt.last().text, QStringLiteral("销售出库单格式文件(") + dialog.rootFolder() +
                                          QStringLiteral("我的.frf)不存在！"));
        EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
        dialog.cbPreview->setChecked(false);
        dialog.edAllRows->setText(QStringLiteral("15"));
        dialog.btExitClick();
    }
    EXPECT_EQ(IniPrintFormat->readString(QStringLiteral("XSD"), QStringLiteral("FileName")),
              QStringLiteral("我的.frf"));
    // The default passed is true, so a false result proves that the value was really written.
    EXPECT_FALSE(IniPrintFormat->readBool(QStringLiteral("XSD"), QStringLiteral("Preview"), true));
    EXPECT_EQ(IniPrintFormat->readString(QStringLiteral("XSD"), QStringLiteral("AllRows")),
              QStringLiteral("15"));
    // The global row is untouched.
    EXPECT_EQ(column("FileName", "XSD").toString(), QStringLiteral("XSD1.frf"));
    // Kinds without lines or copies neither show nor store them.
    {
        TFormPrintFormat_ALL dialog(nullptr, QStringLiteral("DJ"), QStringLiteral("SKD"));
        EXPECT_TRUE(dialog.edAllRows->isHidden());
        EXPECT_TRUE(dialog.edAllCopies->isHidden());
    }
    EXPECT_FALSE(IniPrintFormat->valueExists(QStringLiteral("SKD"), QStringLiteral("AllRows")));
}

TEST_F(PrintFormatFormsTest, AdministratorRestampsOnlyAChangedFile) {
    const QVariant stamp = column("AddDate", "XSD");
    const QByteArray seeded = column("FileData", "XSD").toByteArray();
    const QString root =
        PrintFormatFiles::customFolder(QStringLiteral("DJ")) + QStringLiteral("销售出库单/");
    // Puts the same bytes on disk as the row holds, so closing the dialog finds no new layout to
    // take over.
    writeFile(root + QStringLiteral("XSD1.frf"), seeded);
    {
        TFormPrintFormat_ALL dialog(nullptr, QStringLiteral("DJ"), QStringLiteral("XSD"));
        EXPECT_EQ(dialog.windowTitle(),
                  QStringLiteral("<<销售出库单>>打印格式设置 ( 全局打印格式 )"));
        dialog.edAllCopies->setText(QStringLiteral("2"));
        // Rejecting the dialog still stores its settings: the 2 typed for the copies reaches the
        // row, while AddDate stays because the file is unchanged.
        dialog.reject();
    }
    EXPECT_EQ(column("AllCopies", "XSD").toInt(), 2);
    EXPECT_EQ(column("AddDate", "XSD"), stamp);

    // Only the file changes this time and no box is touched, so the new AddDate and FileData below
    // can come from nothing but the comparison with the file.
    ReportLayout changed = ReportLayout::parse(seeded);
    changed.page.copies = 3;
    changed.save(root + QStringLiteral("XSD1.frf"));
    {
        TFormPrintFormat_ALL dialog(nullptr, QStringLiteral("DJ"), QStringLiteral("XSD"));
        dialog.reject();
    }
    EXPECT_NE(column("AddDate", "XSD"), stamp);
    EXPECT_EQ(column("FileData", "XSD").toByteArray(), changed.toText());
    EXPECT_TRUE(prompt.shown().isEmpty());
}

TEST_F(PrintFormatFormsTest, GlobalWindowSavesChangedFilesAndAsksBeforeDroppingEdits) {
    auto* form = new TFormPrintFormat_DJ;
    form->showInMainWindow();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("单据打印格式设置 ( 全局打印格式 )"));
    Dataset& q = form->query();
    ASSERT_TRUE(q.locate(QStringLiteral("ShortName"), QStringLiteral("XSD_POS")));
    EXPECT_EQ(q.asString(QStringLiteral("DisplayName")), QStringLiteral("销售出库单－前台"));
    EXPECT_FALSE(q.hasPendingChanges());
    q.append();
    // Appending must not add a format: the count stays at 36, the number of GG_PZ rows found again
    // after the save.
    EXPECT_EQ(q.recordCount(), 36);

    // RKD is the control row. Its file matches the table, so the save further down must leave its
    // stamp as it is.
    const QVariant rkdStamp = column("AddDate", "RKD");
    const QString root = PrintFormatFiles::customFolder(QStringLiteral("DJ"));
    // RKD's file is the stored one, XSD_POS gets a new one.
    writeFile(root + QStringLiteral("采购入库单/RKD1.frf"),
              column("FileData", "RKD").toByteArray());
    // XSD_POS is displayed as 销售出库单－前台, yet its file belongs in the folder 销售出库单, the one XSD uses
    // as well.
    writeFile(root + QStringLiteral("销售出库单/新.frf"), "OPTICAL-LAYOUT 1\n");
    q.setValue(QStringLiteral("FileName"), QStringLiteral("新.frf"));
    q.setValue(QStringLiteral("Preview"), QStringLiteral("F"));
    // Closing with the edit pending asks; No keeps the window.
    prompt.answer(ID::NO);
    form->close();
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示"));
    // The second button is the default, so pressing Enter without reading does not drop the edits.
    EXPECT_EQ(prompt.last().flags & MB::DEFBUTTON2, MB::DEFBUTTON2);
    ASSERT_FALSE(form->isClosed());

    // One save writes the edited fields and also loads the new file into FileData, giving XSD_POS
    // a stamp.
    form->tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(column("FileName", "XSD_POS").toString(), QStringLiteral("新.frf"));
    EXPECT_EQ(column("Preview", "XSD_POS").toString(), QStringLiteral("F"));
    EXPECT_EQ(column("FileData", "XSD_POS").toByteArray(), QByteArray("OPTICAL-LAYOUT 1\n"));
    EXPECT_FALSE(column("AddDate", "XSD_POS").isNull());
    EXPECT_EQ(column("AddDate", "RKD"), rkdStamp);
    EXPECT_EQ(set->db().scalar(QStringLiteral("select count(*) from GG_PZ")).toInt(), 36);
    // Nothing is pending after the save, so this close needs no scripted answer.
    form->close();
    EXPECT_TRUE(form->isClosed());
}

TEST_F(PrintFormatFormsTest, DesignerEditsLoadBackEqual) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("销售出库单.frf"));
    // Works on a copy in a temporary folder, as the designer saves over the file it was given.
    QFile::copy(ProgramFolder::resourcesPath() + QStringLiteral("/ShareDATA/XSD1.frf"), file);
    ReportDesigner designer(nullptr, file, {{QStringLiteral("SQL_MX"), {QStringLiteral("SPBM")}}},
                            {QStringLiteral("TITLE")});
    designer.show();
    const ReportLayout before = designer.layout();
    designer.select(0, -1);
    designer.addObject(ReportObject::Text);
    designer.edText->clear();
    designer.insertExpression(QStringLiteral("[SQL_MX.\"SPBM\"]"));
    // Positions end on whole millimetres: the shift of 10.2 arrives at 10 in the rectangle checked
    // below.
    designer.moveSelected(10.2, 3);
    designer.resizeSelected(5, 1);
    // A drag with the mouse moves the object as well.
    QWidget* canvas = designer.findChild<QWidget*>(QStringLiteral("Canvas"));
    ASSERT_TRUE(canvas);
    const ReportObject* o = designer.selected();
    ASSERT_TRUE(o);
    EXPECT_EQ(o->rect, QRectF(10, 3, 35, 7));
    // Pixels per millimetre at 96 dpi, about 3.78.
    const double perMm = 96 / 25.4;
    // Aims 2 mm inside the object so that the press hits it. With the object at (10, 3) this gives
    // x = int(45.35) = 45 and y = 18 + int(18.9) = 36.
    const QPoint start(int((o->rect.x() + 2) * perMm), 18 + int((o->rect.y() + 2) * perMm));
    QTest::mousePress(canvas, Qt::LeftButton, {}, start);
    // The event is built by hand so that it reports the left button as held, which makes it a
    // drag. The distance is int(15.1) + 1 = 16 pixels or 4.2 mm, which lands on 4 and takes the
    // object from 10 to 14; the extra pixel makes up for the truncation.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(int(4 * perMm) + 1, 0)),
                     canvas->mapToGlobal(QPointF(start)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, start + QPoint(int(4 * perMm) + 1, 0));
    EXPECT_EQ(designer.selected()->rect.topLeft(), QPointF(14, 3));
    EXPECT_EQ(designer.selected()->text, QStringLiteral("[SQL_MX.\"SPBM\"]"));
    EXPECT_TRUE(designer.isModified());
    EXPECT_TRUE(designer.tbSaveClick());
    // Equality with the designer's layout shows that nothing is lost in the file; the next check
    // shows that the edits really got there.
    EXPECT_EQ(ReportLayout::load(file), designer.layout());
    EXPECT_NE(ReportLayout::load(file), before);
    EXPECT_FALSE(designer.isModified());
    // The save cleared the modified state, so leaving must not ask anything.
    designer.tbExitClick();
    EXPECT_TRUE(prompt.shown().isEmpty());
}

} // namespace
