/*
 * Tests the two gift promotion windows: the manager, which links products to a scheme through
 * BM_SP.ZPCX, and the editor, which maintains the schemes in BM_ZPCX. In the manager, the chosen
 * scheme and tab decide which products are listed, and a double-click or the all-at-once button
 * changes their links after a question. The editor looks up the gift product from typed text and
 * takes a choice through ProductPicker or the real dialogs. Modal dialogs are answered by handlers
 * queued before the call that opens them.
 */
#include "masterdata/ProductPicker.h"
#include "masterdata/ui/ChoiceSPForm.h"
#include "masterdata/ui/MasterDataForms.h"
#include "masterdata/ui/ProductConditionBar.h"
#include "masterdata/ui/ShowSPForm.h"
#include "masterdata/ui/ZL_ZPCXForm.h"
#include "masterdata/ui/ZpcxManagerForm.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "tests/masterdata/MasterDataFixture.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

namespace {

// Scheme 01 is of kind 0 and holds products 010001 and 010004; scheme 02 is of kind 1 and holds
// 010002; 010003 has no scheme. Three short codes begin with HLY and one is RYY, which gives the
// searches a case with several matches and a case with one.
class GiftPromotionFormTest : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        if (!set)
            return;
        exec(QStringLiteral(
            "insert into BM_SPLB(BM,MC,FL,CC,QY_FLAG) values('01','护理液','*',1,'T')"));
        scheme("01", "买二送一", "0");
        scheme("02", "满额立减", "1");
        product("010001", "护理液大瓶", "HLYDP", "01");
        product("010002", "护理液小瓶", "HLYXP", "02");
        product("010003", "润眼液", "RYY", "");
        product("010004", "护理液中瓶", "HLYZP", "01");
    }
    // The hooks outlive a test, and one set below captures a local variable by reference.
    // Resetting them keeps a later test from calling into a finished one.
    void TearDown() override {
        ProductPicker::pickProductRow = nullptr;
        ProductPicker::chooseProduct = nullptr;
    }
    void scheme(const char* code, const char* name, const char* kind) {
        exec(QStringLiteral("insert into BM_ZPCX(BM,MC,LX,QY_FLAG) values(?,?,?,'T')"),
             {QLatin1String(code), QString::fromUtf8(name), QLatin1String(kind)});
    }
    // An empty scheme code is stored as null, the state of a product that belongs to no scheme.
    void product(const char* code, const char* name, const char* jp, const char* zpcx) {
        exec(QStringLiteral(
                 "insert into BM_SP(BM,MC,JP,LB,LSJ,ZPCX,QY_FLAG) values(?,?,?,'01',10,?,'T')"),
             {QLatin1String(code), QString::fromUtf8(name), QLatin1String(jp),
              *zpcx ? QVariant(QLatin1String(zpcx)) : QVariant()});
    }
    // Puts the tree on the node with the key "%" before choosing the scheme. The scheme is found
    // by its stored code, not by the displayed text, which also contains the name.
    void open(TFormZpcxManager& f, const char* schemeCode) {
        f.FormCreate();
        for (QTreeWidgetItemIterator it(f.tv_lb); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == QLatin1String("%"))
                f.tv_lb->setCurrentItem(*it);
        f.cbScheme->setCurrentIndex(f.cbScheme->findData(QLatin1String(schemeCode)));
    }
    // A closed dataset gives an empty list, the same as one without rows, so a test that cares
    // about the difference has to ask isOpen itself.
    static QStringList listed(TFormZpcxManager& f) {
        QStringList codes;
        if (f.products().isOpen())
            for (int r = 0; r < f.products().recordCount(); ++r)
                codes << f.products().valueAt(r, QStringLiteral("BM")).toString();
        return codes;
    }
    QString linkOf(const char* code) {
        return value(QStringLiteral("select ZPCX from BM_SP where BM=?"), {QLatin1String(code)});
    }
};

