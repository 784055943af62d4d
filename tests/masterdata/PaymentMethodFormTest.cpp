/*
 * Drives the settlement-method form against a test database, calling its handlers directly instead
 * of showing it. The tests seed BM_JSFS where they need existing rows, edit through the panel and
 * the form's query, and then read the last prompt, the query and the table. Edits stay pending in
 * the query until tbSaveClick writes them, so the SQL checks tell a refused save from a successful
 * one. The account pick-list opens modally inside a form call, so its answer has to be queued in
 * prompt before that call.
 */
#include "masterdata/ui/ChoiceKMForm.h"
#include "masterdata/ui/MasterDataForms.h"
#include "masterdata/ui/ZL_JSFSForm.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/ChooserWindows.h"
#include "shell/ui/FormRegistry.h"
#include "tests/masterdata/AccountFixture.h"

#include <QComboBox>
#include <QStyleOptionViewItem>

namespace {

class PaymentMethodFormTest : public AccountChartTest {
protected:
    // Both registries are static and outlive the test object, so windows registered by one test
    // would still be found by the next unless they are emptied here.
    void TearDown() override {
        FormRegistry::instance().clear();
        ChooserWindows::Register(QStringLiteral("TFormChoiceKM"), {});
    }
    static QString field(TFormZL_JSFS& f, const char* name) {
        return f.query().asString(QLatin1String(name));
    }
    // The order is what the expected lists rely on: the three level codes, then the code of the
    // chosen account, then its full name.
    static QStringList accountOf(TFormZL_JSFS& f) {
        QStringList v;
        for (const char* c : {"KM1BM", "KM2BM", "KM3BM", "KMBM", "KMQC"})
            v << field(f, c);
        return v;
    }
    // The next account pick-list chooses the node of key.
    void chooseNode(const QString& key) {
        // The answer runs later, when the form opens its dialog, so key is captured by value; a
        // reference would dangle once chooseNode has returned.
        prompt.answerModal([key](QDialog* d) {
            auto* w = dynamic_cast<TFormChoiceKM*>(d);
            select(w->panel, w->chart, key);
            w->chooseFromTree();
            return w->result();
        });
    }
};

TEST_P(PaymentMethodFormTest, ANewMethodIsCashWithTheNextCode) {
    TFormZL_JSFS f;
    f.FormCreate();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("结算方式"));
    f.panel->navInsert();
    EXPECT_EQ(field(f, "BM"), QStringLiteral("1"));
    EXPECT_EQ(field(f, "LX"), QStringLiteral("0"));
    EXPECT_EQ(field(f, "LXMC"), QStringLiteral("现金"));
    EXPECT_EQ(field(f, "QY_FLAG"), QStringLiteral("T"));
    // Code 9 makes the next insert prove that codes count as numbers: 9 is followed by 10. The
    // kind is changed to 6 to show that LXMC follows LX at once.
    f.query().setValue(QStringLiteral("BM"), QStringLiteral("9"));
    f.query().setValue(QStringLiteral("LX"), 6);
    EXPECT_EQ(field(f, "LXMC"), QStringLiteral("微信支付"));
    f.panel->navInsert();
    EXPECT_EQ(field(f, "BM"), QStringLiteral("10"));

    // The code is named when both are missing; the kind when only it is.
    f.query().setValue(QStringLiteral("BM"), QString());
    f.query().setValue(QStringLiteral("LX"), QVariant());
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行[编码]还没有填呢！"));
    f.query().setValue(QStringLiteral("BM"), QStringLiteral("10"));
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行[结算方式类型]还没有填呢！"));
    // A refused save writes nothing at all, not even the complete row with code 9.
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_JSFS")), 0);
    f.query().setValue(QStringLiteral("LX"), 1);
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    // One save writes both pending rows, so row 9 arrives with the kind given to it before the
    // second insert.
    EXPECT_EQ(value(QStringLiteral("select LX from BM_JSFS where BM='9'")), QStringLiteral("6"));
}

TEST_P(PaymentMethodFormTest, TheKindListOffersExactlyTheSettlementKinds) {
    TFormZL_JSFS f;
    f.FormCreate();
    f.panel->navInsert();
    DBGrid* grid = f.panel->DBGrid1;
    const QModelIndex cell = grid->model()->index(0, grid->indexOfField(QStringLiteral("LX")));
    QAbstractItemDelegate* delegate = grid->itemDelegateForIndex(cell);
    // The viewport is the editor's parent, yet the unique_ptr owns it. Being declared after the
    // form, it is destroyed first and leaves the viewport's children, so it is not deleted twice.
    std::unique_ptr<QWidget> editor(delegate->createEditor(grid->viewport(), {}, cell));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    // The codes have gaps at 3 and 7, so an item's position and its code differ from the fourth
    // item on.
    EXPECT_EQ(items, (QStringList{"0 现金", "1 存款", "2 储值卡", "4 代金券", "5 支付宝支付",
                                  "6 微信支付", "8 积分兑现金", "9 多帐户"}));
    // Choosing an item stores its code.
    combo->setCurrentIndex(7);
    // Changing the combo box leaves the row alone until setModelData. Position 7 holds code 9, so
    // storing the position instead of the code would fail below.
    delegate->setModelData(combo, grid->model(), cell);
    EXPECT_EQ(f.query().asInteger(QStringLiteral("LX")), 9);
    EXPECT_EQ(field(f, "LXMC"), QStringLiteral("多帐户"));
}

