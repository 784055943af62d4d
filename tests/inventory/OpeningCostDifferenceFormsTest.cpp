#include "inventory/ui/KC_TZDForm.h"
#include "inventory/ui/QC_KCDForm.h"
#include "masterdata/ui/ListImport.h"
#include "platform/ui/qt/DBGrid.h"
#include "tests/inventory/InventoryFormFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

namespace {

class OpeningCostDifferenceFormsTest : public InventoryFormTest {
protected:
    void TearDown() override {
        ListImport() = nullptr;
        InventoryFormTest::TearDown();
    }
    // A number typed into the opening bill's combo and the combo left.
    static void typeNumber(TFormQC_KCD& f, const QString& no) {
        f.ComboBox1->setEditText(no);
        f.ComboBox1Exit();
    }
    QStringList comboItems(QComboBox* combo) {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
};

// The number combo lists every opening bill; departments are stores only; a new bill keeps the
// date shown; an unknown code offers a new product; quantity 0 is saved; the summary names the
// first product; a deleted number stays in the list and starts a new bill again.
TEST_P(OpeningCostDifferenceFormsTest, OpeningBillNumbersDatesAndLines) {
    exec("insert into QCKCD_ZB(ID,RQ,BMBM,ZDR,SH) values('Q2',?,'02','张三','F')",
         {QDate(2026, 1, 2)});
    exec("insert into QCKCD_ZB(ID,RQ,BMBM,ZDR,SH) values('Q1',?,'01',?,'T')",
         {QDate(2025, 12, 31), OperatorName});
    auto f = window<TFormQC_KCD>();
    EXPECT_EQ(comboItems(f->ComboBox1), QStringList({"Q1", "Q2"}));
    QStringList depts;
    for (int i = 0; i < f->DBLookupComboboxEh_BM->count(); ++i)
        depts << f->DBLookupComboboxEh_BM->itemData(i).toString();
    EXPECT_EQ(depts, QStringList({"01", "02"})); // no section
    for (QWidget* hidden :
         {static_cast<QWidget*>(f->DBLookupComboboxEh_JBR), static_cast<QWidget*>(f->btDYPZ),
          static_cast<QWidget*>(f->findChild<QPushButton*>("tbPrint"))})
        EXPECT_FALSE(hidden->isVisibleTo(f.get()));

    typeNumber(*f, "Q1");
    ASSERT_TRUE(f->document().isOpen());
    EXPECT_EQ(f->DateTimePicker1->date(), QDate(2025, 12, 31));
    f->tbADDClick();
    ASSERT_TRUE(f->document().isNew());
    EXPECT_EQ(f->ComboBox1->currentText(), f->document().billNo());
    EXPECT_EQ(f->DateTimePicker1->date(), QDate(2025, 12, 31));
    EXPECT_EQ(f->SQL_ZB().asString("BMBM"), "01");

    prompt.answer(ID::YES);
    choosers.codes = {"P2"};
    typeLine(*f, "SPBM", "XX");
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的商品,您打算现在添加吗?"));
    EXPECT_EQ(choosers.opened, QStringList({"product:@@AddNewCode@@,0"}));
    Dataset& line = f->SQL_MX();
    EXPECT_EQ(line.asString("SPBM"), "P2");
    EXPECT_DOUBLE_EQ(line.asFloat("DJ"), 50);
    typeLine(*f, "SL", "0");
    typeLine(*f, "JE", "50");
    ASSERT_TRUE(f->SaveBill(false)) << prompt.texts().join('\n').toStdString();
    const QString no = f->document().billNo();
    EXPECT_EQ(scalar("select ZY from QCKCD_ZB where ID=?", {no}).toString(),
              QStringLiteral("期初库存[镜架]"));
    EXPECT_EQ(comboItems(f->ComboBox1), QStringList({"Q1", "Q2", no}));
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    EXPECT_NEAR(stockRow("01", "P2").KCJE, 50, 1e-9);
    EXPECT_DOUBLE_EQ(stockRow("01", "P2").KCSL, 0);
    f->btNotOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("取消审核成功！"));

    prompt.answer(ID::YES);
    f->tbDeleteClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("删除成功！"));
    EXPECT_TRUE(f->ComboBox1->currentText().isEmpty());
    EXPECT_EQ(comboItems(f->ComboBox1), QStringList({"Q1", "Q2", no}));
    f->ComboBox1->setCurrentIndex(2);
    f->ComboBox1Exit();
    EXPECT_TRUE(f->document().isNew());
    EXPECT_EQ(f->document().billNo(), no);
}