TEST_P(GiftPromotionFormTest, TheTabsListTheSchemesProductsAndTheOthersNeverBoth) {
    TFormZpcxManager f;
    open(f, "");
    EXPECT_FALSE(f.products().isOpen()); // no scheme chosen
    f.cbScheme->setCurrentIndex(f.cbScheme->findData(QStringLiteral("01")));
    EXPECT_EQ(f.cbScheme->currentText(), QStringLiteral("01 买二送一"));
    EXPECT_EQ(listed(f), (QStringList{"010001", "010004"}));
    EXPECT_EQ(f.btAddOrMoveAll->text(), QStringLiteral("全部移出[&Y]"));
    f.TC->setCurrentIndex(1);
    // The other tab shows 010002 from scheme 02 and also 010003, whose link is null. In SQL a
    // plain "not equal" comparison would drop the null row.
    EXPECT_EQ(listed(f), (QStringList{"010002", "010003"}));
    EXPECT_EQ(f.btAddOrMoveAll->text(), QStringLiteral("全部添加[&T]"));
    EXPECT_EQ(f.DBGridEh1->toolTip(), QStringLiteral("双击=>将本品添加到当前方案"));

    // A product without a scheme is added after the plain question.
    f.products().locate(QStringLiteral("BM"), QStringLiteral("010003"));
    prompt.answer(ID::YES);
    f.DBGridEh1DblClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("您确信要将本品添加到当前方案吗?"));
    // The second button is the default, so pressing Enter does not change the link.
    EXPECT_EQ(prompt.last().flags & MB::DEFBUTTON2, MB::DEFBUTTON2);
    EXPECT_EQ(linkOf("010003"), QStringLiteral("01"));
    // The list was read again after the change, which leaves 010002 as the only row and so the one
    // the next double-click acts on.
    EXPECT_EQ(listed(f), QStringList{"010002"});
    // One of another scheme is only moved when the user says so.
    prompt.answer(ID::NO);
    f.DBGridEh1DblClick();
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("本品已属于赠品促销方案[02 满额立减]，您确信要将本品移到当前方案吗?"));
    EXPECT_EQ(linkOf("010002"), QStringLiteral("02"));

    // Tab 1: out again.
    f.TC->setCurrentIndex(0);
    f.products().locate(QStringLiteral("BM"), QStringLiteral("010004"));
    prompt.answer(ID::YES);
    f.DBGridEh1DblClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("您确信要将本品移出当前方案吗?"));
    EXPECT_EQ(linkOf("010004"), QString());
    EXPECT_EQ(listed(f), (QStringList{"010001", "010003"}));
}

TEST_P(GiftPromotionFormTest, AllAtOnceMovesProductsOfOtherSchemesOnlyWhenAsked) {
    TFormZpcxManager f;
    open(f, "01");
    f.TC->setCurrentIndex(1);
    // This changes the table behind the open form, so the search button is needed to read the list
    // again.
    exec(QStringLiteral("update BM_SP set ZPCX=null where BM='010004'"));
    f.btHZClick();
    ASSERT_EQ(listed(f), (QStringList{"010002", "010003", "010004"}));
    // The answers are used in order: Yes to adding everything, then No to taking over the one
    // product of another scheme. That No spares only 010002; 010003 and 010004 are still added.
    prompt.answer(ID::YES);
    prompt.answer(ID::NO);
    f.btAddOrMoveAllClick();
    EXPECT_EQ(
        prompt.texts().mid(prompt.count() - 2),
        (QStringList{QStringLiteral("您确信要将全部商品添加到当前方案吗?"),
                     QStringLiteral(
                         "其中有[1]个商品已属于其它赠品促销方案，您确信要将它们移到当前方案吗?")}));
    EXPECT_EQ(linkOf("010003"), QStringLiteral("01"));
    EXPECT_EQ(linkOf("010004"), QStringLiteral("01"));
    EXPECT_EQ(linkOf("010002"), QStringLiteral("02"));
    EXPECT_EQ(listed(f), QStringList{"010002"});

    // Out with the search: only the rows it shows.
    f.TC->setCurrentIndex(0);
    f.conditions->cbSearchField->setCurrentIndex(0);
    // Setting the text refreshes the list without a click. 010003 is linked to the scheme as well
    // but does not match, so moving everything out must leave its link alone.
    f.conditions->Edit_Filter->setText(QStringLiteral("护理液"));
    ASSERT_EQ(listed(f), (QStringList{"010001", "010004"}));
    prompt.answer(ID::YES);
    f.btAddOrMoveAllClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("您确信要将全部商品移出当前方案吗?"));
    EXPECT_EQ(linkOf("010001"), QString());
    EXPECT_EQ(linkOf("010003"), QStringLiteral("01"));
}

