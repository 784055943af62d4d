#include "inventory/ui/KC_CLDForm.h"
#include "inventory/ui/KC_ZZDForm.h"
#include "platform/ui/qt/DBGrid.h"
#include "tests/inventory/InventoryFormFixture.h"
#include "tests/support/ClerkKeys.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {

// Box K of store 01 (5 held at 10.00) splits into A (10, 33.33 %), B (5, 33.33 %) and C (4,
// 33.34 %); spectacles S (fee 5.00) are assembled from a frame P2 (store cost 50.00) and two
// lenses L (no stock row, purchase price 30.00).
class SplitAssemblyFormsTest : public InventoryFormTest, protected ClerkKeys {
protected:
    void SetUp() override {
        InventoryFormTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        product("K", "隐形眼镜盒", 10);
        for (const auto& [piece, num, share] :
             {std::tuple{"A", 10, 33.33}, {"B", 5, 33.33}, std::tuple{"C", 4, 33.34}}) {
            product(QString::fromLatin1(piece), QString::fromLatin1(piece), 1);
            exec("insert into SP_SPLIT(SPBM,SPLIT_SPBM,SPMC,SPLIT_NUM,CBBL) values('K',?,?,?,?)",
                 {QString::fromLatin1(piece), QString::fromLatin1(piece), num, share});
        }
        stock("01", "K", 5, 50, 10);
        product("S", "成镜", 100);
        exec("update BM_SP set FY=5 where BM='S'");
        product("L", "镜片", 30);
        exec("insert into SP_ASS(SPBM,ASS_SPBM,SPMC,ASS_NUM) values('S','P2',?,1),('S','L',?,2)",
             {QStringLiteral("镜架"), QStringLiteral("镜片")});
        stock("01", "P2", 10, 500, 50);
    }
    void TearDown() override {
        HideCost = false;
        InventoryFormTest::TearDown();
    }
    // A window shown and active, as the main window opens it.
    template <class Form> std::unique_ptr<Form> shownWindow() {
        auto f = window<Form>();
        f->show();
        QApplication::setActiveWindow(f.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        return f;
    }
    // Text typed into a box, then Enter.
    static void typeInto(QWidget* box, const QString& text) {
        box->setFocus();
        QApplication::processEvents();
        if (auto* edit = qobject_cast<QLineEdit*>(box))
            edit->selectAll();
        typeLatin(text);
        key(Qt::Key_Return);
    }
    QList<double> column(TBillForm& f, const char* field) {
        QList<double> out;
        for (int r = 0; r < f.SQL_MX().recordCount(); ++r)
            out << f.SQL_MX().valueAt(r, QLatin1String(field)).toDouble();
        return out;
    }
    QString footer(TBillForm& f, const char* field) {
        return f.DBGridEh1->column(f.DBGridEh1->indexOfField(QLatin1String(field)))
            .footerText.trimmed();
    }
    std::string shown() const { return prompt.texts().join('\n').toStdString(); }
};

// A clerk splits a box: the product typed into its box, the quantity typed (refusals of
// nothing, 0, -1 and letters store nothing), a piece's amount typed back, a search that finds
// nothing empties the pieces; saved and audited by keys; the print names the box.
TEST_P(SplitAssemblyFormsTest, SplitBillAsAClerkUsesIt) {
    auto f = shownWindow<TFormKC_CLD>();
    EXPECT_FALSE(f->btDYPZ->isVisibleTo(f.get()));
    f->Edit_ID->setFocus();
    key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(f->document().isNew()) << shown();
    EXPECT_TRUE(f->SQL_MX().isEmpty());
    key(Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(focus(), f->Edit_SPBM);
    typeInto(f->Edit_SPBM, "K");
    ASSERT_EQ(f->SQL_MX().recordCount(), 3) << shown();
    EXPECT_EQ(f->DBText_SPMC->text(), QStringLiteral("隐形眼镜盒"));
    EXPECT_EQ(column(*f, "JE"), (QList<double>{3.34, 3.33, 3.33}));
    EXPECT_EQ(footer(*f, "JE"), "10.00");
    EXPECT_EQ(footer(*f, "SL"), "19.00");

    for (const char* refused : {"0", "-1", ""}) {
        prompt.clear();
        f->DBEdit_SL->setFocus();
        f->DBEdit_SL->selectAll();
        key(Qt::Key_Backspace);
        typeLatin(QLatin1String(refused));
        key(Qt::Key_Tab);
        EXPECT_EQ(prompt.texts(), QStringList({"拆零数量必须大于零！"})) << refused;
        EXPECT_EQ(f->SQL_ZB().asFloat("SL"), 1) << refused;
    }
    prompt.clear();
    typeInto(f->DBEdit_SL, "abc");
    EXPECT_EQ(prompt.texts(), QStringList({"[拆零数量]的值[abc]不是合法的数字！"}));
    EXPECT_EQ(f->DBEdit_SL->text(), "1.00");
    typeInto(f->DBEdit_SL, "3");
    EXPECT_EQ(f->SQL_ZB().asFloat("JE"), 30);
    EXPECT_EQ(column(*f, "SL"), (QList<double>{30, 15, 12}));
    EXPECT_EQ(footer(*f, "JE"), "30.00");

    f->SQL_MX().setRecNo(2);
    typeLine(*f, "JE", "5.00");
    EXPECT_EQ(column(*f, "JE"), (QList<double>{10, 10, 10}));
    f->SQL_MX().append();
    EXPECT_EQ(f->SQL_MX().recordCount(), 3); // pieces are never added by hand

    QString sp = QStringLiteral("empty");
    f->frReport1GetValue("SP", sp);
    EXPECT_EQ(sp, QStringLiteral("商品编码：K；商品名称：隐形眼镜盒；") + AttrLabel1 +
                      QStringLiteral("：；") + AttrLabel2 + QStringLiteral("：；拆零数量：3"));
    key(Qt::Key_F6);
    EXPECT_EQ(choosers.pictures, QStringList({"K@01"}));
    key(Qt::Key_F2);
    EXPECT_EQ(choosers.opened, QStringList({"stock:01, , ,0"}));

    prompt.clear();
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompt.texts(), QStringList({"保存成功！"}));
    const QString no = f->document().billNo();
    EXPECT_EQ(scalar("select ZY from CLD_ZB where ID=?", {no}).toString(),
              QStringLiteral("拆零[隐形眼镜盒]"));
    prompt.clear();
    key(Qt::Key_F10);
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！")) << shown();
    EXPECT_DOUBLE_EQ(stockRow("01", "K").KCSL, 2);
    EXPECT_DOUBLE_EQ(stockRow("01", "B").KCSL, 15);
    EXPECT_FALSE(f->Edit_SPBM->isEnabled());

    // A search that finds nothing empties the pieces and keeps the box.
    f->Edit_ID->setFocus();
    key(Qt::Key_N, Qt::ControlModifier);
    typeInto(f->Edit_SPBM, "K");
    ASSERT_EQ(f->SQL_MX().recordCount(), 3);
    prompt.clear();
    typeInto(f->Edit_SPBM, "ZZ");
    EXPECT_EQ(prompt.texts(), QStringList({"无符合条件的商品！"}));
    EXPECT_TRUE(f->SQL_MX().isEmpty());
    EXPECT_EQ(f->SQL_ZB().asString("SPBM"), "K");
    prompt.clear();
    EXPECT_FALSE(f->SaveBill(false));
    EXPECT_EQ(prompt.texts(), QStringList({"还没有填写拆零商品明细呢！"}));
    f->SQL_ZB().setValue("SL", 0);
    prompt.clear();
    EXPECT_FALSE(f->SaveBill(false));
    EXPECT_EQ(prompt.texts(), QStringList({"[拆零数量]不正确！"}));
}

// A clerk assembles spectacles: the product from the pick-list (F2), its quantity and fee
// typed; a component scanned; saved under a number of the "ZZD" serial; the cost hidden from
// who may not see costs.
TEST_P(SplitAssemblyFormsTest, AssemblyBillAsAClerkUsesIt) {
    auto f = shownWindow<TFormKC_ZZD>();
    f->Edit_ID->setFocus();
    const QString proposed = TFormDM::NextBillNo(QStringLiteral("ZZD"));
    key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(f->document().isNew()) << shown();
    EXPECT_EQ(f->document().billNo(), proposed);
    EXPECT_TRUE(f->SQL_MX().isEmpty());
    choosers.codes = {"S"};
    key(Qt::Key_F2);
    EXPECT_EQ(choosers.opened, QStringList({"product:,0"}));
    ASSERT_EQ(f->SQL_MX().recordCount(), 2) << shown();
    EXPECT_EQ(column(*f, "JE"), (QList<double>{60, 50})); // L, then P2
    EXPECT_EQ(f->DBEdit_JE->text(), "115.00");
    EXPECT_EQ(f->DBEdit_DJ->text(), "115.00");
    EXPECT_EQ(f->DBEdit_FY->text(), "5.00");
    EXPECT_EQ(footer(*f, "JE"), "110.00");

    key(Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(focus(), f->DBEdit_SL);
    typeInto(f->DBEdit_SL, "3");
    EXPECT_EQ(column(*f, "SL"), (QList<double>{6, 3}));
    EXPECT_EQ(f->DBEdit_JE->text(), "345.00");
    EXPECT_EQ(f->DBEdit_FY->text(), "15.00");
    key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(focus(), f->DBEdit_FY);
    typeInto(f->DBEdit_FY, "8");
    EXPECT_EQ(f->DBEdit_JE->text(), "338.00");
    EXPECT_EQ(f->DBEdit_DJ->text(), "112.67");

    key(Qt::Key_F4);
    ASSERT_EQ(focus(), f->Edit_Codebar);
    typeInto(f->Edit_Codebar, "P1");
    ASSERT_EQ(f->SQL_MX().recordCount(), 3);
    EXPECT_DOUBLE_EQ(f->SQL_MX().asFloat("DJ"), 50); // the store's cost of P1
    EXPECT_EQ(f->DBEdit_JE->text(), "388.00");

    prompt.clear();
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompt.texts(), QStringList({"保存成功！"}));
    EXPECT_EQ(scalar("select ZY from ASS_ZB where ID=?", {proposed}).toString(),
              QStringLiteral("组装[镜片]"));
    const QString next = TFormDM::NextBillNo(QStringLiteral("ZZD"));
    EXPECT_EQ(next.right(4).toInt(), proposed.right(4).toInt() + 1);

    // The audit writes nothing back that rebuilds the lines.
    stock("01", "L", 10, 300, 30);
    prompt.clear();
    key(Qt::Key_F10);
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！")) << shown();
    EXPECT_EQ(f->SQL_MX().recordCount(), 3);
    EXPECT_DOUBLE_EQ(stockRow("01", "S").KCSL, 3);
    EXPECT_NEAR(stockRow("01", "S").KCJE, 388, 1e-9);

    prompt.clear();
    f->tbADDClick();
    choosers.codes = {"P2"};
    f->btSPBMClick();
    EXPECT_EQ(prompt.texts(), QStringList({"该商品无组装信息！"}));
    EXPECT_EQ(f->SQL_ZB().asString("SPBM"), "P2");

    HideCost = true;
    auto hidden = window<TFormKC_ZZD>();
    EXPECT_FALSE(hidden->DBEdit_JE->isVisibleTo(hidden.get()));
    EXPECT_FALSE(hidden->DBEdit_DJ->isVisibleTo(hidden.get()));
    EXPECT_TRUE(hidden->DBEdit_FY->isVisibleTo(hidden.get()));
}

INVENTORY_ENGINES(SplitAssemblyFormsTest);

} // namespace
