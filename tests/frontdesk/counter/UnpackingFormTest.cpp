/*
 * Works the unpacking window the way an operator does, through its edits, buttons and hot key, and
 * compares the lines, the prompts, the stored bill and the stock. The window is opened from a
 * sale's header and line, from a store and product code, or by a name that is either a product
 * code or a bill number. Its OK button saves and audits in one step, after which the first piece
 * is handed back to the caller through pieceCode() or the dialog's PieceCode property.
 */
#include "frontdesk/counter/ui/KC_CLD_POSForm.h"
#include "frontdesk/ui/BillDialog.h"
#include "tests/trade/SalesFixture.h"
#include "trade/ui/BillChoosers.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Pack K3 (cost 100 in store 01) splits into pieces A, B, C of 2 each, 33.33 % of the cost each.
// The sale is entered in section 0101 of store 01.
class UnpackingFormTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UserCode = QStringLiteral("000");
        DefaultSettlementMethod = QStringLiteral("01");
        product("K3", "隐形眼镜盒装", 100);
        for (const char* piece : {"A", "B", "C"}) {
            product(QString::fromLatin1(piece), QString::fromLatin1(piece), 20);
            exec("insert into SP_SPLIT(SPBM,SPLIT_SPBM,SPMC,SPLIT_NUM,CBBL) "
                 "values('K3',?,?,2,33.33)",
                 {QString::fromLatin1(piece), QString::fromLatin1(piece)});
        }
        stock("01", "K3", 3, 300, 100);
    }
    // Builds one-row sets whose columns are renamed to BMBM and SPBM, standing for the sale's
    // header and current line. Both sets end with this function, so the dialog must take what it
    // needs from them while it is being created.
    std::unique_ptr<BillDialog> forSaleLine(const QString& product) {
        Dataset header(&db()), line(&db());
        header.open("select BM as BMBM from BM_BM where BM='0101'");
        line.open("select BM as SPBM from BM_SP where BM=?", {product});
        return std::unique_ptr<BillDialog>(
            TFormKC_CLD_POS::CreateForProduct(nullptr, header, line));
    }
    // The cast is unchecked: it holds because the dialogs in these tests come from the
    // TFormKC_CLD_POS factories.
    static TFormKC_CLD_POS* form(BillDialog& d) { return static_cast<TFormKC_CLD_POS*>(d.form()); }
    QList<double> pieces(TFormKC_CLD_POS* f, const char* field) {
        QList<double> out;
        for (int r = 0; r < f->SQL_MX().recordCount(); ++r)
            out << f->SQL_MX().valueAt(r, QLatin1String(field)).toDouble();
        return out;
    }
};

TEST_P(UnpackingFormTest, SaleLinePackSplitsDoublesAndAuditHandsBackTheFirstPiece) {
    auto d = forSaleLine("K3");
    TFormKC_CLD_POS* f = form(*d);
    ASSERT_TRUE(f->document().isOpen()) << prompt.texts().join('\n').toStdString();
    // The sale is in section 0101, but stock is kept by store, so the bill is headed 01.
    EXPECT_EQ(f->SQL_ZB().asString("BMBM"), "01");
    EXPECT_EQ(f->Edit_SPBM->text(), "K3");
    EXPECT_EQ(pieces(f, "JE"), (QList<double>{33.34, 33.33, 33.33}));
    // Lines come from the definition only.
    f->SQL_MX().append();
    EXPECT_EQ(f->SQL_MX().recordCount(), 3);

    f->DBEdit_SL->setText("0");
    // setText() clears the modified mark of a QLineEdit, so it is set by hand to make the text
    // count as typed.
    f->DBEdit_SL->setModified(true);
    f->SLSetText("0");
    EXPECT_EQ(prompt.last().text, QStringLiteral("拆零数量必须大于零！"));
    f->SLSetText("2");
    EXPECT_EQ(pieces(f, "SL"), (QList<double>{4, 4, 4}));
    EXPECT_EQ(pieces(f, "JE"), (QList<double>{66.68, 66.66, 66.66}));

    // A piece's price changed: the current line takes what the sum misses.
    f->SQL_MX().setRecNo(2);
    // 4 pieces at 20 would make 80 and the sum 213.34. That is 13.34 above the pack cost of 200,
    // so the current line falls back to 66.66.
    f->SQL_MX().setValue("DJ", 20);
    f->SQL_MX().post();
    EXPECT_EQ(pieces(f, "JE"), (QList<double>{66.68, 66.66, 66.66}));

    f->btOKClick();
    EXPECT_TRUE(prompt.texts().contains(QStringLiteral("审核通过成功！")))
        << prompt.texts().join('\n').toStdString();
    EXPECT_EQ(f->packCode(), "K3");
    EXPECT_EQ(f->pieceCode(), "A");
    EXPECT_TRUE(f->isClosed());
    // Two of the three packs are gone, and each gave 2 pieces of A.
    EXPECT_NEAR(stockRow("01", "K3").KCSL, 1, 1e-9);
    EXPECT_NEAR(stockRow("01", "A").KCSL, 4, 1e-9);
}

