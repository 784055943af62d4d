/*
 * Compares the main window's menu and tool bar, as built, with a written table of every item. The
 * table is parsed into rows and the live menu is walked into rows of the same shape, so order,
 * holder, code and caption can be compared one by one. The same rows then drive a run through the
 * handlers, followed by checks on short-cuts, tool buttons and the effect of registering the
 * shell's own windows. The user is the administrator throughout and the registry starts empty, so
 * an item's state depends on registration and not on rights.
 */
#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/MainForm.h"
#include "shell/ui/ShellForms.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// The back-office menu as the design gives it: "holder code caption", one row per item in menu
// order (separators left out). A holder is a top menu or a sub-menu row.
const char* const kMenuTable = R"(
- XT 系统维护(&X)
XT XT_Option 帐套选项
XT XT_QCJZ 期初建帐
XT_QCJZ ZT_Clear 帐套数据清理
XT_QCJZ ZT_SPKC 期初商品库存
XT_QCJZ ZT_WLYE 期初往来余额
XT_QCJZ ZT_KMYE 期初科目余额
XT XT_ZTQY 帐套启用
XT XT_ChangeZT 帐套切换
XT XT_Backup 数据备份
XT XT_Restore 数据恢复
XT XT_JK 数据接口
XT XT_InOut 导入导出
XT XT_JZ 年终结转
XT XT_ChangePass 密码修改
XT XT_ReLogin 用户切换
XT XT_QX 权限设置
XT XT_DJGS 单据格式
XT XT_BBGS 报表格式
XT XT_PrinterSetup 打印设置
XT XT_UpdateSoft 软件升级
XT XT_UpdateDB 帐套升级
XT XT_LockScreen 屏幕锁定
XT XT_Protect 屏幕保护
- ZL 基础资料(&J)
ZL ZL_BM 部门资料
ZL ZL_ZW 职务资料
ZL ZL_YG 员工资料
ZL ZL_DWLB 单位类别
ZL ZL_HYJB 会员级别
ZL ZL_CZLX 充值类型
ZL ZL_WLDW 往来单位
ZL ZL_YJLX 眼镜类型
ZL ZL_SPLB 商品类别
ZL ZL_SPZL 商品资料
ZL ZL_KM 会计科目
ZL ZL_JSFS 结算方式
ZL ZL_PY 拼音首字
- YW 业务管理(&Y)
YW CG_DHD 采购订货单
YW CG_RKD 采购入库单(&R)
YW CG_THD 采购退货单
YW XS_YGD 验光制镜单(&Y)
YW XS_DHD 销售订货单
YW XS_XSD 销售出库单(&C)
YW XS_THD 销售退货单(&T)
YW KC_DBD 调拨单(&D)
YW KC_DRQR 调入确认
YW KC_BSD 报损单
YW KC_BYD 报溢单
YW KC_PDD 盘点单
YW KC_CLD 拆零单
YW KC_ZZD 组装单
YW KC_TJD 调价单
YW KC_TZD 库存差额调整单
YW JS_SKD 收款单
YW JS_FKD 付款单
YW JS_HXD 核销单
YW JS_SRD 收入单
YW JS_ZCD 支出单
YW JS_ZZD 转帐单
YW JS_FSD 待摊费用发生单
YW JS_TXD 待摊费用摊销单
- BB 业务报表(&B)
BB BB_CG 进货类报表
BB_CG CG_DD_HZB 采购订单汇总表
BB_CG CG_DD_MXB 采购订单明细表
BB_CG CG_KD_HZB 采购开单汇总表
BB_CG CG_KD_MXB 采购开单明细表
BB_CG CG_JJFX 商品进价分析表
BB_CG CX_LSZ_CG 商品采购流水帐
BB BB_XS 销售类报表
BB_XS XS_DD_HZB 销售订单汇总表
BB_XS XS_DD_MXB 销售订单明细表
BB_XS XS_KD_HZB 销售开单汇总表
BB_XS XS_KD_MXB 销售开单明细表
BB_XS XS_KD_RBB 销售开单日报表
BB_XS XS_SK_MXB 销售收款明细表
BB_XS XS_LXB 商品销售流向表
BB_XS XS_ZX 滞销商品明细表
BB_XS XS_TC 员工提成明细表
BB_XS XS_GHSXSFX 供货商销售分析
BB_XS CX_LSZ_XS 商品销售流水帐
BB BB_KC 库存类报表
BB_KC KC_KCMX 商品库存明细表
BB_KC KC_KCFX 商品库存分析表
BB_KC KC_KCBJ 商品库存报警表
BB_KC KC_DBMXB 调拨商品明细表
BB_KC KC_ZJBDB 商品增减变动表
BB_KC KC_TZ 商品进销存台帐
BB BB_JS 结算类报表
BB_JS JS_SFKHZB 收款付款情况汇总表
BB_JS JS_SFKMXB 收款付款情况明细表
BB_JS JS_SFKFXB 收款付款情况分析表
BB_JS JS_YSYFKMXB 应收应付账款明细表
BB_JS JS_YSYFKFXB 应收应付账款分析表
BB CX_FindDJ 业务单据查找(&F)
BB CX_WJQDJQC 未结清业务单据清册
- FA 固定资产
FA FA_Add 固定资产增加
FA FA_Cut 固定资产减少
FA FA_Edit 固定资产修改
FA FA_InputWork 月工作量输入
FA FA_Depreciation 固定资产折旧
FA FA_List 固定资产清单
FA FA_Changes 固定资产变动情况
- ZW 帐务管理(&Z)
ZW ZW_JZPZ 登记记帐凭证(&D)
ZW ZW_MakeJzpz 编制记帐凭证(&B)
ZW ZW_JZ 月末结转损益(&J)
ZW ZW_PZCX 凭证查询(&Q)
ZW ZW_ZZ 总账(&Z)
ZW ZW_MXZ 明细账
ZW ZW_KMYEB 科目余额表(&Y)
ZW ZW_KMSSPHB 科目试算平衡表(&K)
ZW ZW_LRB 利润表(&L)
ZW ZW_ZCFZB 资产负债表(&F)
- FZ 辅助功能(&F)
FZ FZ_YGZJ 验光制镜(&Y)
FZ FZ_HFTX 回访提醒(&H)
FZ FZ_FCTX 复查提醒(&F)
FZ FZ_HY 会员管理(&H)
FZ FZ_JB 交(接)班(&B)
FZ FZ_PriceManager 定价管理(&P)
FZ FZ_ZpcxManager 赠品促销(&C)
FZ FZ_DJQ 代金券管理
FZ FZ_PrintTM 条码打印
FZ FZ_PrintJQ 价签打印
FZ FZ_KQ 考勤管理(&K)
FZ FZ_GZ 工资管理(&G)
FZ FZ_SendSMS 短信群发(&S)
FZ FZ_MSG 公告信息(&N)
FZ FZ_Remind 今日提醒(&R)
FZ FZ_SystemLog 系统日志(&L)
FZ FZ_JSQ 袖珍计算器(&J)
FZ FZ_FXQ 迷你分析器(&F)
- Help 帮助(&H)
Help Help_Help 操作手册(&H)
Help Help_OperationGuide 操作向导(&O)
Help Help_Rjyl 日积月累(&R)
Help Help_About 关于软件(&A)
)";

