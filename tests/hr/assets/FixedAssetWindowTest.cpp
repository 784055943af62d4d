#include "tests/hr/assets/FixedAssetFixture.h"

#include "hr/assets/AssetLists.h"
#include "hr/ui/FA_ChangeForm.h"
#include "hr/ui/FA_ChangesForm.h"
#include "hr/ui/FA_DepreciationForm.h"
#include "hr/ui/FA_InputWorkForm.h"
#include "hr/ui/FA_ListForm.h"
#include "hr/ui/FA_TypeForm.h"
#include "ledger/ui/ZW_JzpzForm.h"
#include "platform/ui/qt/DBGrid.h"
#include "tests/ledger/LedgerFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace {

using namespace AssetTexts;
namespace AD = AssetDepreciation;

class FixedAssetWindowTest : public FixedAssetTest {
protected:
    // The clerk types text into a field and leaves it with Enter.
    static void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
    static void choose(QComboBox* box, const QString& text) {
        box->setCurrentIndex(box->findText(text));
        Q_EMIT box->activated(box->currentIndex());
    }
};

// Mode 增加 as a clerk enters a card: the code looked up, the formulas shown as typed, the save
// checks stopping on their sheet, then the card and its addition record saved.
TEST_P(FixedAssetWindowTest, CardWindowEntersACard) {
    std::unique_ptr<TFormFA_Change> w(TFormFA_Change::CreateByMode(nullptr, kAdd, QString()));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("固定资产增加"));
    w->show();
    EXPECT_TRUE(w->findChild<QWidget*>("readOnlyShows")->isHidden());
    type(w->Edit_Code, "A1");
    ASSERT_TRUE(w->asset().loaded());
    EXPECT_EQ(w->combos.value("AddMode")->currentText(), QStringLiteral("购入"));
    EXPECT_EQ(w->Label_LifeSpan->text(), QStringLiteral("从入账日期起预计使用期间数："));
    w->PC1->setCurrentIndex(1);
    type(w->edits.value("OrgValue"), "12000");
    type(w->edits.value("LastDepValue"), "1000");
    type(w->edits.value("NetValue"), "600");
    type(w->edits.value("LifeSpan"), "60");
    EXPECT_EQ(w->edits.value("RemainderValue")->text(), QStringLiteral("11000.00"));
    EXPECT_EQ(w->edits.value("PerValue")->text(), QStringLiteral("173.33"));
    EXPECT_EQ(w->edits.value("PerRate")->text(), QStringLiteral("1.67"));
    EXPECT_EQ(w->edits.value("NetRate")->text(), QStringLiteral("5.00"));
    choose(w->combos.value("DepMode"), kWorkload);
    EXPECT_EQ(w->Label_LifeSpan->text(), QStringLiteral("从入账日期起预计使用工作量："));
    choose(w->combos.value("DepMode"), kStraightLine);

    w->btSave->click();
    EXPECT_EQ(prompt.last().text, QStringLiteral("还没有填写[资产类别]呢！"));
    EXPECT_EQ(w->PC1->currentIndex(), 0);
    w->DBLookupComboboxEh_Type->setCurrentIndex(0);
    Q_EMIT w->DBLookupComboboxEh_Type->activated(0);
    w->btSave->click();
    EXPECT_EQ(prompt.last().text, QStringLiteral("还没有填写[使用部门]呢！"));
    EXPECT_EQ(w->PC1->currentIndex(), 1);
    choose(w->ComboBox_UseDept, QStringLiteral("总部"));
    type(w->edits.value("Name"), "POS");
    // The account pick-lists are the chooser windows'; the card takes what they give.
    Dataset& k = w->asset().card;
    k.edit();
    k.setValue("FaSubCode", "1601");
    k.setValue("FaSubName", QStringLiteral("固定资产"));
    k.setValue("AccDepSubCode", "1602");
    k.setValue("AccDepSubName", QStringLiteral("累计折旧"));
    k.setValue("DepExpSubCode", "550201");
    k.setValue("DepExpSubName", QStringLiteral("管理费用-折旧费"));
    w->DateTimePicker_InDate->setDate(QDate(2026, 3, 2));
    w->btSave->click();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(rowsOf({"select Code,Name,TypeName,UseDept,InState from FA_Info"}),
              QStringList{"A1|POS|办公设备|总部|在册"});
    EXPECT_DOUBLE_EQ(number("select PerValue from FA_Info"), 173.33);
    EXPECT_EQ(rowsOf({"select ChangeType,UseDept,FaName from FA_Change"}),
              QStringList{"增加:购入|总部|POS"});

    // The voucher: saved silently, written, shown in the voucher dialog.
    QString shown;
    prompt.answerModal([&](QDialog* d) {
        auto* v = qobject_cast<TFormZW_JzpzShow*>(d);
        shown = v ? v->form()->Edit_ID->text() : QString();
        return 0;
    });
    const int before = prompt.count();
    w->btVoucher->click();
    EXPECT_EQ(prompt.count(), before + 1); // the dialog only
    EXPECT_EQ(shown, QStringLiteral("260314000400001"));
    EXPECT_EQ(number("select count(*) from JZPZ_MX where ID=?", {shown}), 2);

    // A failure at any statement of the voucher shows the failing step's text with its reason
    // and leaves the voucher as it was.
    const QStringList voucher = rowsOf({"select * from JZPZ_ZB", "select * from JZPZ_MX"});
    prompt.answerEveryModal([](QDialog*) { return 0; });
    for (int k = 1;; ++k) {
        const int count = prompt.count();
        db().failAtStatement(k);
        w->btVoucher->click();
        db().failAtStatement(0);
        const QString text = prompt.last().text;
        ASSERT_GT(prompt.count(), count);
        if (prompt.last().kind == QLatin1String("modal"))
            break; // written: the voucher dialog shows it
        ASSERT_TRUE(text.startsWith(QStringLiteral("保存失败！原因：")) ||
                    text.startsWith(QStringLiteral("生成记账凭证失败！原因：")))
            << k << " " << text.toStdString();
        EXPECT_EQ(rowsOf({"select * from JZPZ_ZB", "select * from JZPZ_MX"}), voucher) << k;
        ASSERT_LT(k, 40);
    }

    // An existing code in this mode.
    type(w->Edit_Code, "A1");
    EXPECT_EQ(prompt.last().text, QStringLiteral("该[固定资产编号]已存在！"));
    EXPECT_FALSE(w->asset().loaded());
}

