/*
 * Exercises the pick-list windows for products, stock, partners, codes, departments and staff, and
 * the shell windows that open them. The fixture registers the windows and seeds three product
 * categories; tests add their rows, create a window, call its handlers directly and check its
 * query, labels and result. The QStringList given to CreateWithList carries the parameters in and
 * the chosen codes out, so it is declared before the window and outlives it. Product and stock
 * lists count their records on another thread: RecordCount is -1 until the event loop delivers the
 * count, which countCame waits for. Windows that open modally inside a call are answered by a
 * function queued in prompt beforehand.
 */
#include "masterdata/PickLists.h"
#include "masterdata/ui/ChoiceBMForm.h"
#include "masterdata/ui/ChoiceCodeForm.h"
#include "masterdata/ui/ChoiceSPForm.h"
#include "masterdata/ui/ChoiceSP_KCForm.h"
#include "masterdata/ui/ChoiceWldwForm.h"
#include "masterdata/ui/ChoiceYGForm.h"
#include "masterdata/ui/Kc006Form.h"
#include "masterdata/ui/MasterDataForms.h"
#include "masterdata/ui/SearchSPForm.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/CX_TJForm.h"
#include "shell/ui/ZT_OptionForm.h"
#include "tests/masterdata/MasterDataFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace {

class PickListTest : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        // The base SetUp can leave set empty; then no window is registered and no row inserted.
        if (!set)
            return;
        RegisterMasterDataForms();
        // Category 01 has no children and so accepts products, while 02 is the parent of 0201 and
        // does not. The tests of inserting depend on this difference.
        exec(QStringLiteral("insert into BM_SPLB(BM,MC,FL,QY_FLAG) values('01','镜片','*','T')"));
        exec(QStringLiteral("insert into BM_SPLB(BM,MC,FL,QY_FLAG) values('02','镜架','*','T')"));
        exec(QStringLiteral(
            "insert into BM_SPLB(BM,MC,FL,QY_FLAG) values('0201','金属架','02','T')"));
    }
    // The name is always "商品" followed by the code, which later tests compare with; the prices are
    // fixed at 10 for LSJ and 8 for PFJ.
    void product(const QString& code, const QString& lb, const QString& supplier = {},
                 const QString& jp = {}) {
        exec(QStringLiteral("insert into BM_SP(BM,MC,LB,GHSBM,JP,LSJ,PFJ,QY_FLAG) "
                            "values(?,?,?,?,?,10,8,'T')"),
             {code, QStringLiteral("商品") + code, lb, supplier, jp});
    }
    // Numbers are padded to four digits, so products(45) makes 010001 to 010045 and the order of
    // the codes as text is also their order as numbers.
    void products(int n, const QString& lb = QStringLiteral("01")) {
        for (int i = 1; i <= n; ++i)
            product(lb + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), lb);
    }
    void stock(const QString& dept, const QString& code, double qty) {
        exec(QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL) values(?,?,?)"),
             {dept, code, qty});
    }
    // An operator who is not the administrator, with these other rights.
    void operatorWith(const QString& rights, const QString& depts = {}) {
        // Rights and departments are texts of quoted codes such as 'HY_SEE','HY_BJ'; the quotes
        // belong to the value. An empty depts leaves the operator without a department.
        LoginName = QStringLiteral("zw");
        RightsOther = rights;
        RightsDept = depts;
    }
    // Waits for the record count the list reads on a thread of its own.
    static bool countCame(PagedPickList& f) {
        // qWaitFor keeps the event loop running, which lets the count reach the window; a plain
        // sleep would block it. The wait gives up after ten seconds and returns false.
        return QTest::qWaitFor([&] { return f.RecordCount >= 0; }, 10000);
    }
    // Clicks the XZ cell of a row counted from 0. A second click on the same row takes the tick
    // away again.
    static void tick(PagedPickList& f, int row) {
        DBGrid* grid = f.panel->DBGrid1;
        f.gridCellClicked(row, grid->indexOfField(QStringLiteral("XZ")));
    }
    // The product window on the list; the tree selects the node with key.
    static void select(PagedPickList& f, const QString& key) {
        for (QTreeWidgetItemIterator it(f.panel->tv); *it; ++it)
            if (MasterEditorPanel::keyOf(*it) == key) {
                f.panel->tv->setCurrentItem(*it);
                return;
            }
        // FAIL returns from this helper only, so after a missing node the calling test still goes
        // on with the old selection.
        FAIL() << "no node " << key.toStdString();
    }
};

TEST_P(PickListTest, TickedCodesComeBackInTickOrderAndAnEmptyGridNeverCloses) {
    products(5);
    QStringList list; // no items: multiple choice
    std::unique_ptr<TFormChoiceSP> f(TFormChoiceSP::CreateWithList(nullptr, list));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("<<商品资料>>选择"));
    EXPECT_FALSE(f->singleChoice());
    ASSERT_EQ(f->query().recordCount(), 5);
    // Rows 3, 0 and 4 stay ticked, which are the codes 010004, 010001 and 010005. The result must
    // keep that order, not the order of the grid.
    tick(*f, 3);
    tick(*f, 0);
    tick(*f, 4);
    tick(*f, 1);
    tick(*f, 1); // untick
    EXPECT_EQ(f->query().valueAt(3, QStringLiteral("XZ")).toString(), QStringLiteral("T"));
    // Record numbers start at 1 while tick counts rows from 0, so this is 010003. It is not ticked
    // and must stay out of the result: ticks win over the current row.
    f->query().setRecNo(3); // a fourth row is current
    f->tbChoiceClick();
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(list, (QStringList{QStringLiteral("010004"), QStringLiteral("010001"),
                                 QStringLiteral("010005")}));
    // The wrapper returns the same list; an empty grid keeps the window open.
    exec(QStringLiteral("delete from BM_SP"));
    // ChooseProduct runs its window modally and returns only when it closes, so the answer that
    // clicks inside it is queued first.
    prompt.answerModal([](QDialog* d) {
        auto* w = static_cast<TFormChoiceSP*>(d);
        EXPECT_TRUE(w->query().isEmpty());
        w->tbChoiceClick();
        EXPECT_NE(w->result(), QDialog::Accepted);
        return int(QDialog::Rejected);
    });
    QStringList again = {QString(), QStringLiteral("1")}; // "1" is multiple choice too
    EXPECT_FALSE(TFormDM::ChooseProduct(again));
    // A cancelled choice also empties the list, so the parameters passed in cannot be mistaken for
    // chosen codes.
    EXPECT_TRUE(again.isEmpty());
}