// One menu entry, used for both the expected and the built side. The holder is the code of the
// menu that contains it, or "-" for a top menu.
struct Row {
    QString holder, code, caption;
};

QVector<Row> expectedRows() {
    QVector<Row> rows;
    const QStringList lines =
        QString::fromUtf8(kMenuTable).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // Fields are separated by single spaces and only three are read, so a caption in the table
        // must not contain a space. "XT_QCJZ ZT_Clear 帐套数据清理" becomes holder XT_QCJZ, code
        // ZT_Clear and the caption.
        const QStringList f = line.split(QLatin1Char(' '));
        rows.append({f[0], f[1], f[2]});
    }
    return rows;
}

// Walks the menus as built, in order: every action that is not a separator, with its holder.
void walk(QMenu* menu, const QString& holder, QVector<Row>& out) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        // The entry is added before its sub-menu is entered, giving parent-first order. The table
        // lists XT_QCJZ and then its four ZT_ items in the same way, so both lists line up index
        // by index.
        out.append({holder, a->objectName(), a->text()});
        if (a->menu())
            walk(a->menu(), a->objectName(), out);
    }
}

// Builds the window without showing it, since menus, short-cuts and tool buttons can be read from
// a hidden window.
class MenuTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        FormRegistry::instance().clear();
        // Must be set before the window is constructed, because the constructor may already work
        // out the rights.
        LoginName = QStringLiteral("admin");
        main = std::make_unique<TFormMain>();
    }
    void TearDown() override {
        // Destroys the window explicitly so that it is gone before the registry is emptied, rather
        // than when the members are destroyed later.
        main.reset();
        FormRegistry::instance().clear();
    }
    TestFolder folder;
    ScriptedPrompt prompt;
    std::unique_ptr<TFormMain> main;
};