// The layouts: 减少 locks the identity and entry fields and shows the card as booked; 修改 of a
// card depreciated since entry locks only the entry and depreciation inputs; a failed save
// shows its reason.
TEST_P(FixedAssetWindowTest, CardWindowLayoutsAndFailures) {
    addCard({});
    {
        TFormFA_Change w(nullptr, kCut);
        w.show();
        type(w.Edit_Code, "A1");
        ASSERT_TRUE(w.asset().loaded());
        EXPECT_FALSE(w.edits.value("Name")->isEnabled());
        EXPECT_FALSE(w.edits.value("OrgValue")->isEnabled());
        EXPECT_TRUE(w.combos.value("CutMode")->isEnabled());
        EXPECT_FALSE(w.findChild<QWidget*>("readOnlyShows")->isHidden());
        EXPECT_EQ(w.edits.value("OrgValueShow")->text(), QStringLiteral("12000.00"));
        EXPECT_EQ(w.PC2->currentIndex(), 1);
        w.btSave->click();
        EXPECT_EQ(prompt.last().text, QStringLiteral("还没有填写[减少方式]呢！"));
        choose(w.combos.value("CutMode"), QStringLiteral("报废"));
        db().failAtStatement(2);
        w.btSave->click();
        db().failAtStatement(0);
        EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("保存失败！原因：")))
            << prompt.last().text.toStdString();
        EXPECT_EQ(scalar("select InState from FA_Info").toString(), kInRegister);
        w.btSave->click();
        EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
        prompt.answer(ID::YES);
        w.btDelete->click();
        EXPECT_EQ(prompt.shown().at(prompt.count() - 2).text,
                  QStringLiteral("您确信要删除该固定资产的减少记录吗?"));
        EXPECT_EQ(prompt.last().text, QStringLiteral("删除成功！"));
        EXPECT_EQ(scalar("select InState from FA_Info").toString(), kInRegister);
    }
    exec("update FA_Info set AccDepValue=190 where Code='A1'");
    TFormFA_Change w(nullptr, kEdit);
    w.show();
    type(w.Edit_Code, "A1");
    EXPECT_TRUE(w.edits.value("Name")->isEnabled());
    EXPECT_FALSE(w.edits.value("OrgValue")->isEnabled());
    EXPECT_FALSE(w.combos.value("DepMode")->isEnabled());
    EXPECT_EQ(w.PC2->currentIndex(), 0);
    w.btDelete->click();
    EXPECT_EQ(prompt.last().text, QStringLiteral("该固定资产已计提折旧，不能删除！"));
    // With the books enabled in March, the February addition's voucher is refused before the
    // card is saved.
    AccountSetEnabled = true;
    TFormDM::options.StartYear = 2026;
    TFormDM::options.CurrentMonth = 3;
    type(w.edits.value("Name"), "NEW");
    w.btVoucher->click();
    AccountSetEnabled = false;
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("当前会计期间是2026年3月，[凭证日期]不能早于2026-03-01！"));
    EXPECT_EQ(number("select count(*) from JZPZ_ZB"), 0);
    EXPECT_EQ(scalar("select Name from FA_Info").toString(), QStringLiteral("收银机"));
}