TEST_P(PickListTest, SingleChoiceReturnsTheCurrentRowAndTheSupplierLimitFollowsTheOption) {
    // One product of G1, one of G2 and one without a supplier, so the limit to G1 leaves exactly
    // one row.
    product(QStringLiteral("010001"), QStringLiteral("01"), QStringLiteral("G1"));
    product(QStringLiteral("010002"), QStringLiteral("01"), QStringLiteral("G2"));
    product(QStringLiteral("010003"), QStringLiteral("01"));
    for (bool limit : {false, true}) {
        LimitItemsBySupplier = limit;
        // The first item is the supplier and the second, "0", asks for single choice.
        QStringList list = {QStringLiteral("G1"), QStringLiteral("0")};
        std::unique_ptr<TFormChoiceSP> f(TFormChoiceSP::CreateWithList(nullptr, list));
        EXPECT_TRUE(f->singleChoice());
        EXPECT_FALSE(f->panel->DBGrid1->column(0).visible);
        EXPECT_EQ(f->query().recordCount(), limit ? 1 : 3);
        // The last row is 010003 in the full list but 010001 when only G1's product is listed, so
        // the returned code also shows which rows were there.
        f->query().last();
        f->tbChoiceClick();
        EXPECT_EQ(list, QStringList{limit ? QStringLiteral("010001") : QStringLiteral("010003")});
    }
}

TEST_P(PickListTest, ForcePageCapsThePageSizeWhenOpenedAndWhenTyped) {
    products(3);
    ForcePage = true;
    PageSize2 = 50;
    // With the cap at 50, a saved size of 0 opens at the cap, 80 is cut down to 50, and 20 is kept
    // because it is below the cap.
    const struct {
        int saved;
        int opened;
    } cases[] = {{0, 50}, {80, 50}, {20, 20}};
    for (const auto& c : cases) {
        // The window takes its page size from the settings when it is created, so the value is
        // written before that.
        IniDefault->writeInteger(QStringLiteral("FormChoiceSP"), QStringLiteral("PageSize"),
                                 c.saved);
        QStringList list;
        std::unique_ptr<TFormChoiceSP> f(TFormChoiceSP::CreateWithList(nullptr, list));
        EXPECT_EQ(f->PageSize, c.opened) << c.saved;
        EXPECT_EQ(f->Edit_PageSize->text(), QString::number(c.opened));
    }
    QStringList list;
    std::unique_ptr<TFormChoiceSP> f(TFormChoiceSP::CreateWithList(nullptr, list));
    f->Edit_PageSize->setText(QStringLiteral("90"));
    // Setting the text does not leave the box, so the exit handler, which applies the cap to the
    // typed 90, is called by hand.
    f->Edit_PageSizeExit();
    // Rejecting the window stores its page size. The loop left 20 in the settings, so the 50 read
    // below can only come from this window.
    f->reject();
    EXPECT_EQ(IniDefault->readInteger(QStringLiteral("FormChoiceSP"), QStringLiteral("PageSize")),
              50);
}