TEST_P(GiftPromotionFormTest, TheSchemeEditorProposesCodesFindsTheGiftAndKeepsLinkedSchemes) {
    // Fixed before the form exists, so that the dates proposed for a new scheme can be compared
    // exactly.
    ServerDate = QDate(2026, 5, 4);
    TFormZL_ZPCX f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("赠品促销方案"));
    f.query().first();
    // isVisibleTo is needed because the form is never shown, and isVisible would be false for both
    // pages.
    EXPECT_TRUE(f.pageSingle->isVisibleTo(&f));
    EXPECT_FALSE(f.pageCombined->isVisibleTo(&f));
    EXPECT_EQ(f.pageSingle->title(), QStringLiteral("促销方案定义(买二送一)"));
    // The second record is scheme 02 of kind 1, so moving the cursor alone switches the page.
    f.query().next();
    EXPECT_TRUE(f.pageCombined->isVisibleTo(&f));

    f.panel->navInsert();
    EXPECT_EQ(f.query().asString(QStringLiteral("BM")), QStringLiteral("03"));
    EXPECT_EQ(f.query().asString(QStringLiteral("LX")), QStringLiteral("0"));
    EXPECT_EQ(f.query().value(QStringLiteral("QSSJ")).toDate(), ServerDate);
    EXPECT_EQ(f.query().value(QStringLiteral("JZSJ")).toDate(), ServerDate);
    EXPECT_TRUE(f.pageSingle->isVisibleTo(&f));
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("润眼液买三送一"));
    EXPECT_EQ(f.query().asString(QStringLiteral("JP")), QStringLiteral("RYYMSSY"));
    f.box(QStringLiteral("MZSL"))->setText(QStringLiteral("3"));
    // setText does not emit editingFinished, so the signal is raised by hand to act as if the user
    // had left the box.
    f.box(QStringLiteral("MZSL"))->editingFinished();
    f.box(QStringLiteral("ZSSL"))->setText(QStringLiteral("1"));
    f.box(QStringLiteral("ZSSL"))->editingFinished();

    // Several matches for the gift product open the row pick; one is taken at once.
    int picks = 0;
    ProductPicker::pickProductRow = [&](QWidget*, Dataset& rows) {
        ++picks;
        return rows.locate(QStringLiteral("BM"), QStringLiteral("010004"));
    };
    // Lower case finds the three HLY codes, so the hook must run once. RYY below has one match and
    // leaves the count at 1.
    f.box(QStringLiteral("ZPBM"))->setText(QStringLiteral("hly"));
    f.Edit_ZPBMExit();
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(f.query().asString(QStringLiteral("ZPBM")), QStringLiteral("010004"));
    EXPECT_EQ(f.query().asString(QStringLiteral("ZPMC")), QStringLiteral("护理液中瓶"));
    EXPECT_EQ(f.query().asString(QStringLiteral("ZPSL")), QStringLiteral("1"));
    f.box(QStringLiteral("ZPBM"))->setText(QStringLiteral("RYY"));
    f.Edit_ZPBMExit();
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(f.box(QStringLiteral("ZPMC"))->text(), QStringLiteral("润眼液"));
    f.box(QStringLiteral("ZPBM"))->setText(QStringLiteral("nothing"));
    f.Edit_ZPBMExit();
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的商品！"));
    // A search without a match puts the code of the current gift back into the box, so the text
    // and the row agree again.
    EXPECT_EQ(f.box(QStringLiteral("ZPBM"))->text(), QStringLiteral("010003"));
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(value(QStringLiteral("select ZPBM from BM_ZPCX where BM='03'")),
              QStringLiteral("010003"));
    // Compared as a number, because the text form of a numeric column can differ between database
    // engines.
    EXPECT_DOUBLE_EQ(
        db().scalar(QStringLiteral("select MZSL from BM_ZPCX where BM='03'")).toDouble(), 3);

    // "清空[&C]" clears the trigger and the gift after the question.
    prompt.answer(ID::YES);
    f.btClearClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("您确信要清空当前赠品促销方案吗?"));
    EXPECT_TRUE(f.query().isNull(QStringLiteral("MZSL")));
    EXPECT_TRUE(f.query().isNull(QStringLiteral("ZPBM")));
    EXPECT_TRUE(f.query().isNull(QStringLiteral("ZPSL")));

    // A scheme that products still carry stays.
    f.query().first();
    f.panel->navDelete();
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("该[赠品促销方案]在[商品资料]中已使用，不能删除！"));
    EXPECT_EQ(f.query().asString(QStringLiteral("BM")), QStringLiteral("01"));
}