// The month in the depreciation window: generated, audited after the question, its failures
// shown with their reason, its voucher kept only when audited in the voucher dialog.
TEST_P(FixedAssetWindowTest, DepreciationWindowRunsTheMonth) {
    addCard({});
    TFormFA_Depreciation w;
    w.FormCreate();
    EXPECT_EQ(w.periodControls.Edit_Year->text(), QStringLiteral("2026"));
    EXPECT_EQ(w.periodControls.UpDown_Month->value(), 3);
    w.tbMakeClick();
    ASSERT_EQ(w.SQL_1.recordCount(), 1);
    w.tbMakeClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("本期折旧已经生成，不能再生成！"));
    w.tbVoucherClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("本期固定资产折旧记录还没有审核，不能生成凭证！"));

    prompt.answer(ID::NO);
    w.tbOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("您确信要审核通过本期的固定资产折旧记录吗?"));
    EXPECT_EQ(prompt.last().flags & MB::DEFBUTTON2, MB::DEFBUTTON2);
    EXPECT_EQ(carried().value, 0);
    prompt.answer(ID::YES);
    db().failAtStatement(3);
    w.tbOKClick();
    db().failAtStatement(0);
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("审核失败！原因：")));
    EXPECT_EQ(carried().value, 0);
    prompt.answer(ID::YES);
    w.tbOKClick();
    EXPECT_DOUBLE_EQ(carried().value, 190);
    EXPECT_EQ(w.SQL_1.asString("Audit"), QStringLiteral("T"));
    w.tbDeleteAllClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("本期固定资产折旧记录已审核，不能删除！"));

    // The voucher dialog closed without auditing: nothing stays.
    prompt.answerModal([](QDialog*) { return 0; });
    w.tbVoucherClick();
    EXPECT_EQ(number("select count(*) from JZPZ_ZB"), 0);
    EXPECT_TRUE(w.SQL_1.asString("VoucherNumber").isEmpty());
    // Audited there: the month's rows carry its number and un-audit is refused.
    prompt.answerModal([](QDialog* d) {
        qobject_cast<TFormZW_JzpzShow*>(d)->form()->btOKClick();
        return 0;
    });
    w.tbVoucherClick();
    EXPECT_EQ(w.SQL_1.asString("VoucherNumber"), QStringLiteral("260314000500001"));
    w.tbNotOKClick();
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("本期固定资产折旧记录已经生成凭证，不能取消审核！"));
    // The filter narrows the view only.
    w.periodControls.Edit_Filter->setText("ZZZ");
    EXPECT_EQ(w.SQL_1.recordCount(), 0);
    w.periodControls.Edit_Filter->clear();
    EXPECT_EQ(w.SQL_1.recordCount(), 1);
    w.periodControls.Edit_Year->clear();
    w.PeriodChanged();
    EXPECT_EQ(prompt.last().text, QStringLiteral("请输入年度！"));
}