TEST_F(MenuTreeTest, EveryItemOnceInOrderWithItsCaption) {
    QVector<Row> built;
    for (QAction* top : main->mainMenu()->actions()) {
        // Top menus are added here with holder "-", since walk records only what lies inside a
        // menu.
        built.append({QStringLiteral("-"), top->objectName(), top->text()});
        walk(top->menu(), top->objectName(), built);
    }
    const QVector<Row> expected = expectedRows();
    // Fatal because the loop indexes both lists by the same i. An added or missing item stops the
    // test here instead of producing a mismatch for every later row.
    ASSERT_EQ(built.size(), expected.size());
    QSet<QString> seen;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].code.toStdString());
        EXPECT_EQ(built[i].code, expected[i].code);
        EXPECT_EQ(built[i].holder, expected[i].holder);
        EXPECT_EQ(built[i].caption, expected[i].caption);
        // Codes serve as lookup keys for menuItem and RunMenuItem, so a code used twice would make
        // one of the two items unreachable.
        EXPECT_FALSE(seen.contains(built[i].code)) << "item twice";
        seen.insert(built[i].code);
    }
    // The XT_ZTQY caption of a set that is not enabled, as UpdateCaption leaves it.
    EXPECT_EQ(main->menuItem(QStringLiteral("XT_ZTQY"))->text(), QStringLiteral("帐套启用"));
}

// Runs nearly every handler with no windows registered, so items that need one open nothing, while
// questions from the others go to the scripted prompt.
TEST_F(MenuTreeTest, EveryItemHasItsHandlerAndShortCuts) {
    for (const Row& row : expectedRows()) {
        if (row.holder == QLatin1String("-"))
            continue;
        QAction* item = main->menuItem(row.code);
        ASSERT_NE(item, nullptr) << row.code.toStdString();
        if (item->menu())
            continue; // a sub-menu row has no handler of its own
        if (row.code == QLatin1String("XT_Protect"))
            continue; // would start the desktop's screen saver
        // True means that a handler was found for the code, not that a window opened. A sub-menu
        // such as XT_QCJZ and an unknown code both give false.
        EXPECT_TRUE(main->RunMenuItem(row.code)) << row.code.toStdString();
    }
    EXPECT_FALSE(main->RunMenuItem(QStringLiteral("XT_QCJZ")));
    EXPECT_FALSE(main->RunMenuItem(QStringLiteral("NO_SUCH")));

    const struct {
        const char* code;
        const char* keys;
    } shortCuts[] = {{"CG_RKD", "Ctrl+Alt+R"},        {"XS_XSD", "Ctrl+Alt+C"},
                     {"XS_THD", "Ctrl+Alt+T"},        {"KC_DBD", "Ctrl+Alt+D"},
                     {"XT_LockScreen", "Ctrl+Alt+L"}, {"XS_YGD", "Ctrl+Alt+Y"}};
    for (const auto& s : shortCuts)
        EXPECT_EQ(main->menuItem(QLatin1String(s.code))->shortcut(),
                  QKeySequence(QLatin1String(s.keys)))
            << s.code;

    // Listed in tool bar order. All but TB_Exit are also menu codes; that button exists on the
    // tool bar alone.
    const char* tools[] = {"CG_RKD",   "XS_XSD",    "KC_DBD",          "FZ_YGZJ",   "KC_KCMX",
                           "ZW_KMYEB", "ZL_SPZL",   "FZ_HY",           "XT_JK",     "FZ_MSG",
                           "FZ_JSQ",   "XT_Backup", "XT_PrinterSetup", "Help_Help", "TB_Exit"};
    // Guards the indexing in the loop below, whose bound is the same 15. A new button means
    // changing the list and both numbers.
    ASSERT_EQ(main->toolBar()->actions().size(), 15);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(main->toolBar()->actions()[i], main->toolButton(QLatin1String(tools[i])));
    // Tool tips leave out the menu's access key, here "(&C)", and can differ from the menu text:
    // XT_PrinterSetup is 打印设置 in the menu and 打印机设置 on the tool bar.
    EXPECT_EQ(main->toolButton(QStringLiteral("XS_XSD"))->toolTip(), QStringLiteral("销售出库单"));
    EXPECT_EQ(main->toolButton(QStringLiteral("XT_PrinterSetup"))->toolTip(),
              QStringLiteral("打印机设置"));
}

// The first check shows the item disabled while the registry is empty. Registering alone does not
// touch an existing window, so the rights are applied again before the items are read.
TEST_F(MenuTreeTest, ShellWindowsEnableTheirItems) {
    EXPECT_FALSE(main->menuItem(QStringLiteral("ZL_PY"))->isEnabled());
    RegisterShellForms();
    EXPECT_EQ(FormRegistry::instance().mode(QStringLiteral("ZL_PY")), FormRegistry::Mode::Modal);
    main->ApplyMenuRights();
    for (const char* code :
         {"ZL_PY", "XT_ReLogin", "XT_ChangeZT", "XT_ChangePass", "XT_LockScreen", "XT_UpdateDB"})
        EXPECT_TRUE(main->menuItem(QLatin1String(code))->isEnabled()) << code;
}

} // namespace