// The product list opens on its page and counts on a connection of its own, never the window's,
// while the window goes on; a search whose rows fit one page needs no count. The page buttons
// move by the codes of the page shown: a product added to an earlier page meanwhile neither
// repeats a row nor hides one, and "尾页" pressed before the count came goes there once it has.
TEST_P(PickListTest, TheProductListCountsApartAndPagesByTheCodesShown) {
    products(45);
    // At 20 rows a page, 45 products make pages of 20, 20 and 5.
    IniDefault->writeInteger(QStringLiteral("FormChoiceSP"), QStringLiteral("PageSize"), 20);
    QStringList list;
    std::unique_ptr<TFormChoiceSP> f(TFormChoiceSP::CreateWithList(nullptr, list));
    EXPECT_EQ(f->query().recordCount(), 20);
    EXPECT_EQ(f->Label_PageInfo->text(), QStringLiteral("第1页 共?页 记录总数：?"));
    EXPECT_TRUE(f->btNext->isEnabled());
    db().failAtStatement(1); // the window's own connection must not count
    ASSERT_TRUE(countCame(*f));
    db().failAtStatement(0);
    // A count on the window's own connection would have met the failure armed above, so a count
    // that arrives without any prompt was made elsewhere.
    EXPECT_EQ(prompt.count(), 0) << prompt.texts().join(' ').toStdString();
    EXPECT_EQ(f->Label_PageInfo->text(), QStringLiteral("第1页 共3页 记录总数：45"));

    // The new code sorts before all others. Paging by position would now start page 2 at 010020, a
    // row already shown on page 1; paging by code starts it after 010020, at 010021.
    product(QStringLiteral("010000"), QStringLiteral("01"));
    f->nextPageClick();
    // Moving between pages does not count again, so the total stays at 45 although the table now
    // holds 46 products.
    EXPECT_EQ(f->Label_PageInfo->text(), QStringLiteral("第2页 共3页 记录总数：45"));
    EXPECT_EQ(f->query().asString(QStringLiteral("BM")), QStringLiteral("010021"));
    f->nextPageClick();
    EXPECT_EQ(f->query().recordCount(), 5);
    EXPECT_EQ(f->query().asString(QStringLiteral("BM")), QStringLiteral("010041"));
    f->priorPageClick();
    EXPECT_EQ(f->PageNo, 2);
    EXPECT_EQ(f->query().asString(QStringLiteral("BM")), QStringLiteral("010021"));
    f->query().last();
    EXPECT_EQ(f->query().asString(QStringLiteral("BM")), QStringLiteral("010040"));
    f->priorPageClick(); // the first page from the start, the new product with it
    EXPECT_EQ(f->query().asString(QStringLiteral("BM")), QStringLiteral("010000"));

    f->ComboBox_FilterItems->setCurrentText(QStringLiteral("编码"));
    f->Edit_FilterContent->setText(QStringLiteral("01000"));
    f->FormKeyDown(f->Edit_FilterContent, Qt::Key_Return, QStringLiteral("\r"));
    // The codes 010000 to 010009 match, which is fewer than a page of 20, so the label below is
    // complete without waiting for a count.
    EXPECT_EQ(f->query().recordCount(), 10);
    EXPECT_EQ(f->Label_PageInfo->text(), QStringLiteral("第1页 共1页 记录总数：10"));

    f->Edit_FilterContent->clear();
    f->FormKeyDown(f->Edit_FilterContent, Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(f->RecordCount, -1);
    // With the count unknown the last page cannot be worked out yet. The request is remembered and
    // the window stays on page 1 until the count arrives.
    f->lastPageClick();
    EXPECT_EQ(f->PageNo, 1);
    ASSERT_TRUE(countCame(*f));
    EXPECT_EQ(f->PageNo, 3);
    // Now the added product is counted: 46 rows give pages of 20, 20 and 6, and the 41st code is
    // 010040 because the codes start at 010000.
    ASSERT_EQ(f->query().recordCount(), 6);
    EXPECT_EQ(f->query().asString(QStringLiteral("BM")), QStringLiteral("010040"));
    EXPECT_EQ(f->Label_PageInfo->text(), QStringLiteral("第3页 共3页 记录总数：46"));
}

// Closing a list while its count runs is safe: the window goes at once and nothing comes back
// to it, on both lists.
TEST_P(PickListTest, ClosingAListWhileItCountsIsSafe) {
    // Thirty rows at ten a page do not fit on one page, so both lists have a count under way when
    // they are closed.
    products(30);
    for (int i = 1; i <= 30; ++i)
        stock(QStringLiteral("D1"), QStringLiteral("01%1").arg(i, 4, 10, QLatin1Char('0')), 1);
    IniDefault->writeInteger(QStringLiteral("FormChoiceSP"), QStringLiteral("PageSize"), 10);
    IniDefault->writeInteger(QStringLiteral("FormChoiceSP_KC"), QStringLiteral("PageSize"), 10);
    // Round 0 destroys both windows at once, round 1 rejects the product list before destroying
    // it, and round 2 first handles waiting events for the stock list, so its count may arrive
    // just before the end.
    for (int round = 0; round < 3; ++round) {
        QStringList list;
        std::unique_ptr<PagedPickList> f(TFormChoiceSP::CreateWithList(nullptr, list));
        EXPECT_EQ(f->RecordCount, -1);
        if (round == 1)
            f->reject();
        f.reset();
        QStringList stockList = {QStringLiteral("D1")};
        f.reset(TFormChoiceSP_KC::CreateWithList(nullptr, stockList));
        EXPECT_EQ(f->RecordCount, -1);
        if (round == 2)
            QCoreApplication::processEvents();
        f.reset();
    }
    // The event loop runs for another 200 ms, so a count that still tried to reach a destroyed
    // window would do so inside this test.
    QTest::qWait(200); // counts that were on their way
    EXPECT_EQ(prompt.count(), 0);
}

TEST_P(PickListTest, TheQuickEditorRefusesInsertsOutsideALeafAndSavesOnlyWithItsRight) {
    QStringList list;
    std::unique_ptr<TFormChoiceSP> f(TFormChoiceSP::CreateWithList(nullptr, list));
    f->panel->navInsert(); // the root
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先在左侧窗口中选择具体的[商品类别]！"));
    // 02 has 0201 below it, so it is not a lowest category and the insert is refused with its code
    // and name in the message.
    select(*f, QStringLiteral("02"));
    f->panel->navInsert();
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先在左侧窗口中选择[02.镜架]的最下一级类别！"));
    select(*f, QStringLiteral("01"));
    f->panel->navInsert();
    // Neither row is saved yet, so the second code has to be counted past the pending first one:
    // 010001, then 010002.
    f->panel->navInsert();
    Dataset& rows = f->query();
    EXPECT_EQ(rows.asString(QStringLiteral("BM")), QStringLiteral("010002"));
    EXPECT_EQ(rows.asString(QStringLiteral("LB")), QStringLiteral("01"));
    EXPECT_EQ(rows.asString(QStringLiteral("DZ_FLAG")), QStringLiteral("T"));
    EXPECT_EQ(rows.asString(QStringLiteral("YD_FLAG")), QStringLiteral("F"));
    rows.setValue(QStringLiteral("MC"), QStringLiteral("树脂"));
    // Goes through the field's text handling, as typing in the grid would, which is what turns
    // "-1.5" into "-1.50".
    DatasetFields::of(rows).setText(QStringLiteral("QGD"), QStringLiteral("-1.5"));
    rows.setValue(QStringLiteral("ZSL"), 1.56);
    rows.post();
    EXPECT_EQ(rows.asString(QStringLiteral("QGD")), QStringLiteral("-1.50"));
    // SX03 joins its parts with slashes, and the empty middle part is the value not entered. JP
    // puts SZ, the initials of 树脂, in front of the same text.
    EXPECT_EQ(rows.asString(QStringLiteral("SX03")), QStringLiteral("-1.50//1.560"));
    EXPECT_EQ(rows.asString(QStringLiteral("JP")), QStringLiteral("SZ-1.50//1.560"));

    operatorWith(QString());
    // Without the right nothing is written, yet the pending rows are kept: the next save, made
    // with 'SPTZ', stores both of them.
    f->tbSaveClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_SP")), 0);
    operatorWith(QStringLiteral("'SPTZ'"));
    f->tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_SP")), 2);
}

TEST_P(PickListTest, BatchAddRefusesAStepOfZeroAndFillsTheGridPending) {
    // This marker as the only list item opens the window in Customize mode, where the footer is
    // hidden and new rows start with YD_FLAG "T" instead of "F".
    QStringList list = {QStringLiteral("@@Customize@@")};
    std::unique_ptr<TFormChoiceSP> f(TFormChoiceSP::CreateWithList(nullptr, list));
    EXPECT_EQ(f->mode(), TFormChoiceSP::Customize);
    // The window is never shown, so isVisible would be false for any child; isVisibleTo tells
    // whether the panel itself is hidden.
    EXPECT_FALSE(f->Panel_Footer->isVisibleTo(f.get()));
    select(*f, QStringLiteral("01"));
    f->panel->navInsert();
    EXPECT_EQ(f->query().asString(QStringLiteral("YD_FLAG")), QStringLiteral("T"));
    // The current row has only its code and defaults so far, and batch adding needs a filled row
    // to copy from.
    f->spBatchAddClick();
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("请先在当前行输入新增商品的名称、型号规格、折射率及价格等信息！"));
    f->query().setValue(QStringLiteral("MC"), QStringLiteral("非球面"));
    f->query().post();
    PickLists::PowerRange range;
    range.sphereTo = 1;
    range.sphereStep = 0;
    // Stands in for the dialog that asks for the range. range is captured by reference, so the
    // values changed below take effect at the next click.
    f->askPowerRange = [&range](QWidget*, PickLists::PowerRange& r) {
        r = range;
        return true;
    };
    f->spBatchAddClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("步长必须大于0！"));
    // A step of 0 would never reach the end of the range. It is refused before any row is added,
    // which leaves just the typed one.
    EXPECT_EQ(f->query().recordCount(), 1);
    range.sphereStep = 0.25;
    range.cylinderTo = 0.5;
    f->spBatchAddClick();
    // Sphere runs over 0, 0.25, 0.5, 0.75 and 1, five values, and cylinder up to 0.5 gives three.
    // The typed row is one of the 15, not an extra one.
    ASSERT_EQ(f->query().recordCount(), 5 * 3);
    f->query().last();
    // The range is given in positive numbers, but the rows carry negative powers: 1 and 0.5 end as
    // -1.00 and -0.50.
    EXPECT_EQ(f->query().asString(QStringLiteral("QGD")), QStringLiteral("-1.00"));
    EXPECT_EQ(f->query().asString(QStringLiteral("SGD")), QStringLiteral("-0.50"));
    EXPECT_EQ(f->query().asString(QStringLiteral("MC")), QStringLiteral("非球面"));
    // The codes run on from 010001 through all 15 rows, although none of them is in the table
    // before a save.
    EXPECT_EQ(f->query().asString(QStringLiteral("BM")), QStringLiteral("010015"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_SP")), 0);
}

TEST_P(PickListTest, TheStockListFollowsNegativeStockBillKindAndPriceColumn) {
    products(3);
    stock(QStringLiteral("D1"), QStringLiteral("010001"), 5);
    stock(QStringLiteral("D1"), QStringLiteral("010002"), -2);
    // 010001 has 5 in stock, 010002 has -2 and 010003 has no stock row. Normally only the first is
    // listed; a sales order ("XDD") or negative stock being allowed brings in all three.
    const struct {
        bool negative;
        const char* kind;
        int rows;
    } cases[] = {{false, "", 1}, {false, "XDD", 3}, {true, "", 3}};
    for (const auto& c : cases) {
        AllowNegativeStock = c.negative;
        // The items are read by position: department, price column, bill kind, then the choice
        // mode and the starting search text, which other tests add.
        QStringList list = {QStringLiteral("D1"), QStringLiteral("PFJ"), QLatin1String(c.kind)};
        std::unique_ptr<TFormChoiceSP_KC> f(TFormChoiceSP_KC::CreateWithList(nullptr, list));
        EXPECT_EQ(f->query().recordCount(), c.rows) << c.kind << c.negative;
    }
    // Without any stock row only a sales order lists products, with an empty quantity.
    AllowNegativeStock = false;
    for (const char* kind : {"", "XDD"}) {
        QStringList list = {QStringLiteral("D9"), QString(), QLatin1String(kind)};
        std::unique_ptr<TFormChoiceSP_KC> f(TFormChoiceSP_KC::CreateWithList(nullptr, list));
        // Department D9 holds nothing, so the ordinary list is empty, while "XDD" still offers the
        // three products.
        EXPECT_EQ(f->query().recordCount(), *kind ? 3 : 0);
        if (*kind) {
            EXPECT_TRUE(f->query().isNull(QStringLiteral("SL")));
        }
    }
    // "CBJJ" shows the retail price; a sale without POS_SEE_KCSL hides the quantity.
    operatorWith(QStringLiteral("'SEE_CB'"));
    QStringList list = {QStringLiteral("D1"), QStringLiteral("CBJJ"), QStringLiteral("XSD"),
                        QStringLiteral("0")};
    std::unique_ptr<TFormChoiceSP_KC> f(TFormChoiceSP_KC::CreateWithList(nullptr, list));
    DBGrid* grid = f->panel->DBGrid1;
    // Columns are looked up by field name, so the checks do not depend on their position in the
    // grid.
    auto shown = [grid](const char* field) {
        return grid->column(grid->indexOfField(QLatin1String(field))).visible;
    };
    EXPECT_TRUE(shown("LSJ"));
    EXPECT_FALSE(shown("PFJ"));
    EXPECT_FALSE(shown("SL"));
    EXPECT_FALSE(shown("XZ"));
    // Only the grid column is hidden; the query still carries the quantity of 5.
    EXPECT_EQ(f->query().asFloat(QStringLiteral("SL")), 5.0);
}

TEST_P(PickListTest, StockPagesFollowTheCodesOfTheEarlierPages) {
    products(45);
    for (int i = 1; i <= 45; ++i)
        stock(QStringLiteral("D1"), QStringLiteral("01%1").arg(i, 4, 10, QLatin1Char('0')), 1);
    IniDefault->writeInteger(QStringLiteral("FormChoiceSP_KC"), QStringLiteral("PageSize"), 20);
    // The fifth item fills the search box. Every product code here begins with 01, so the search
    // is active without removing any of the 45 rows.
    const QStringList items = {QStringLiteral("D1"), QString(), QString(), QString(),
                               QStringLiteral("01")};
    QStringList list = items;
    std::unique_ptr<TFormChoiceSP_KC> f(TFormChoiceSP_KC::CreateWithList(nullptr, list));
    EXPECT_EQ(f->Edit_FilterContent->text(), QStringLiteral("01"));
    // The page shows first; its count follows on a connection of its own.
    EXPECT_EQ(f->Label_PageInfo->text(), QStringLiteral("第1页 共?页 记录总数：?"));
    ASSERT_TRUE(countCame(*f));
    EXPECT_EQ(f->RecordCount, 45);
    EXPECT_EQ(f->Label_PageInfo->text(), QStringLiteral("第1页 共3页 记录总数：45"));
    // "尾页" before the count came goes there once it has.
    list = items;
    // A new window starts without a count, which brings back the state in which "尾页" has to wait.
    f.reset(TFormChoiceSP_KC::CreateWithList(nullptr, list));
    ASSERT_EQ(f->RecordCount, -1);
    f->lastPageClick();
    ASSERT_TRUE(countCame(*f));
    EXPECT_EQ(f->PageNo, 3);
    ASSERT_EQ(f->query().recordCount(), 5);
    EXPECT_EQ(f->query().asString(QStringLiteral("BM")), QStringLiteral("010041"));
    EXPECT_EQ(f->Label_PageInfo->text(), QStringLiteral("第3页 共3页 记录总数：45"));
    f->nextPageClick(); // past the end: empty, not the first page again
    EXPECT_TRUE(f->query().isEmpty());
    f->nextPageClick();
    EXPECT_TRUE(f->query().isEmpty());
    // By the codes shown: the prior page of the last one, in code order.
    f->lastPageClick();
    // Back from 010041 the page holds 010021 to 010040. These rows are found from their end, yet
    // must be shown in rising order with 010021 first.
    f->priorPageClick();
    EXPECT_EQ(f->PageNo, 2);
    ASSERT_EQ(f->query().recordCount(), 20);
    EXPECT_EQ(f->query().asString(QStringLiteral("BM")), QStringLiteral("010021"));
}

// Every start of a page of held products, searched or not, reads the rows of the joined tables
// in code order: the products read first where the engine reads them in order, the page bound
// on both keys.
TEST_P(PickListTest, StockPagesOfHeldProductsFollowEveryStartWithAndWithoutASearch) {
    QStringList heldCodes, foundCodes;
    for (int i = 1; i <= 60; ++i) {
        const QString code = QStringLiteral("01%1").arg(i, 4, 10, QLatin1Char('0'));
        // Two of every three products get a short code starting with JX; the others start with QT
        // and drop out of the search.
        const QString jp =
            i % 3 != 1 ? QStringLiteral("JX%1").arg(i) : QStringLiteral("QT%1").arg(i);
        product(code, QStringLiteral("01"), QString(), jp);
        // Held, at zero, held in another department only, or without a stock row (but every
        // fifth of those held).
        const int kind = i % 4;
        // Multiples of 4 have 2 in D1, and 15, 35 and 55 have 1. That makes 18 held codes, 12 of
        // them starting with JX, mixed with products that must not appear.
        const bool held = kind == 0 || (kind == 3 && i % 5 == 0);
        if (kind == 0 || kind == 1)
            stock(QStringLiteral("D1"), code, kind == 0 ? 2 : 0);
        else if (kind == 2)
            stock(QStringLiteral("D2"), code, 3);
        else if (held)
            stock(QStringLiteral("D1"), code, 1);
        if (held) {
            heldCodes << code;
            if (i % 3 != 1)
                foundCodes << code;
        }
    }
    heldCodes.sort();
    foundCodes.sort();
    const auto slice = [](const QStringList& codes, int from, int n) { return codes.mid(from, n); };
    for (const bool searched : {false, true}) {
        PickLists::StockQuery q;
        q.dept = QStringLiteral("D1");
        // An empty search text leaves only the conditions of department and stock.
        q.search = searched ? ProductFilter(QStringLiteral("简拼"), QStringLiteral("JX"),
                                            QStringLiteral("S"), false)
                            : QString();
        const QStringList& all = searched ? foundCodes : heldCodes;
        // The cases below use positions up to 6 of the expected codes, so shorter data has to stop
        // the test before they are built.
        ASSERT_GE(all.size(), 8) << searched;
        // The page size is 3. "after" leaves its code out, "at" includes it, and "before" takes
        // the nearest rows ahead of it, only one when just one is there. "last" gives the final
        // rows whatever the page number, and "after" the last code gives none.
        const struct {
            PageStart start;
            int pageNo;
            QStringList rows;
        } cases[] = {
            {PageStart::number(), 1, slice(all, 0, 3)},
            {PageStart::number(), 2, slice(all, 3, 3)}, // typed
            {PageStart::after(all.at(2)), 2, slice(all, 3, 3)},
            {PageStart::at(all.at(4)), 2, slice(all, 4, 3)},
            {PageStart::before(all.at(6)), 2, slice(all, 3, 3)},
            {PageStart::before(all.at(1)), 1, slice(all, 0, 1)},
            {PageStart::last(2), 9, all.mid(all.size() - 2)},
            {PageStart::after(all.last()), 9, {}},
        };
        for (const auto& c : cases) {
            Dataset rows(&set->db());
            q.openPageAt(rows, 3, c.pageNo, c.start);
            QStringList codes;
            for (rows.first(); !rows.eof(); rows.next()) {
                codes << rows.asString(QStringLiteral("BM"));
                // Products at zero, or held only in D2, would show up here as rows without a
                // positive quantity in D1.
                EXPECT_GT(rows.asFloat(QStringLiteral("SL")), 0.0);
            }
            EXPECT_EQ(codes, c.rows) << searched << " " << int(c.start.kind) << " " << c.pageNo;
        }
        // The unpaged rows and those after a code.
        Dataset rows(&set->db());
        // Without a start code and with a limit of 0 the statement returns every matching row.
        rows.open(q.statement(nullptr, 0));
        EXPECT_EQ(rows.recordCount(), all.size()) << searched;
        // The start code itself is left out: after the code at position 1, the first of the two
        // rows is the one at position 2.
        rows.open(q.statement(&all.at(1), 2));
        ASSERT_EQ(rows.recordCount(), 2) << searched;
        EXPECT_EQ(rows.asString(QStringLiteral("BM")), all.at(2)) << searched;
    }
}

TEST_P(PickListTest, TheStockCountAgreesWithTheRowsListedInEveryMode) {
    products(6);
    product(QStringLiteral("020001"), QStringLiteral("02"));
    // 010006 has stock but is disabled, so no case may count it.
    exec(QStringLiteral("update BM_SP set QY_FLAG='F' where BM='010006'"));
    // Held, zero, negative, held in another department only, and held but disabled.
    stock(QStringLiteral("D1"), QStringLiteral("010001"), 5);
    stock(QStringLiteral("D1"), QStringLiteral("010002"), 1);
    stock(QStringLiteral("D1"), QStringLiteral("010003"), 0);
    stock(QStringLiteral("D1"), QStringLiteral("010004"), -3);
    stock(QStringLiteral("D2"), QStringLiteral("010005"), 7);
    stock(QStringLiteral("D1"), QStringLiteral("010006"), 2);
    stock(QStringLiteral("D1"), QStringLiteral("020001"), 4);
    // Plain stock finds 010001, 010002 and 020001, which is 3, or 2 within category 01. A sales
    // order or allowed negative stock lists all enabled products: 6, or 5 within 01.
    const struct {
        bool negative;
        const char* kind;
        const char* category;
        int count;
    } cases[] = {{false, "", "%", 3},     {false, "", "01", 2}, {false, "XDD", "%", 6},
                 {false, "XDD", "01", 5}, {true, "", "%", 6},   {true, "XSD", "01", 5}};
    for (const auto& c : cases) {
        PickLists::StockQuery q;
        q.dept = QStringLiteral("D1");
        q.billKind = QLatin1String(c.kind);
        q.allowNegative = c.negative;
        q.categoryKey = QLatin1String(c.category);
        Dataset all(&set->db()), page(&set->db());
        int pageCount = 0, recordCount = 0;
        // A page size of 0 lists all rows at once. The second call overwrites both counters, so
        // the checks below compare the paged count with the unpaged rows.
        q.openPage(all, 0, 1, pageCount, recordCount);
        q.openPage(page, 2, 1, pageCount, recordCount);
        EXPECT_EQ(all.recordCount(), c.count) << c.kind << c.negative << c.category;
        EXPECT_EQ(recordCount, c.count) << c.kind << c.negative << c.category;
        // Rounded up for pages of two: 3 rows need 2 pages, 5 rows need 3.
        EXPECT_EQ(pageCount, (c.count + 1) / 2);
    }
}

TEST_P(PickListTest, RowPickersDecideOnTheRowsTheOperatorMaySee) {
    product(QStringLiteral("P1"), QStringLiteral("01"));
    product(QStringLiteral("P2"), QStringLiteral("01"));
    Dataset one(&db());
    one.open(QStringLiteral("select * from BM_SP where BM='P1'"));
    EXPECT_TRUE(TFormDM::PickProductRow(one, QString())); // no window
    EXPECT_EQ(prompt.count(), 0);
    Dataset two(&db());
    two.open(QStringLiteral("select * from BM_SP order by BM"));
    prompt.answerModal([](QDialog*) { return int(QDialog::Rejected); });
    EXPECT_FALSE(TFormDM::PickProductRow(two, QStringLiteral("PFJ")));
    // A cancelled product choice closes the caller's dataset, unlike the partner picker below,
    // which leaves it open.
    EXPECT_FALSE(two.isOpen());

    exec(QStringLiteral("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG) values('H1','会员甲',3,'T')"));
    exec(QStringLiteral("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG) values('H2','会员乙',3,'T')"));
    exec(QStringLiteral("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG) values('K1','客户',4,'T')"));
    operatorWith(QString());
    // Forgets the product window answered above, so that the later count of 0 speaks only for the
    // partner calls.
    prompt.clear();
    Dataset partners(&db());
    partners.open(QStringLiteral("select * from BM_WLDW order by BM"));
    // Without HY_SEE the partners with DWLX 3 are taken out before the picker decides. H1 and H2
    // go, K1 is left alone and is chosen at once.
    EXPECT_TRUE(TFormDM::PickPartnerRow(partners)); // one row left: no window
    ASSERT_EQ(partners.recordCount(), 1);
    EXPECT_EQ(partners.asString(QStringLiteral("BM")), QStringLiteral("K1"));
    partners.open(QStringLiteral("select * from BM_WLDW where DWLX=3"));
    // Here the same filter leaves nothing: the picker returns false with an empty dataset and
    // opens no window.
    EXPECT_FALSE(TFormDM::PickPartnerRow(partners));
    EXPECT_TRUE(partners.isEmpty());
    EXPECT_EQ(prompt.count(), 0);
    // Cancelled, the query still holds the partner that was highlighted.
    operatorWith(QStringLiteral("'HY_SEE'"));
    partners.open(QStringLiteral("select * from BM_WLDW order by BM"));
    prompt.answerModal([&partners](QDialog*) {
        partners.setRecNo(2);
        return int(QDialog::Rejected);
    });
    // The dataset holds a row after a cancel too, so a caller has to go by the returned value and
    // not by the presence of a row.
    EXPECT_FALSE(TFormDM::PickPartnerRow(partners));
    EXPECT_EQ(partners.recordCount(), 1);
    EXPECT_EQ(partners.asString(QStringLiteral("BM")), QStringLiteral("H2"));
}

TEST_P(PickListTest, SearchingOnwardAsksToRestartAndNoKeepsTheLine) {
    product(QStringLiteral("P1"), QStringLiteral("01"));
    Dataset lines(&db());
    // The condition 1=0 returns no rows but gives the dataset its columns. The lines appended
    // below are P1, P2 and P1, so a search for P1 has hits at 1 and 3.
    lines.open(QStringLiteral("select SPBM,SL as SPSL from XSD_MX where 1=0"));
    for (const char* code : {"P1", "P2", "P1"}) {
        lines.append();
        lines.setValue(QStringLiteral("SPBM"), QLatin1String(code));
        lines.post();
    }
    TFormSearchSP f(nullptr, lines, 0);
    f.BitBtn1Click();
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先选择商品！"));
    f.Edit_SPBM->setText(QStringLiteral("P1"));
    // The name is looked up when the box is left, so the exit handler is called after the text is
    // set.
    f.Edit_SPBMExit();
    EXPECT_EQ(f.stSPMC->text(), QStringLiteral("商品P1"));
    f.BitBtn1Click();
    EXPECT_EQ(lines.recNo(), 1);
    EXPECT_EQ(f.BitBtn1->text(), QStringLiteral("搜索下一处[&N]"));
    f.BitBtn1Click();
    EXPECT_EQ(lines.recNo(), 3);
    prompt.answer(ID::NO);
    f.BitBtn1Click();
    EXPECT_EQ(prompt.last().text, QStringLiteral("已到结尾，没有搜索到该商品。是否从开始处搜索？"));
    // No is the default button, so pressing Enter by reflex does not jump back to the start.
    EXPECT_EQ(prompt.last().flags & MB::DEFBUTTON2, MB::DEFBUTTON2);
    EXPECT_EQ(lines.recNo(), 3);
    prompt.answer(ID::YES);
    f.BitBtn1Click();
    EXPECT_EQ(lines.recNo(), 1);

    // Stock-taking: a product not among the lines leaves the quantity box unbound.
    product(QStringLiteral("P9"), QStringLiteral("01"));
    // From here on the name count means this window and hides the fixture's count helper.
    TFormSearchSP count(nullptr, lines, 1);
    count.Edit_SPBM->setText(QStringLiteral("P9"));
    count.Edit_SPBMExit();
    EXPECT_EQ(count.boundLine(), 0);
    EXPECT_FALSE(count.DBEdit_SPSL->isEnabled());
    count.Edit_SPBM->setText(QStringLiteral("P1"));
    count.Edit_SPBMChange();
    count.Edit_SPBMExit();
    ASSERT_NE(count.boundLine(), 0);
    count.DBEdit_SPSL->setText(QStringLiteral("7"));
    count.DBEdit_SPSLExit();
    // P1 is on two lines; the box is bound to the first of them, and leaving it writes the 7
    // there.
    EXPECT_EQ(lines.valueAt(0, QStringLiteral("SPSL")).toDouble(), 7.0);
}

TEST_P(PickListTest, StockDistributionFollowsTheRightToSeeAllStock) {
    department(QStringLiteral("01"), QStringLiteral("*"), QStringLiteral("自营"));
    department(QStringLiteral("02"), QStringLiteral("*"), QStringLiteral("自营"));
    product(QStringLiteral("P1"), QStringLiteral("01"));
    stock(QStringLiteral("01"), QStringLiteral("P1"), 3);
    // A stock row at zero is still part of the distribution, so seeing all stock gives 2 rows and
    // seeing only 02 gives 1.
    stock(QStringLiteral("02"), QStringLiteral("P1"), 0);
    const struct {
        const char* rights;
        const char* depts;
        int rows;
    } cases[] = {{"'SEE_ALL_KC'", "", 2}, {"", "'02'", 1}, {"", "", 0}};
    for (const auto& c : cases) {
        operatorWith(QLatin1String(c.rights), QLatin1String(c.depts));
        TFormKc006 f(nullptr, QStringLiteral("P1"));
        EXPECT_EQ(f.SQL_ZB.recordCount(), c.rows) << c.rights << c.depts;
        // The box holds more than the name; the part before the first space is compared.
        EXPECT_EQ(f.Edit_SPMC->text().section(QLatin1Char(' '), 0, 0), QStringLiteral("商品P1"));
    }
}

TEST_P(PickListTest, ThePartnerListOpensOnAKindTheOperatorMaySeeAndSavesATypedRowOnChoice) {
    // This operator may see kind 3 but not suppliers, so the request for "GHS" falls back to kind
    // 3 and the first radio button is disabled.
    operatorWith(QStringLiteral("'HY_SEE','HY_BJ'"));
    std::unique_ptr<TFormChoiceWldw> f(
        TFormChoiceWldw::CreateForKind(nullptr, QStringLiteral("GHS")));
    EXPECT_EQ(f->kind(), QStringLiteral("3"));
    EXPECT_FALSE(f->RB[0]->isEnabled());
    EXPECT_TRUE(
        f->panel->DBGrid1->column(f->panel->DBGrid1->indexOfField(QStringLiteral("XB"))).visible);
    select(*f, QStringLiteral("301"));
    f->panel->navInsert();
    // The new code is the group's 301 followed by a four-digit number, and the row takes its DWLX
    // from the kind shown.
    EXPECT_EQ(f->query().asString(QStringLiteral("BM")), QStringLiteral("3010001"));
    EXPECT_EQ(f->query().asInteger(QStringLiteral("DWLX")), 3);
    f->query().setValue(QStringLiteral("MC"), QStringLiteral("王芳"));
    // The typed row is not saved yet. Choosing saves it first, which also fills JP with the
    // initials WF, and does so without the usual success message.
    f->tbChoiceClick();
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(f->chosenCode(), QStringLiteral("3010001"));
    EXPECT_EQ(f->chosenName(), QStringLiteral("王芳"));
    EXPECT_EQ(value(QStringLiteral("select JP from BM_WLDW where BM='3010001'")),
              QStringLiteral("WF"));
    EXPECT_FALSE(prompt.texts().contains(QStringLiteral("保存成功！")));

    // Without HY_SEE either, suppliers asked for open on ordinary customers.
    operatorWith(QString());
    std::unique_ptr<TFormChoiceWldw> g(
        TFormChoiceWldw::CreateForKind(nullptr, QStringLiteral("GHS")));
    // Neither suppliers nor kind 3 are open to this operator, so the list falls through to kind 4.
    EXPECT_EQ(g->kind(), QStringLiteral("4"));
    EXPECT_FALSE(g->RB[2]->isEnabled());
}

TEST_P(PickListTest, TheCodeListSearchesCodesFromTheStartAndGuardsDeletes) {
    exec(QStringLiteral("insert into BM_JLDW(BM,MC,JP,QY_FLAG) values('01','副','F','T')"));
    exec(QStringLiteral("insert into BM_JLDW(BM,MC,JP,QY_FLAG) values('10','片','P','F')"));
    exec(QStringLiteral("insert into BM_JLDW(BM,MC,JP,QY_FLAG) values('21','盒','H','T')"));
    std::unique_ptr<TFormChoiceCode> f(TFormChoiceCode::CreateForTable(
        nullptr, QStringLiteral("计量单位"), QStringLiteral("BM_JLDW"), QString()));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("<<计量单位>>选择"));
    EXPECT_EQ(f->query().recordCount(), 3); // disabled codes too
    f->ComboBox_FilterItems->setCurrentText(QStringLiteral("编码"));
    f->Edit_FilterContent->setText(QStringLiteral("1"));
    // Setting the text filters at once, without Enter. A code search matches from the start: "1"
    // finds 10, but neither 01 nor 21.
    EXPECT_EQ(f->query().recordCount(), 1);
    EXPECT_EQ(f->query().asString(QStringLiteral("BM")), QStringLiteral("10"));
    f->ComboBox_FilterItems->setCurrentText(QStringLiteral("全部"));
    f->Edit_FilterContent->setText(QStringLiteral("1"));
    EXPECT_EQ(f->query().recordCount(), 1);
    f->Edit_FilterContent->clear();

    product(QStringLiteral("P1"), QStringLiteral("01"));
    // Products refer to a unit by its name, not by its code 01, so the check before a delete has
    // to look for the name.
    exec(QStringLiteral("update BM_SP set JLDW='副'"));
    f->query().first();
    prompt.answer(ID::NO);
    f->panel->navDelete();
    EXPECT_EQ(prompt.last().text, QStringLiteral("您确信要删除当前记录吗？"));
    prompt.answer(ID::YES);
    f->panel->navDelete();
    // The confirmation comes first and the check for use after it, so a Yes still ends in a
    // refusal and all three rows stay.
    EXPECT_EQ(prompt.last().text, QStringLiteral("该[计量单位]在[商品资料]中已使用，不能删除！"));
    EXPECT_EQ(f->query().recordCount(), 3);
    f->query().last();
    prompt.answer(ID::YES);
    f->panel->navDelete();
    f->panel->navInsert();
    // Counted past the deleted code, which stays in the table until the save.
    EXPECT_EQ(f->query().asString(QStringLiteral("BM")), QStringLiteral("22"));
    f->query().setValue(QStringLiteral("MC"), QStringLiteral("支"));
    f->tbSaveClick();
    EXPECT_EQ(value(QStringLiteral("select JP from BM_JLDW where BM='22'")), QStringLiteral("Z"));
    // The save carries out both pending changes, removing 21 and adding 22, so the count is three
    // again.
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_JLDW")), 3);
    // Enter chooses only from a non-empty search text.
    EXPECT_FALSE(f->FormKeyDown(f->Edit_FilterContent, Qt::Key_Return, QStringLiteral("\r")) &&
                 f->result() == QDialog::Accepted);
    f->Edit_FilterContent->setText(QStringLiteral("副"));
    f->FormKeyDown(f->Edit_FilterContent, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(f->chosenCode(), QStringLiteral("01"));
}

TEST_P(PickListTest, TheDepartmentListGivesPlainNamesOfTheOperatorsDepartments) {
    department(QStringLiteral("01"), QStringLiteral("*"), QStringLiteral("总部"));
    department(QStringLiteral("0101"), QStringLiteral("01"), QStringLiteral("自营"));
    {
        TFormChoiceBM f;
        EXPECT_EQ(f.SQL_BM.recordCount(), 2);
        f.SQL_BM.last();
        // The list indents a lower department with spaces, which the chosen name below must not
        // contain.
        EXPECT_TRUE(f.SQL_BM.asString(QStringLiteral("MC")).startsWith(QLatin1Char(' ')));
        f.FormKeyDown(Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(f.chosenCode(), QStringLiteral("0101"));
        EXPECT_EQ(f.chosenName(), QStringLiteral("部门0101"));
    }
    operatorWith(QString());
    TFormChoiceBM none;
    EXPECT_TRUE(none.SQL_BM.isEmpty());
    // With no department listed there is nothing to choose, and the click must not accept the
    // window.
    none.btChoiceClick();
    EXPECT_NE(none.result(), QDialog::Accepted);
}

TEST_P(PickListTest, TheStaffListSearchesAnywhereAndEnterChooses) {
    exec(QStringLiteral(
        "insert into BM_YG(BM,MC,DLMC,BMBM,QY_FLAG) values('0101','张伟','ZW','01','T')"));
    exec(QStringLiteral(
        "insert into BM_YG(BM,MC,DLMC,BMBM,QY_FLAG) values('0102','李娜','LN','01','T')"));
    exec(QStringLiteral(
        "insert into BM_YG(BM,MC,DLMC,BMBM,QY_FLAG) values('0103','王五','WW','01','F')"));
    std::unique_ptr<TFormChoiceYG> f(TFormChoiceYG::CreateForDept(nullptr, QStringLiteral("营业员"),
                                                                  QStringLiteral("01"), QString()));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("<<营业员>>选择"));
    // 0103 belongs to the department but is disabled, so two of the three are listed.
    EXPECT_EQ(f->SQL_YG.recordCount(), 2);
    f->ComboBox_FilterItems->setCurrentText(QStringLiteral("编码"));
    // "02" stands at the end of 0102. Staff codes are searched anywhere in the text, unlike those
    // of the code list, which match from the start.
    f->Edit_FilterContent->setText(QStringLiteral("02"));
    ASSERT_EQ(f->SQL_YG.recordCount(), 1);
    f->FormKeyDown(f->Edit_FilterContent, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(f->chosenName(), QStringLiteral("李娜"));
    std::unique_ptr<TFormChoiceYG> none(TFormChoiceYG::CreateForDept(
        nullptr, QStringLiteral("营业员"), QStringLiteral("09"), QString()));
    EXPECT_TRUE(none->SQL_YG.isEmpty());
}

TEST_P(PickListTest, TheShellWindowsOpenThePickLists) {
    product(QStringLiteral("P1"), QStringLiteral("01"));
    exec(QStringLiteral(
        "insert into BM_WLDW(BM,MC,DWLX,LB,QY_FLAG) values('1010001','华美镜架',1,'101','T')"));
    exec(QStringLiteral("insert into BM_WLDW(BM,MC,DWLX,LB,JP,QY_FLAG) "
                        "values('1010002','明月光学',1,'101','HM','T')"));
    // The condition dialog's product picker: the product pick-list in single choice.
    prompt.answerModal([](QDialog* d) {
        // The cast also proves that the product pick-list was opened and not some other dialog.
        auto* w = dynamic_cast<TFormChoiceSP*>(d);
        EXPECT_TRUE(w && w->singleChoice());
        if (w)
            w->tbChoiceClick();
        return d->result();
    });
    EXPECT_EQ(TFormCX_TJ::ChooseProduct(nullptr), QStringLiteral("P1"));
    // Its row picker: the partner row-pick window, the chosen row current.
    Dataset rows(&db());
    rows.open(QStringLiteral("select * from BM_WLDW order by BM"));
    prompt.answerModal([&rows](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("<<往来单位>>选择"));
        // The picker works on the caller's own dataset, so the row made current here is the one
        // the caller reads after accepting.
        rows.setRecNo(2);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(TFormCX_TJ::PickRow(nullptr, rows));
    EXPECT_EQ(rows.asString(QStringLiteral("BM")), QStringLiteral("1010002"));

    // The options' supplier button: the partner pick-list on suppliers.
    TFormZT_Option options;
    prompt.answerModal([](QDialog* d) {
        auto* w = dynamic_cast<TFormChoiceWldw*>(d);
        EXPECT_TRUE(w && w->kind() == QLatin1String("1"));
        if (w) {
            // Moves to the second supplier, so that the code and the name in the options must come
            // from the chosen row and not from the first.
            w->query().last();
            w->tbChoiceClick();
        }
        return d->result();
    });
    options.btGHSClick();
    EXPECT_EQ(options.edGHS->text(), QStringLiteral("1010002"));
    EXPECT_EQ(options.lbGHS->text(), QStringLiteral("明月光学"));
    // Two partners typed by short code: the partner row picker, not a list of its own.
    prompt.answerModal([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("<<往来单位>>选择"));
        return int(QDialog::Accepted);
    });
    // Both partners now share the short code HM, so "H" matches two and the row picker has to
    // open. It is accepted without moving, which takes the first row, 1010001.
    exec(QStringLiteral("update BM_WLDW set JP='HM'"));
    options.SQL_XTBLDEFAULT_GHSSetText(QStringLiteral("H"));
    EXPECT_EQ(options.edGHS->text(), QStringLiteral("1010001"));
}

TEST_P(PickListTest, ThePopUpOfTheProductListsOpensHistoryAndStockOfTheRow) {
    product(QStringLiteral("P1"), QStringLiteral("01"));
    stock(QStringLiteral("01"), QStringLiteral("P1"), 2);
    QStringList titles;
    // Queues an answer that notes the title of the next modal window and closes it; it is called
    // again before each window expected.
    const auto record = [&] {
        prompt.answerModal([&](QDialog* d) {
            titles << d->windowTitle();
            return int(QDialog::Rejected);
        });
    };
    QStringList list{QString(), QStringLiteral("0")};
    std::unique_ptr<TFormChoiceSP> f(TFormChoiceSP::CreateWithList(nullptr, list));
    ASSERT_EQ(f->query().asString(QStringLiteral("BM")), QStringLiteral("P1"));
    EXPECT_TRUE(f->PopupMenu1->purchases->isVisible());
    for (QAction* action : {f->PopupMenu1->purchases, f->PopupMenu1->sales, f->PopupMenu1->stock}) {
        record();
        action->trigger();
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("商品采购入库记录(部门:全部  品名:商品P1)"),
                                   QStringLiteral("商品销售出库记录(部门:全部  品名:商品P1)"),
                                   QStringLiteral("商品库存分布")}));

    // Without the cost right the stock list offers no purchase history.
    struct CostRight {
        // Runs however the test ends, also when an ASSERT returns early, so the hidden cost does
        // not carry over into later tests.
        ~CostRight() { HideCost = false; }
    } restore;
    HideCost = true;
    titles.clear();
    QStringList stockList{QStringLiteral("01"), QStringLiteral("LSJ")};
    std::unique_ptr<TFormChoiceSP_KC> k(TFormChoiceSP_KC::CreateWithList(nullptr, stockList));
    ASSERT_EQ(k->query().asString(QStringLiteral("BM")), QStringLiteral("P1"));
    EXPECT_FALSE(k->PopupMenu1->purchases->isVisible());
    // One answer is queued for two calls. The purchase history must open nothing, which leaves the
    // answer to the sales history, and only that title is noted.
    record();
    k->PopupMenu1->RKJLClick();
    k->PopupMenu1->XSJLClick();
    EXPECT_EQ(titles, QStringList{QStringLiteral("商品销售出库记录(部门:全部  品名:商品P1)")});
}

// TEST_P only defines the tests; this line supplies the parameters they run with.
MASTERDATA_ENGINES(PickListTest);

} // namespace
