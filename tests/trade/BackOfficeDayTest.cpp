#include "masterdata/ui/ChoiceSPForm.h"
#include "masterdata/ui/MasterDataForms.h"
#include "platform/office/SheetReader.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/ReportPreview.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/MainForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ClerkKeys.h"
#include "tests/support/OfficeFiles.h"
#include "tests/support/OpenedFiles.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/trade/TradeFixture.h"
#include "trade/ui/AssignJE2Form.h"
#include "trade/ui/CG_RKDForm.h"
#include "trade/ui/TradeForms.h"
#include "trade/ui/XS_QDYHForm.h"
#include "trade/ui/XS_XSDForm.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// The demo set's products, suppliers and member the day works with.
const QString kSupplier = QStringLiteral("130001"); // 温州雅仕眼镜有限公司
const QString kStore = QStringLiteral("0101");      // 人民路店
const QString kFrame = QStringLiteral("01010001");
const QString kFrameBarcode = QStringLiteral("6900000000014");
const QString kFrameName = QStringLiteral("雅仕纯钛全框镜架");
const QString kAcetate = QStringLiteral("01020001"); // 雅仕板材全框镜架, found by name
const QString kSolution = QStringLiteral("04010001");
const QString kSolutionBarcode = QStringLiteral("6900000000113");
const QString kMember = QStringLiteral("310001");
const QString kMemberName = QStringLiteral("杨帆");
const QString kMemberPhone = QStringLiteral("13900000001");
const QString kCoupon = QStringLiteral("10001");

// A back-office clerk's day on the demo set, through the main window and the real windows
// with the keys a clerk presses: goods received from a supplier, a frame sold to a member who
// pays with cash, card and coupon, the bill printed and exported.
class BackOfficeDayTest : public ::testing::TestWithParam<Engine>, protected ClerkKeys {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam(), TestAccountSet::Demo);
        ServerDate = QDate(2026, 6, 15);
        // The shop's spring coupons, handed out before the day.
        db().exec(QStringLiteral("insert into DJQ_ZB(PH,MC,MZ,SL,QQ,ZQ) values('Q1',?,50,2,?,?)"),
                  {QStringLiteral("春季代金券"), QDate(2026, 1, 1), QDate(2026, 12, 31)});
        for (const QString& hm : {kCoupon, QStringLiteral("10002")})
            db().exec(QStringLiteral("insert into DJQ_MX(PH,HM,ZT) values('Q1',?,0)"), {hm});
        TFormDM::ApplySkin(); // the program's look, as the start-up sets it
        FormRegistry::instance().clear();
        RegisterMasterDataForms();
        RegisterTradeForms();
        main = new TFormMain;
        main->resize(1280, 860);
        main->show();
        main->ShowNavigator();
        QApplication::setActiveWindow(main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    }
    void TearDown() override {
        qApp->setStyleSheet(QString());
        delete main;
        FormRegistry::instance().clear();
        set.reset();
    }

    Connection& db() { return set->db(); }
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) {
        return db().scalar(sql, binds);
    }
    double number(const QString& sql, const QVariantList& binds = {}) {
        return scalar(sql, binds).toDouble();
    }
    std::string shown() const { return prompt.texts().join('\n').toStdString(); }

    // The main window's short-cut of a menu item, and the window it opened.
    template <class Form> Form* openFromMenu(const char* code, Qt::Key letter) {
        QApplication::setActiveWindow(main);
        QTest::keyClick(main, letter, Qt::ControlModifier | Qt::AltModifier);
        QApplication::processEvents();
        return qobject_cast<Form*>(FormRegistry::instance().liveChild(QLatin1String(code)));
    }
    static QModelIndex cell(DBGrid* grid, int row, const char* field) {
        return grid->model()->index(row, grid->indexOfField(QLatin1String(field)));
    }
    // A click on a cell and the digits typed: the first key opens the editor, the rest go in.
    static void typeInCell(DBGrid* grid, int row, const char* field, const QString& text) {
        grid->setFocus();
        grid->setCurrentIndex(cell(grid, row, field));
        QTest::keyClicks(grid, text.left(1));
        QApplication::processEvents();
        QTest::keyClicks(focus(), text.mid(1));
        QApplication::processEvents();
    }
    // The next modal window: shown and active while run works in it.
    template <class Dialog> void onModal(std::function<void(Dialog*)> run) {
        prompt.answerModal([run](QDialog* d) {
            auto* dialog = qobject_cast<Dialog*>(d);
            EXPECT_NE(dialog, nullptr) << d->metaObject()->className();
            if (!dialog)
                return 0;
            dialog->show();
            QApplication::setActiveWindow(dialog);
            QApplication::processEvents();
            run(dialog);
            const int result = dialog->result();
            dialog->hide();
            return result;
        });
    }
    // Back in the bill window after a modal one: the keys go on where they were.
    void backIn(QWidget* bill) {
        QApplication::setActiveWindow(main);
        QApplication::processEvents();
        EXPECT_TRUE(focus() && bill->isAncestorOf(focus()));
    }

    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
    TFormMain* main = nullptr;
};