// Audit without a pack asks for it at the pack box and stores nothing.
TEST_P(UnpackingFormTest, AuditWithoutAPackAsksForIt) {
    std::unique_ptr<BillDialog> d(TFormKC_CLD_POS::CreateForProduct(nullptr, "01", QString()));
    TFormKC_CLD_POS* f = form(*d);
    ASSERT_TRUE(f->document().isNew()) << prompt.texts().join('\n').toStdString();
    // Drops what opening the window may have prompted, because the whole list is compared below.
    prompt.clear();
    f->btOKClick();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("请先填写[拆零商品]！")});
    // focusWidget() names the child that last asked for the focus, so this works without showing
    // the window.
    EXPECT_EQ(f->focusWidget(), f->Edit_SPBM);
    EXPECT_EQ(scalar("select count(*) from CLD_ZB").toInt(), 0);
}

TEST_P(UnpackingFormTest, UnauditAfterPiecesWereSoldIsRefusedAndAPackWithoutStockIsNotFound) {
    // Opened by name with a product code: the operator's department, the piece on the dialog.
    UserDept = QStringLiteral("0101");
    {
        // The inner block closes this dialog before the stored bill is opened in a second one.
        std::unique_ptr<BillDialog> d(TFormKC_CLD_POS::CreateByName(nullptr, "K3"));
        form(*d)->btOKClick();
        EXPECT_EQ(d->property("PieceCode").toString(), "A")
            << prompt.texts().join('\n').toStdString();
    }
    const QString no = scalar("select ID from CLD_ZB").toString();
    // Taking back 2 of B would leave -1, while A and C still have their 2.
    exec("update KC_KCDTB set KCSL=1 where BMBM='01' and SPBM='B'");
    prompt.clear();
    // By name with the number: the stored bill.
    std::unique_ptr<BillDialog> d(TFormKC_CLD_POS::CreateByName(nullptr, no));
    TFormKC_CLD_POS* f = form(*d);
    ASSERT_TRUE(f->document().isAudited());
    f->btNotOKClick();
    EXPECT_TRUE(
        prompt.last().text.contains(QStringLiteral("后，当前行商品的库存数量(1)将为负数！")))
        << prompt.last().text.toStdString();
    // The bill stays audited and K3 stays at 3 - 1 = 2, so nothing of the refused un-audit was
    // kept.
    EXPECT_EQ(scalar("select SH from CLD_ZB").toString(), "T");
    EXPECT_NEAR(stockRow("01", "K3").KCSL, 2, 1e-9);

    // Without negative stock a pack not in stock is no choice at all.
    product("K5", "空盒", 10);
    // K5 exists as a product but has no stock row, so the search itself comes back empty and no
    // split is tried.
    auto empty = forSaleLine("K5");
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的商品！"));
    EXPECT_TRUE(form(*empty)->SQL_MX().isEmpty());
}

// Remembers whose pictures were asked for.
class PictureChoosers : public BillChoosers {
public:
    // Records the request as "product@department" instead of opening a picture window.
    void ShowPicture(const QString& productCode, const QString& deptCode) override {
        shown << productCode + QLatin1Char('@') + deptCode;
    }
    QStringList shown;
};

TEST_P(UnpackingFormTest, PictureHotKeyShowsThePackInTheStore) {
    // Any existing row for this action is removed first, so that the key defined below is the one
    // that counts.
    exec("delete from GG_KEY_HOT where XH=403");
    exec("insert into GG_KEY_HOT(XH,ITEM,CTRL,ALT,SHIFT,KEY_VALUE,MOD_VALUE,KEY_LIST,RANGE) "
         "values(403,'pictures','F','F','F',119,0,'F8','CLD_POS,')");
    PictureChoosers choosers;
    // Only a pointer to the local object is installed, so it has to be taken out again before the
    // test ends.
    BillChoosers::install(&choosers);
    auto d = forSaleLine("K3");
    TFormKC_CLD_POS* f = form(*d);
    // The current line is piece B, which shows that the picture asked for is the pack's and not
    // the line's.
    f->SQL_MX().setRecNo(2);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
    EXPECT_EQ(f->FormKeyDown(&key), 403);
    BillChoosers::install(nullptr);
    EXPECT_EQ(choosers.shown, QStringList{"K3@01"});
}

TRADE_ENGINES(UnpackingFormTest);

} // namespace
