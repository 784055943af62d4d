/*
 * Checks the shared helpers for input checks, message boxes and small SQL fragments.
 * ScriptedPrompt takes the place of the real boxes: it gives the prepared answer and records text,
 * caption and icon, which the tests then read.
 */
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace {

// The results point in two directions: CheckFilled, CheckNotZero and WarnIf return true when they
// object, while CheckInteger and CheckFloat return true when the text is a valid number.
TEST(Business, InputChecksAndTheirMessages) {
    ScriptedPrompt p;
    // Blanks count as filled; only text without any characters is refused.
    EXPECT_FALSE(CheckFilled(nullptr, QStringLiteral("   "), QStringLiteral("名称")));
    EXPECT_EQ(p.count(), 0);
    EXPECT_TRUE(CheckFilled(nullptr, QString(), QStringLiteral("名称")));
    EXPECT_EQ(p.last().text, QStringLiteral("请先填写[名称]！"));
    EXPECT_EQ(p.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(p.last().icon, PromptIcon::Warning);

    EXPECT_TRUE(CheckNotZero(nullptr, QStringLiteral("数量"), 0));
    EXPECT_EQ(p.last().text, QStringLiteral("[数量]不能为零！"));
    EXPECT_FALSE(CheckNotZero(nullptr, QStringLiteral("数量"), 0.01));

    EXPECT_TRUE(WarnIf(nullptr, true, QStringLiteral("不行")));
    EXPECT_EQ(p.last().text, QStringLiteral("不行"));
    const int before = p.count();
    EXPECT_FALSE(WarnIf(nullptr, false, QStringLiteral("不行")));
    EXPECT_EQ(p.count(), before);

    int i = -1;
    // Empty input is turned down without a message, so the count stays the same.
    EXPECT_FALSE(CheckInteger(nullptr, QString(), QString(), i));
    EXPECT_EQ(p.count(), before);
    EXPECT_FALSE(CheckInteger(nullptr, QStringLiteral("12x"), QStringLiteral("页数"), i));
    EXPECT_EQ(p.last().text, QStringLiteral("[页数]不是合法的整数！"));
    EXPECT_TRUE(CheckInteger(nullptr, QStringLiteral("42"), QStringLiteral("页数"), i));
    EXPECT_EQ(i, 42);
    double d = 0;
    EXPECT_FALSE(CheckFloat(nullptr, QStringLiteral("1.2.3"), QStringLiteral("单价"), d));
    EXPECT_EQ(p.last().text, QStringLiteral("[单价]不是合法的小数！"));
    EXPECT_TRUE(CheckFloat(nullptr, QStringLiteral("-0.125"), QStringLiteral("单价"), d));
    EXPECT_DOUBLE_EQ(d, -0.125);
    // Words for infinity and not-a-number are refused, and so is 1e400, which is beyond the range
    // of a double.
    for (const char* text : {"nan", "inf", "-inf", "Infinity", "1e400"}) {
        p.clear();
        EXPECT_FALSE(CheckFloat(nullptr, QLatin1String(text), QStringLiteral("单价"), d)) << text;
        EXPECT_EQ(p.texts(), QStringList{QStringLiteral("[单价]不是合法的小数！")}) << text;
        EXPECT_DOUBLE_EQ(d, -0.125) << text; // the value is left alone
    }
}

TEST(Business, MessageBoxesPassFlagsAndReason) {
    ScriptedPrompt p;
    // The answer has to be set before the box is asked for.
    p.answer(ID::NO);
    EXPECT_EQ(MsgBox(nullptr, QStringLiteral("删除吗？"), QStringLiteral("提示"),
                     MB::YESNO | MB::ICONQUESTION),
              ID::NO);
    MsgBoxWithReason(nullptr, QStringLiteral("保存失败！"), QStringLiteral("磁盘已满"),
                     QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
    EXPECT_EQ(p.last().text, QStringLiteral("保存失败！原因：磁盘已满"));
}

TEST(Business, WhereClauseAndSmallFragments) {
    EXPECT_EQ(WhereClause(QString()), QString());
    EXPECT_EQ(WhereClause(QStringLiteral("   ")), QString());
    EXPECT_EQ(WhereClause(QStringLiteral("  AND BM='1'")), QStringLiteral(" where  BM='1'"));
    // Just the three letters are cut off, in either case and with no blank needed after them.
    EXPECT_EQ(WhereClause(QStringLiteral("andx=1")), QStringLiteral(" where x=1"));
    EXPECT_EQ(WhereClause(QStringLiteral("BM='1'")), QStringLiteral(" where BM='1'"));
    EXPECT_EQ(IfThenStr(true, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a"));
    EXPECT_EQ(IfThenStr(false, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b"));
    DBType = 1;
    EXPECT_EQ(DateFuncSQL(), QStringLiteral("LOCALTIMESTAMP(0)"));
    // DBType is global, so it is set back for the tests that follow.
    DBType = 0;
}

} // namespace