TEST_P(BackOfficeDayTest, ReceiveSellToAMemberPrintAndExport) {
    // ---- 采购入库单: two frames and a solution from the frame maker, into 人民路店 ----
    TFormCG_RKD* receipt = openFromMenu<TFormCG_RKD>("CG_RKD", Qt::Key_R);
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(focus(), receipt->Edit_ID); // the keys start there
    key(Qt::Key_N, Qt::ControlModifier);  // 新增
    ASSERT_TRUE(receipt->document().isOpen()) << shown();
    key(Qt::Key_U, Qt::ControlModifier); // the supplier box
    ASSERT_EQ(focus(), receipt->DBEdit_DWBM);
    typeLatin(kSupplier);
    key(Qt::Key_Return);
    EXPECT_EQ(receipt->SQL_ZB().asString("DWBM"), kSupplier) << shown();
    EXPECT_EQ(receipt->DBText_DWMC->text(), QStringLiteral("温州雅仕眼镜有限公司"));
    // Its pick-list button shows its whole text.
    QStyleOptionButton button;
    button.initFrom(receipt->btTS);
    button.text = receipt->btTS->text();
    EXPECT_GE(receipt->btTS->style()
                  ->subElementRect(QStyle::SE_PushButtonContents, &button, receipt->btTS)
                  .width(),
              receipt->btTS->fontMetrics().horizontalAdvance(button.text));
    key(Qt::Key_M, Qt::ControlModifier); // the department
    ASSERT_EQ(focus(), receipt->DBLookupComboboxEh_BM);
    for (int i = 0; i < 10 && receipt->DBLookupComboboxEh_BM->currentData() != kStore; ++i)
        key(Qt::Key_Down);
    ASSERT_EQ(receipt->SQL_ZB().asString("BMBM"), kStore);
    key(Qt::Key_J, Qt::ControlModifier); // the handler of that store
    ASSERT_EQ(focus(), receipt->DBLookupComboboxEh_JBR);
    key(Qt::Key_Down);
    EXPECT_EQ(receipt->SQL_ZB().asString("JBRBM"), QStringLiteral("010101"));
    key(Qt::Key_W, Qt::ControlModifier); // paid in cash
    ASSERT_EQ(focus(), receipt->DBLookupComboboxEh_JSFS);
    key(Qt::Key_Home);
    EXPECT_EQ(receipt->SQL_ZB().asString("JSFSMC"), QStringLiteral("现金"));

    // The pick-list's key: a word of the name typed into its search box lists the product,
    // Enter takes it.
    int listed = -1;
    onModal<TFormChoiceSP>([&](TFormChoiceSP* list) {
        key(Qt::Key_F1);
        EXPECT_EQ(focus(), list->Edit_FilterContent);
        typeChinese(QStringLiteral("板材"));
        listed = list->query().recordCount();
        key(Qt::Key_Return);
        EXPECT_EQ(list->result(), QDialog::Accepted);
    });
    key(Qt::Key_F2);
    backIn(receipt);
    EXPECT_EQ(HotKeyAction, 402);
    EXPECT_EQ(listed, 1);
    Dataset& lines = receipt->SQL_MX();
    ASSERT_EQ(lines.recordCount(), 1) << shown();
    EXPECT_EQ(lines.asString("SPBM"), kAcetate);
    typeInCell(receipt->DBGridEh1, 0, "SL", QStringLiteral("5"));
    key(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(lines.valueAt(0, "SL").toDouble(), 5);
    EXPECT_EQ(receipt->DBEdit_ZHJ->text(), QStringLiteral("468.00")); // 400 and 17% tax
    EXPECT_EQ(receipt->DBEdit_YJS->text(), QStringLiteral("468.00"));

    // The barcode box: a frame on Enter, a solution on the keypad's Enter, "+4" its quantity.
    key(Qt::Key_F4);
    ASSERT_EQ(focus(), receipt->Edit_Codebar);
    typeLatin(kFrameBarcode);
    key(Qt::Key_Return);
    typeLatin(kSolutionBarcode);
    QTest::keyClick(focus(), Qt::Key_Enter, Qt::KeypadModifier);
    typeLatin(QStringLiteral("+4"));
    key(Qt::Key_Return);
    EXPECT_EQ(focus(), receipt->Edit_Codebar);
    ASSERT_EQ(lines.recordCount(), 3) << shown();
    const struct {
        const QString& code;
        double qty, price;
    } received[] = {{kAcetate, 5, 80}, {kFrame, 1, 160}, {kSolution, 4, 22}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(lines.valueAt(r, "SPBM").toString(), received[r].code) << r;
        EXPECT_DOUBLE_EQ(lines.valueAt(r, "SL").toDouble(), received[r].qty) << r;
        EXPECT_DOUBLE_EQ(lines.valueAt(r, "DJ").toDouble(), received[r].price) << r;
    }

    prompt.clear();
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompt.texts().join('|'), QStringLiteral("保存成功！")) << shown();
    key(Qt::Key_F10);
    EXPECT_EQ(prompt.texts().value(1), QStringLiteral("审核通过成功！")) << shown();
    const QString receiptNo = receipt->Edit_ID->text();
    EXPECT_EQ(scalar("select SH from RKD_ZB where ID=?", {receiptNo}).toString(), "T");
    // 648 before the set's 17% tax, 110.16 of tax.
    EXPECT_NEAR(number("select ZJE from RKD_ZB where ID=?", {receiptNo}), 648, 1e-9);
    EXPECT_NEAR(number("select ZHJ from RKD_ZB where ID=?", {receiptNo}), 758.16, 1e-9);
    for (const auto& r : received) {
        Dataset stock(&db());
        stock.open("select KCSL,KCJE from KC_KCDTB where BMBM=? and SPBM=?", {kStore, r.code});
        ASSERT_EQ(stock.recordCount(), 1) << r.code.toStdString();
        EXPECT_DOUBLE_EQ(stock.asFloat("KCSL"), r.qty);
        EXPECT_DOUBLE_EQ(stock.asFloat("KCJE"), r.qty * r.price);
    }
    EXPECT_NEAR(number("select YINFYE from BM_WLDW where BM=?", {kSupplier}), 758.16, 1e-9);
    EXPECT_FALSE(receipt->Edit_Codebar->isEnabled());

    // ---- 销售出库单: the member by her phone, the frame by its barcode ----
    auto* sale = openFromMenu<TFormXS_XSD>("XS_XSD", Qt::Key_C);
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(focus(), sale->Edit_ID);
    key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(sale->document().isOpen()) << shown();
    key(Qt::Key_U, Qt::ControlModifier);
    ASSERT_EQ(focus(), sale->DBEdit_DWBM);
    typeLatin(kMemberPhone);
    key(Qt::Key_Return);
    ASSERT_EQ(sale->SQL_ZB().asString("DWBM"), kMember) << shown();
    EXPECT_EQ(sale->DBText_DWMC->text(), kMemberName);
    EXPECT_EQ(sale->SQL_ZB().asString("BMBM"), kStore);
    key(Qt::Key_F4);
    ASSERT_EQ(focus(), sale->Edit_Codebar);
    typeLatin(kFrameBarcode);
    key(Qt::Key_Return);
    ASSERT_EQ(sale->SQL_MX().recordCount(), 1) << shown();
    EXPECT_EQ(sale->SQL_MX().asString("SPBM"), kFrame);
    // The retail price (the set's prices track the net price), 17% tax, and the frames' spend
    // promotion takes 30 off 500 and more.
    EXPECT_NEAR(sale->SQL_MX().asFloat("DJ"), 598, 1e-9);
    EXPECT_NEAR(sale->SQL_MX().asFloat("HJ"), 699.66, 1e-9);
    EXPECT_NEAR(sale->SQL_ZB().asFloat("TJE"), 30, 1e-9);
    EXPECT_EQ(sale->DBEdit_TJE->text(), QStringLiteral("30.00"));
    const double due = 669.66;
    EXPECT_NEAR(sale->SQL_ZB().asFloat("YJS"), due, 1e-9);

    // Several methods: the split, cash last.
    key(Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(focus(), sale->DBLookupComboboxEh_JSFS);
    key(Qt::Key_End);
    EXPECT_EQ(sale->DBLookupComboboxEh_JSFS->currentText(), QStringLiteral("多帐户结算"));
    ASSERT_TRUE(sale->btAssignJE->isEnabled());
    bool settledToOk = false;
    onModal<TFormAssignJE2>([&](TFormAssignJE2* split) {
        DBGrid* grid = split->DBGridEh1;
        const int coupon = split->split().lineOfKind(4), card = split->split().lineOfKind(2),
                  cash = split->split().lineOfKind(0);
        ASSERT_GE(coupon, 0);
        ASSERT_GE(card, 0);
        ASSERT_GE(cash, 0);
        typeInCell(grid, coupon, "PH", kCoupon);
        key(Qt::Key_Return);
        typeInCell(grid, coupon, "SK", QStringLiteral("50"));
        key(Qt::Key_Return);
        typeInCell(grid, card, "SK", QStringLiteral("300"));
        key(Qt::Key_Return);
        typeInCell(grid, cash, "SK", QStringLiteral("320"));
        key(Qt::Key_Return);
        settledToOk = focus() == split->btOK;
        // The footer shows what was received and what is still owed.
        EXPECT_TRUE(grid->footerRowCount() == 2 && grid->sumListActive());
        EXPECT_EQ(grid->footerValue(grid->indexOfField("JSJE")),
                  QStringLiteral("合计 669.66\n欠款 0.00"));
        for (const QString& line : grid->footerValue(grid->indexOfField("JSJE")).split('\n'))
            EXPECT_LT(QFontMetrics(QFont(grid->column(grid->indexOfField("JSJE")).footerFont,
                                         grid->column(grid->indexOfField("JSJE")).footerFontSize))
                          .horizontalAdvance(line),
                      grid->columnWidth(grid->indexOfField("JSJE")) - 4)
                << line.toStdString();
        key(Qt::Key_Return);
    });
    QTest::mouseClick(sale->btAssignJE, Qt::LeftButton);
    backIn(sale);
    EXPECT_TRUE(settledToOk);
    EXPECT_NEAR(sale->SQL_ZB().asFloat("SK"), 670, 1e-9);
    EXPECT_NEAR(sale->SQL_ZB().asFloat("ZL"), 0.34, 1e-9);
    EXPECT_NEAR(sale->SQL_ZB().asFloat("WJS"), 0, 1e-9);

    // The manager's sign-off shows the lines with their sums; nothing to sign today.
    bool sumsShown = false;
    onModal<TFormXS_QDYH>([&](TFormXS_QDYH* signOff) {
        DBGrid* grid = signOff->DBGridEh1;
        sumsShown = grid->footerRowCount() == 1 && grid->sumListActive() &&
                    grid->footerValue(grid->indexOfField("HJ")).trimmed() == "699.66";
        key(Qt::Key_Escape);
    });
    key(Qt::Key_F11);
    backIn(sale);
    EXPECT_EQ(HotKeyAction, 430);
    EXPECT_TRUE(sumsShown);

    prompt.clear();
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompt.texts().value(0), QStringLiteral("保存成功！")) << shown();
    key(Qt::Key_F10);
    EXPECT_TRUE(prompt.texts().contains(QStringLiteral("审核通过成功！"))) << shown();
    const QString saleNo = sale->Edit_ID->text();

    Dataset bill(&db());
    bill.open("select SH,DWBM,BMBM,ZHJ,TJE,YJS,SK,ZL,WJS,CZJE from XSD_ZB where ID=?", {saleNo});
    ASSERT_EQ(bill.recordCount(), 1);
    EXPECT_EQ(bill.asString("SH"), "T");
    EXPECT_EQ(bill.asString("DWBM"), kMember);
    EXPECT_NEAR(bill.asFloat("ZHJ"), 699.66, 1e-9);
    EXPECT_NEAR(bill.asFloat("TJE"), 30, 1e-9);
    EXPECT_NEAR(bill.asFloat("YJS"), due, 1e-9);
    EXPECT_NEAR(bill.asFloat("SK"), 670, 1e-9);
    EXPECT_NEAR(bill.asFloat("ZL"), 0.34, 1e-9);
    EXPECT_NEAR(bill.asFloat("WJS"), 0, 1e-9);
    EXPECT_NEAR(bill.asFloat("CZJE"), 300, 1e-9);
    Dataset paid(&db());
    paid.open("select LX,SK,JSJE,PH from XSD_JS where ID=? order by LX", {saleNo});
    ASSERT_EQ(paid.recordCount(), 3);
    const struct {
        int lx;
        double sk, jsje;
        const char* ph;
    } methods[] = {{0, 320, 319.66, ""}, {2, 300, 300, ""}, {4, 50, 50, "10001"}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(paid.valueAt(r, "LX").toInt(), methods[r].lx) << r;
        EXPECT_NEAR(paid.valueAt(r, "SK").toDouble(), methods[r].sk, 1e-9) << r;
        EXPECT_NEAR(paid.valueAt(r, "JSJE").toDouble(), methods[r].jsje, 1e-9) << r;
        EXPECT_EQ(paid.valueAt(r, "PH").toString(), QLatin1String(methods[r].ph)) << r;
    }
    // The frame left the store, the card paid 300, the coupon is spent on this bill, and she
    // owes nothing.
    EXPECT_DOUBLE_EQ(number("select KCSL from KC_KCDTB where BMBM=? and SPBM=?", {kStore, kFrame}),
                     0);
    Dataset member(&db());
    member.open("select CARD_YE,CARD_XF,YUSYE,YINSYE,WLYE,LJXF from BM_WLDW where BM=?", {kMember});
    EXPECT_NEAR(member.asFloat("CARD_YE"), 280, 1e-9);
    EXPECT_NEAR(member.asFloat("CARD_XF"), 720, 1e-9);
    EXPECT_NEAR(member.asFloat("YUSYE"), 280, 1e-9);
    EXPECT_NEAR(member.asFloat("YINSYE"), 0, 1e-9);
    EXPECT_NEAR(member.asFloat("WLYE"), -280, 1e-9);
    EXPECT_NEAR(member.asFloat("LJXF"), 2680 + due, 1e-9);
    Dataset coupon(&db());
    coupon.open("select HM,ZT,ID from DJQ_MX order by HM");
    ASSERT_EQ(coupon.recordCount(), 2);
    EXPECT_EQ(coupon.valueAt(0, "ZT").toInt(), 1);
    EXPECT_EQ(coupon.valueAt(0, "ID").toString(), saleNo);
    EXPECT_EQ(coupon.valueAt(1, "ZT").toInt(), 0);

    // ---- the bill printed: the preview saves it as a PDF whose text a search finds ----
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sale.pdf"));
    onModal<ReportPreview>([&](ReportPreview*) {
        prompt.answerFile(pdf);
        key(Qt::Key_S, Qt::AltModifier);
        QTest::qWait(300); // the button's click follows its pressed look
        key(Qt::Key_Escape);
    });
    key(Qt::Key_P, Qt::ControlModifier);
    backIn(sale);
    EXPECT_EQ(scalar("select DY from XSD_ZB where ID=?", {saleNo}).toString(), "T") << shown();
    const QString text = pdfText(pdf);
    for (const QString& word : {QStringLiteral("销售出库单"), QStringLiteral("金额"),
                                QStringLiteral("日期"), kFrameName, kMemberName, saleNo})
        EXPECT_TRUE(text.contains(word)) << word.toStdString() << "\n" << text.toStdString();
    for (const QChar c : text)
        EXPECT_FALSE(c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF)
            << "radical U+" << QString::number(c.unicode(), 16).toStdString();

    // ---- the bill exported: the grid's shown columns under their titles ----
    OpenedFiles desktop;
    const QString book = dir.filePath(QStringLiteral("sale"));
    prompt.answerFile(book);
    key(Qt::Key_O, Qt::AltModifier);
    QTest::qWait(300);
    ASSERT_EQ(desktop.paths.value(0), book + QStringLiteral(".xlsx")) << shown();
    const Sheet sheet = readFirstSheet(book + QStringLiteral(".xlsx"));
    ASSERT_EQ(sheet.rows.size(), 2);
    QStringList titles, labels;
    for (int c = 0; c < sale->DBGridEh1->columnCount(); ++c)
        if (sale->DBGridEh1->column(c).visible)
            titles << sale->DBGridEh1->column(c).title;
    for (const QVariant& v : sheet.rows[0])
        labels << v.toString();
    EXPECT_EQ(labels, titles);
    for (const char* title : {"商品编码", "商品名称", "数量", "单价", "金额"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(title))) << title;
    for (const QString& name : db().columns(QStringLiteral("XSD_MX")))
        EXPECT_FALSE(labels.contains(name, Qt::CaseInsensitive)) << name.toStdString();
    const QVariantList& row = sheet.rows[1];
    EXPECT_EQ(row.value(labels.indexOf(QStringLiteral("商品编码"))).toString(), kFrame);
    EXPECT_EQ(row.value(labels.indexOf(QStringLiteral("商品名称"))).toString(), kFrameName);
    EXPECT_DOUBLE_EQ(row.value(labels.indexOf(QStringLiteral("数量"))).toDouble(), 1);
    EXPECT_NEAR(row.value(labels.indexOf(QStringLiteral("金额"))).toDouble(), 598, 1e-9);
}