TEST_P(PaymentMethodFormTest, TheDefaultAccountComesFromThePickListOrItsCode) {
    RegisterMasterDataForms();
    exec(QStringLiteral("insert into BM_JSFS(BM,MC,LX,QY_FLAG) values('1','现金',0,'T')"));
    TFormZL_JSFS f;
    f.FormCreate();
    // The account list leaves the classes out and indents by level.
    ASSERT_TRUE(f.accounts().locate(QStringLiteral("BM"), QStringLiteral("10010101")));
    // The account is on the third level, below 1001 and 100101, and is shown with four leading
    // spaces.
    EXPECT_EQ(f.accounts().asString(QStringLiteral("MC")), QStringLiteral("    前台"));
    EXPECT_FALSE(f.accounts().locate(QStringLiteral("BM"), QStringLiteral("1")));

    // A node's key is the path of codes from the top, joined by commas. The three parts fill KM1BM
    // to KM3BM and the last one is also KMBM.
    chooseNode(QStringLiteral("1001,100101,10010101"));
    f.DBGridEh1DblClick();
    EXPECT_EQ(accountOf(f),
              (QStringList{"1001", "100101", "10010101", "10010101", "现金 - 零用金 - 前台"}));
    // A first-level account follows a third-level one, so the choice must also empty the two lower
    // levels left from before.
    chooseNode(QStringLiteral("1131"));
    f.ChooseDefaultAccount();
    EXPECT_EQ(accountOf(f), (QStringList{"1131", "", "", "1131", "应收账款"}));
    // Cancelling the pick-list changes nothing.
    f.ChooseDefaultAccount();
    EXPECT_EQ(field(f, "KMBM"), QStringLiteral("1131"));

    // An account code picked in its column brings its path and full name.
    f.query().setValue(QStringLiteral("KMBM"), QStringLiteral("100101"));
    EXPECT_EQ(accountOf(f), (QStringList{"1001", "100101", "", "100101", "现金 - 零用金"}));
    f.tbSaveClick();
    EXPECT_EQ(value(QStringLiteral("select KMQC from BM_JSFS where BM='1'")),
              QStringLiteral("现金 - 零用金"));
}

TEST_P(PaymentMethodFormTest, AMultiAccountMethodKeepsNoDefaultAccountAndLongNamesFit) {
    // The name has 45 + 3 + 45 = 93 characters, 90 of them Chinese, and must come back from KMQC
    // uncut.
    const QString longName = QString(45, QChar(0x6237)) + " - " + QString(45, QChar(0x5BA2));
    exec(QStringLiteral("insert into BM_JSFS(BM,MC,LX,KM1BM,KMBM,KMQC,QY_FLAG) "
                        "values('8','多帐户结算',0,'1001','1001','现金','T')"));
    TFormZL_JSFS f;
    f.FormCreate();
    // The row was seeded as kind 0 with account 1001; turning it into kind 9 must empty its
    // account fields by the time it is saved.
    f.query().setValue(QStringLiteral("LX"), 9);
    f.panel->navInsert();
    f.query().setValue(QStringLiteral("KMBM"), QStringLiteral("1131"));
    // Set after KMBM, because a change of KMBM fills KMQC with the account's own full name and
    // would overwrite this one.
    f.query().setValue(QStringLiteral("KMQC"), longName);
    f.tbSaveClick();
    ASSERT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    // coalesce lets null and empty text both count as no account.
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_JSFS where BM='8' and "
                                   "coalesce(KM1BM,'')='' and coalesce(KM2BM,'')='' and "
                                   "coalesce(KM3BM,'')='' and coalesce(KMBM,'')='' and "
                                   "coalesce(KMQC,'')=''")),
              1);
    EXPECT_EQ(value(QStringLiteral("select KMQC from BM_JSFS where BM='9'")), longName);
}

TEST_P(PaymentMethodFormTest, AMethodThatSettlementLinesUseIsNotDeleted) {
    exec(QStringLiteral("insert into BM_JSFS(BM,MC,LX,QY_FLAG) values('1','现金',0,'T')"));
    exec(QStringLiteral("insert into BM_JSFS(BM,MC,LX,QY_FLAG) values('2','银行卡',1,'T')"));
    // The settlement line refers to method 1 by its code, which blocks its deletion; method 2 has
    // no such line and can go.
    exec(QStringLiteral("insert into XSD_JS(ID,XH,BM,MC) values('X1',1,'1','现金')"));
    TFormZL_JSFS f;
    f.FormCreate();
    f.panel->navDelete();
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("该[结算方式]在[销售出库单结算]中已使用，不能删除！"));
    // The refusal comes at the delete itself, not at the save, so no pending change is left
    // behind.
    EXPECT_FALSE(f.query().hasPendingChanges());
    f.panel->navNext();
    f.panel->navDelete();
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_JSFS")), 1);
}

MASTERDATA_ENGINES(PaymentMethodFormTest);

} // namespace