// The workload window generates the month, takes the typed workload and saves it; an audited
// month's workload cannot be typed.
TEST_P(FixedAssetWindowTest, WorkloadWindowTakesTheMonthsWork) {
    Card d;
    d.depMode = kWorkload;
    d.org = 300000;
    d.net = 15000;
    d.life = 500000;
    d.inDate = QDate(2026, 3, 31); // booked in the month: its workload is entered there
    addCard(d);
    TFormFA_InputWork w;
    w.show();
    ASSERT_EQ(w.SQL_1.recordCount(), 1);
    typeIntoCell(w.DBGridEh1, 0, "CurWork", "3000");
    EXPECT_DOUBLE_EQ(w.SQL_1.asFloat("CurDepValue"), 1710);
    w.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_DOUBLE_EQ(number("select CurDepValue from FA_Depreciation"), 1710);
    AD::audit(db(), "202603", OperatorName);
    w.PeriodChanged();
    EXPECT_TRUE(w.DBGridEh1->column(w.DBGridEh1->indexOfField("CurWork")).readOnly);
    EXPECT_DOUBLE_EQ(carried().value, 1710);
}

// The lists' filters and the card window opened from them.
TEST_P(FixedAssetWindowTest, ListsFilterAndOpenTheCard) {
    Card d;
    addCard(d);
    d.code = "A2";
    d.inDate = QDate(2026, 3, 14);
    addCard(d);
    exec("update FA_Info set InState=?,CutMode=?,UseState=? where Code='A2'",
         {kRetired, QStringLiteral("报废"), QStringLiteral("未使用")});
    TFormFA_List list;
    list.FormCreate();
    EXPECT_EQ(list.DBLookupComboboxEh_Type->itemText(0), QStringLiteral("全部"));
    auto codes = [](Dataset& q, const char* field) {
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.asString(field);
        return out;
    };
    list.tbHZClick();
    EXPECT_EQ(codes(list.SQL_1, "Code"), QStringList{"A1"});
    list.CheckBox_Retired->setChecked(true);
    list.tbHZClick();
    EXPECT_EQ(codes(list.SQL_1, "Code"), (QStringList{"A1", "A2"}));
    list.CheckBox_InRegister->setChecked(false);
    list.CheckBox_Retired->setChecked(false);
    list.tbHZClick();
    EXPECT_EQ(codes(list.SQL_1, "Code"), (QStringList{"A1", "A2"}));
    list.ComboBox__UseState->setCurrentText(QStringLiteral("未使用"));
    list.tbHZClick();
    EXPECT_EQ(codes(list.SQL_1, "Code"), QStringList{"A2"});
    list.ComboBox__UseState->setCurrentIndex(0);
    list.ComboBox_UseDept->setCurrentText(QStringLiteral("仓库"));
    list.tbHZClick();
    EXPECT_EQ(codes(list.SQL_1, "Code"), QStringList{});
    list.ComboBox_UseDept->setCurrentIndex(0);
    list.tbHZClick();
    list.Edit_Filter->setText("A2");
    EXPECT_EQ(codes(list.SQL_1, "Code"), QStringList{"A2"});

    QString mode, code;
    prompt.answerModal([&](QDialog* dlg) {
        auto* card = qobject_cast<TFormFA_Change*>(dlg);
        mode = card->asset().mode();
        code = card->Edit_Code->text();
        return 0;
    });
    list.openCard(kEdit, true);
    EXPECT_EQ(mode, kEdit);
    EXPECT_EQ(code, QStringLiteral("A2"));

    TFormFA_Changes changes;
    changes.FormCreate();
    EXPECT_EQ(changes.DateTimePicker1->date(), QDate(2026, 1, 1));
    changes.DateTimePicker2->setDate(QDate(2026, 3, 14)); // the end day itself is listed
    changes.tbHZClick();
    EXPECT_EQ(codes(changes.SQL_1, "FaCode"), (QStringList{"A1", "A2"}));
    exec("update FA_Change set VoucherNumber='V1' where FaCode='A1'");
    changes.CheckBox_Unbooked->setChecked(true);
    changes.tbHZClick();
    EXPECT_EQ(codes(changes.SQL_1, "FaCode"), QStringList{"A2"});
    changes.DateTimePicker2->setDate(QDate(2026, 3, 13));
    changes.tbHZClick();
    EXPECT_EQ(codes(changes.SQL_1, "FaCode"), QStringList{});
    // No query open: mode 修改 with an empty code.
    TFormFA_Changes fresh;
    fresh.FormCreate();
    prompt.answerModal([&](QDialog* dlg) {
        code = qobject_cast<TFormFA_Change*>(dlg)->Edit_Code->text();
        return 0;
    });
    code = "x";
    fresh.openCard(kEdit, true);
    EXPECT_EQ(code, QString());
}