TEST_P(GiftPromotionFormTest, TheGiftProductComesFromTheProductPickListsOnceRegistered) {
    RegisterMasterDataForms();
    TFormZL_ZPCX f;
    f.query().first();
    // The pick button: the product pick-list in single choice.
    bool single = false;
    // The handler stands in for the user: it picks a row, presses the dialog's own button and
    // passes on the result which that button set.
    prompt.answerModal([&](QDialog* d) {
        auto* pick = dynamic_cast<TFormChoiceSP*>(d);
        if (!pick) {
            // ASSERT macros need a function returning void. This lambda returns a result code, so
            // it records the failure and rejects the dialog.
            ADD_FAILURE() << "not the product pick-list";
            return int(QDialog::Rejected);
        }
        single = pick->singleChoice();
        pick->query().locate(QStringLiteral("BM"), QStringLiteral("010004"));
        pick->tbChoiceClick();
        return d->result();
    });
    f.btChoiceCodeClick();
    EXPECT_TRUE(single);
    EXPECT_EQ(f.query().asString(QStringLiteral("ZPBM")), QStringLiteral("010004"));

    // A typed short code of several products: the product row picker over what was found.
    prompt.answerModal([&](QDialog* d) {
        auto* pick = dynamic_cast<TFormShowSP*>(d);
        if (!pick) {
            ADD_FAILURE() << "not the product row picker";
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(pick->DBGridEh1->model()->rowCount(), 3);
        // Model row 1 is the second of the three matches, 010002, which differs from the gift
        // chosen before, so the change can be seen.
        pick->DBGridEh1->setCurrentIndex(pick->DBGridEh1->model()->index(1, 0));
        pick->btChoiceClick();
        return d->result();
    });
    f.box(QStringLiteral("ZPBM"))->setText(QStringLiteral("hly"));
    f.Edit_ZPBMExit();
    EXPECT_EQ(f.query().asString(QStringLiteral("ZPBM")), QStringLiteral("010002"));
    // Cancelled, the gift stays.
    prompt.answerModal([](QDialog*) { return int(QDialog::Rejected); });
    f.box(QStringLiteral("ZPBM"))->setText(QStringLiteral("hly"));
    f.Edit_ZPBMExit();
    EXPECT_EQ(f.query().asString(QStringLiteral("ZPBM")), QStringLiteral("010002"));
}

TEST_P(GiftPromotionFormTest, ADisabledSchemeLeavesBothWindowsAndItsProductsKeepTheLink) {
    {
        TFormZL_ZPCX editor;
        editor.query().first();
        editor.query().setValue(QStringLiteral("QY_FLAG"), QStringLiteral("F"));
        editor.tbSaveClick();
        ASSERT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
        // Closing with pending rows asks; No keeps the dialog.
        editor.panel->navInsert();
        prompt.answer(ID::NO);
        editor.reject();
        EXPECT_EQ(prompt.last().text, QStringLiteral("数据没有保存，您确信要退出吗"));
        EXPECT_EQ(editor.result(), 0);
    }
    TFormZL_ZPCX again;
    // Only scheme 02 is left: the disabled one is not listed, and the row inserted before the
    // editor went away was never saved.
    EXPECT_EQ(again.query().recordCount(), 1);
    TFormZpcxManager f;
    f.FormCreate();
    EXPECT_EQ(f.cbScheme->findData(QStringLiteral("01")), -1);
    EXPECT_EQ(linkOf("010001"), QStringLiteral("01"));

    // The editor opens from the manager and the scheme list is read again afterwards.
    exec(QStringLiteral("update BM_ZPCX set QY_FLAG='T' where BM='01'"));
    QString shown;
    prompt.answerModal([&](QDialog* d) {
        shown = d->windowTitle();
        return 0;
    });
    f.btModifyClick();
    EXPECT_EQ(shown, QStringLiteral("赠品促销方案"));
    EXPECT_NE(f.cbScheme->findData(QStringLiteral("01")), -1);
}

MASTERDATA_ENGINES(GiftPromotionFormTest);

} // namespace