// A bill window's keys run its actions and nothing else: no shortcut of the child window takes
// them first (Ctrl+W, the settlement method, would close it) and the control that had the focus
// does not take them as its own afterwards (F4 opening the department list, F2 editing a cell,
// each action run once); the line key works in the grid.
TEST_P(BackOfficeDayTest, TheWindowsKeysRunTheirActionsOnly) {
    TFormCG_RKD* receipt = openFromMenu<TFormCG_RKD>("CG_RKD", Qt::Key_R);
    ASSERT_NE(receipt, nullptr);
    key(Qt::Key_N, Qt::ControlModifier);
    key(Qt::Key_U, Qt::ControlModifier);
    typeLatin(kSupplier);
    key(Qt::Key_Return);
    prompt.clear();

    key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(HotKeyAction, 341);
    EXPECT_EQ(focus(), receipt->DBLookupComboboxEh_JSFS);
    EXPECT_TRUE(prompt.texts().isEmpty()) << shown(); // no "数据还没有保存，您确信要退出吗？"
    EXPECT_EQ(FormRegistry::instance().liveChild("CG_RKD"), receipt);

    key(Qt::Key_M, Qt::ControlModifier);
    ASSERT_EQ(focus(), receipt->DBLookupComboboxEh_BM);
    key(Qt::Key_F4);
    EXPECT_EQ(focus(), receipt->Edit_Codebar);
    EXPECT_FALSE(receipt->DBLookupComboboxEh_BM->view()->isVisible());
    receipt->DBLookupComboboxEh_BM->hidePopup();
    backIn(receipt);

    typeLatin(kFrameBarcode);
    key(Qt::Key_Return);
    typeLatin(kSolutionBarcode);
    key(Qt::Key_Return);
    ASSERT_EQ(receipt->SQL_MX().recordCount(), 2);
    DBGrid* grid = receipt->DBGridEh1;
    grid->setFocus();
    grid->setCurrentIndex(cell(grid, 1, "SL"));
    int lists = 0;
    for (int i = 0; i < 3; ++i)
        prompt.answerModal([&lists](QDialog*) {
            ++lists;
            return 0;
        });
    key(Qt::Key_F2);
    EXPECT_EQ(HotKeyAction, 402);
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(focus(), grid); // no cell editor opened
    grid->setCurrentIndex(cell(grid, 1, "SL"));
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(HotKeyAction, 801);
    ASSERT_EQ(receipt->SQL_MX().recordCount(), 1);
    EXPECT_EQ(receipt->SQL_MX().asString("SPBM"), kFrame);
}

TRADE_ENGINES(BackOfficeDayTest);

} // namespace