// Every step of the depreciation window acts on the whole month whatever the filter shows, and a
// failed step shows its failure text with the reason and changes nothing.
TEST_P(FixedAssetWindowTest, DepreciationStepsTakeTheMonthAndShowTheirFailures) {
    addCard({});
    Card d;
    d.code = "B1";
    addCard(d);
    TFormFA_Depreciation w;
    w.FormCreate();
    struct Step {
        void (TFormFA_Depreciation::*click)();
        const char* failure;
        bool question;
    };
    const Step steps[] = {
        {&TFormFA_Depreciation::tbMakeClick, "生成折旧失败！原因：", false},
        {&TFormFA_Depreciation::tbOKClick, "审核失败！原因：", true},
        {&TFormFA_Depreciation::tbVoucherClick, "生成记账凭证失败！原因：", false},
        {&TFormFA_Depreciation::tbNotOKClick, "取消审核失败！原因：", true},
        {&TFormFA_Depreciation::tbDeleteAllClick, "删除失败！原因：", true},
    };
    prompt.answerEveryModal([](QDialog*) { return 0; });
    for (const Step& s : steps) {
        w.periodControls.Edit_Filter->setText("B1"); // the view narrowed to one card
        const QStringList before = tables();
        // Early (the step's checks) and late (inside its transaction).
        for (const int k : {2, 4}) {
            if (s.question)
                prompt.answer(ID::YES);
            const int shown = prompt.count();
            db().failAtStatement(k);
            (w.*s.click)();
            db().failAtStatement(0);
            ASSERT_GT(prompt.count(), shown) << s.failure << " " << k;
            EXPECT_TRUE(prompt.last().text.startsWith(QString::fromUtf8(s.failure)))
                << prompt.last().text.toStdString() << " " << k;
            EXPECT_EQ(tables(), before) << s.failure << " " << k;
        }
        if (s.question)
            prompt.answer(ID::YES);
        (w.*s.click)();
    }
    // Each step went through for both cards: generated, audited into both, taken back, removed.
    EXPECT_EQ(number("select count(*) from FA_Depreciation"), 0);
    EXPECT_EQ(carried("A1").value, 0);
    EXPECT_EQ(carried("B1").value, 0);
    EXPECT_EQ(number("select count(*) from JZPZ_ZB"), 0);
    w.tbMakeClick();
    prompt.answer(ID::YES);
    w.tbOKClick();
    EXPECT_DOUBLE_EQ(carried("A1").value, 190);
    EXPECT_DOUBLE_EQ(carried("B1").value, 190);
}

// The category list: a new row takes the next code, a row without code stops the save, a code
// taken already is refused, unsaved rows ask before closing.
TEST_P(FixedAssetWindowTest, CategoryListEditsItsBatch) {
    TFormFA_Type w;
    w.show();
    w.query.append();
    EXPECT_EQ(w.query.asString("BM"), QStringLiteral("02"));
    EXPECT_EQ(w.query.asString("QY_FLAG"), QStringLiteral("T"));
    w.query.setValue("MC", QStringLiteral("运输设备"));
    w.query.post();
    w.query.append();
    EXPECT_EQ(w.query.asString("BM"), QStringLiteral("03"));
    w.query.setValue("BM", QString());
    w.query.post();
    w.tbSave->click();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行[编码]还没有填呢！"));
    w.query.setValue("BM", "01");
    w.query.post();
    EXPECT_EQ(prompt.last().text, QStringLiteral("该编码已存在!"));
    w.query.cancel();
    w.query.remove();
    w.tbSave->click();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(rowsOf({"select BM,MC,QY_FLAG from FA_Type order by BM"}),
              (QStringList{"01|办公设备|T", "02|运输设备|T"}));
    w.query.append();
    w.query.setValue("MC", QStringLiteral("房屋"));
    w.query.post();
    prompt.answer(ID::NO);
    w.reject();
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据没有保存，您确信要退出吗"));
    EXPECT_TRUE(w.isVisible());
}

FIXED_ASSET_ENGINES(FixedAssetWindowTest);

} // namespace