// Imported lines keep their amounts and are completed from their products; a code that is no
// product stops the save on its line; editing a quantity or price afterwards recomputes.
TEST_P(OpeningCostDifferenceFormsTest, ImportedLinesKeepTheirAmounts) {
    ListImport() = [](QWidget*, const QString& key, DBGrid* grid) {
        EXPECT_EQ(key, "QCKCD");
        Dataset& rows = *grid->dataset();
        const struct {
            const char* code;
            double sl, dj, je;
        } sheet[] = {{"P1", 2, 40, 90}, {"P9", 1, 5, 5}, {"P2", 3, 50, 150.006}};
        for (const auto& r : sheet) {
            rows.append();
            rows.setValue("SPBM", QString::fromLatin1(r.code));
            rows.setValue("SL", r.sl);
            rows.setValue("DJ", r.dj);
            rows.setValue("JE", r.je);
            rows.post();
        }
    };
    auto f = window<TFormQC_KCD>();
    f->tbADDClick();
    f->tbImportClick();
    Dataset& line = f->SQL_MX();
    ASSERT_EQ(line.recordCount(), 4); // the blank first line and the sheet's three
    EXPECT_EQ(line.valueAt(1, "SPMC").toString(), QStringLiteral("树脂镜片"));
    EXPECT_EQ(line.valueAt(1, "JLDW").toString(), QStringLiteral("片"));
    EXPECT_DOUBLE_EQ(line.valueAt(1, "JE").toDouble(), 90);
    EXPECT_TRUE(line.valueAt(2, "SPMC").toString().isEmpty());
    EXPECT_NEAR(f->SQL_ZB().asFloat("ZJE"), 245.01, 1e-9); // rounded
    EXPECT_DOUBLE_EQ(f->SQL_ZB().asFloat("ZSL"), 6);

    prompt.clear();
    EXPECT_FALSE(f->SaveBill(false));
    EXPECT_EQ(prompt.texts(), QStringList({"当前行的商品编码[P9]不存在！"}));
    EXPECT_EQ(line.asString("SPBM"), "P9"); // the line is current
    EXPECT_EQ(scalar("select count(*) from QCKCD_ZB").toInt(), 0);
    line.remove();
    line.first();
    typeLine(*f, "DJ", "50");
    EXPECT_DOUBLE_EQ(line.asFloat("JE"), 100);
    ASSERT_TRUE(f->SaveBill(true)) << prompt.texts().join('\n').toStdString();
    EXPECT_EQ(rowsOf({"select XH,SPBM,SL,JE from QCKCD_MX order by XH"}),
              QStringList({"1|P1|2|100", "2|P2|3|150.006"}));
}

// A new bill proposes the residual values of the operator's store at once; a department change
// proposes those of the new store (a section's: its store's); an audited bill and a loaded one
// keep their lines; the lines take no inserts or deletes; a bill without lines is not saved.
TEST_P(OpeningCostDifferenceFormsTest, CostDifferenceProposalsFollowTheDepartment) {
    stock("01", "P2", 0, 0.37, 9);
    stock("02", "P2", 0, -2.5, 9);
    auto f = window<TFormKC_TZD>();
    f->tbADDClick();
    Dataset& line = f->SQL_MX();
    ASSERT_EQ(line.recordCount(), 1);
    EXPECT_EQ(line.asString("SPBM"), "P2");
    EXPECT_DOUBLE_EQ(line.asFloat("JE"), 0.37);
    EXPECT_EQ(f->SQL_ZB().asString("ZY"), QStringLiteral("库存成本差额调整[镜架]"));
    EXPECT_DOUBLE_EQ(f->SQL_ZB().asFloat("ZJE"), 0.37);
    EXPECT_EQ(f->DBGridEh1->column(f->DBGridEh1->indexOfField("JE")).footerText.trimmed(),
              QStringLiteral("0.37"));
    EXPECT_TRUE(f->DBGridEh1->column(f->DBGridEh1->indexOfField("SPBM")).readOnly);
    line.append();
    EXPECT_EQ(line.recordCount(), 1);
    f->runHotKey(801);
    EXPECT_EQ(line.recordCount(), 1);

    auto chooseDept = [&](const QString& code) {
        f->DBLookupComboboxEh_BM->setCurrentIndex(f->DBLookupComboboxEh_BM->findData(code));
        f->DBLookupComboboxEh_BMKeyValueChanged();
    };
    chooseDept("02");
    ASSERT_EQ(line.recordCount(), 1);
    EXPECT_DOUBLE_EQ(line.asFloat("JE"), -2.5);
    chooseDept("0101");
    ASSERT_EQ(line.recordCount(), 1);
    EXPECT_DOUBLE_EQ(line.asFloat("JE"), 0.37);
    EXPECT_EQ(f->storeCode(), "01");
    EXPECT_TRUE(f->SQL_ZB().isNull("JBRBM")); // a department change clears the handler
    f->SQL_ZB().setValue("JBRBM", "000");
    ASSERT_TRUE(f->SaveBill(true)) << prompt.texts().join('\n').toStdString();
    const QString no = f->document().billNo();
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    EXPECT_NEAR(stockRow("01", "P2").KCJE, 0, 1e-9);
    chooseDept("02"); // audited: the lines stay
    EXPECT_DOUBLE_EQ(line.asFloat("JE"), 0.37);

    // Loaded later, whatever the stock holds now, the bill shows what it saved.
    exec("update KC_KCDTB set KCJE=4 where BMBM='01' and SPBM='P2'");
    openNumber(*f, no);
    ASSERT_EQ(line.recordCount(), 1);
    EXPECT_DOUBLE_EQ(line.asFloat("JE"), 0.37);
    EXPECT_EQ(f->SQL_ZB().asString("BMBM"), "0101");

    exec("update KC_KCDTB set KCJE=0");
    f->tbADDClick();
    EXPECT_TRUE(line.isEmpty());
    prompt.clear();
    EXPECT_FALSE(f->SaveBill(false));
    EXPECT_EQ(prompt.texts(), QStringList({"还没有填商品明细呢！"}));
}

INVENTORY_ENGINES(OpeningCostDifferenceFormsTest);

} // namespace
