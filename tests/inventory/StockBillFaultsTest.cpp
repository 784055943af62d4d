#include "inventory/ui/KC_BSDForm.h"
#include "inventory/ui/KC_BYDForm.h"
#include "inventory/ui/KC_TZDForm.h"
#include "inventory/ui/QC_KCDForm.h"
#include "tests/inventory/InventoryFormFixture.h"
#include "tests/support/FaultInjection.h"

namespace {

using StockBillFaultsTest = InventoryFormTest;

// Each kind's window with a saved bill of two lines.
struct Kind {
    const char* code;
    std::function<TBillForm*()> make;
    QStringList products;
};

const QList<Kind>& kinds() {
    static const QList<Kind> list = {
        {"BSD", [] { return new TFormKC_BSD; }, {"P1", "P1"}},
        {"BYD", [] { return new TFormKC_BYD; }, {"P1", "P2"}},
        {"QCKCD", [] { return new TFormQC_KCD; }, {"P2", "P1"}},
        {"TZD", [] { return new TFormKC_TZD; }, {}}, // proposed: P2 and P3
    };
    return list;
}

// For every k, failing the k-th statement of the audit, and then of the un-audit, of each kind
// leaves header, lines and stock rows as they were, the bill in its state, and the window says
// which step failed and why; the step then runs through.
TEST_P(StockBillFaultsTest, EveryFailedStatementOfAuditAndUnauditChangesNothing) {
    product("P3", "镜布", 5);
    stock("01", "P2", 0, 0.37, 9);
    stock("01", "P3", 0, -1.25, 2);
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.code);
        std::unique_ptr<TBillForm> f(kind.make());
        f->FormCreate();
        f->tbADDClick();
        for (int i = 0; i < kind.products.size(); ++i) {
            if (i > 0)
                f->SQL_MX().append();
            typeLine(*f, "SPBM", kind.products.at(i));
            typeLine(*f, "SL", QString::number(i + 1));
        }
        ASSERT_EQ(f->SQL_MX().recordCount(), 2);
        ASSERT_TRUE(f->SaveBill(true)) << prompt.texts().join('\n').toStdString();
        const QString table = QLatin1String(kind.code);

        for (const bool audit : {true, false}) {
            const QString word = BusinessDocument::actionWord(audit);
            const int k = failEachStatement(
                db(),
                [&] {
                    prompt.clear();
                    audit ? f->btOKClick() : f->btNotOKClick();
                    if (f->document().isAudited() != audit)
                        throw DbError(prompt.texts().join('|'));
                },
                [&] { return stockTables(table); },
                [&](int n, const QString& shown) {
                    ASSERT_EQ(f->document().isAudited(), !audit) << n;
                    ASSERT_EQ(f->SQL_MX().recordCount(), 2) << n;
                    // The save before an audit can fail first, with its own word.
                    const bool named =
                        shown.startsWith(word + QStringLiteral("失败！原因：")) ||
                        (audit && shown.startsWith(QStringLiteral("保存失败！原因：")));
                    ASSERT_TRUE(named && !shown.contains('|') && !shown.endsWith("原因："))
                        << n << " " << shown.toStdString();
                });
            EXPECT_GT(k, 4) << word.toStdString();
            EXPECT_EQ(prompt.last().text, word + QStringLiteral("成功！"));
        }
    }
}

INVENTORY_ENGINES(StockBillFaultsTest);

} // namespace
