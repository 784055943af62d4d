/*
 * Fills the head and line tables of purchase and sales bills and checks which bills the two
 * product history windows list and what their closing total row adds up to. Each test inserts
 * bills first, then sets the period and runs the query through the shared base form, and finally
 * reads the window's dataset. The total is a row of that dataset, so it is counted, filtered and
 * sorted along with the bills.
 */
#include "masterdata/ui/ProductHistoryForm.h"
#include "shell/datamodule/DMForm.h"
#include "tests/masterdata/MasterDataFixture.h"

#include <QDateEdit>
#include <QLineEdit>

namespace {

class ProductHistoryTest : public MasterDataTest {
protected:
    // Writes one bill as a head row in <table>_ZB and a single line in <table>_MX, joined by ID.
    // The department code also serves as the department name. An id may be used once per table, so
    // the same ids can stand for purchases and sales.
    void bill(const char* table, const char* id, const char* when, const char* dept,
              const char* partner, const char* product, double qty, double amount,
              const char* audited = "T") {
        const QString head = QLatin1String(table) + QStringLiteral("_ZB");
        const QString line = QLatin1String(table) + QStringLiteral("_MX");
        exec(
            QStringLiteral("insert into %1(ID,RQ,BMBM,BMMC,DWMC,SH) values(?,?,?,?,?,?)").arg(head),
            {QLatin1String(id), QLatin1String(when), QLatin1String(dept), QLatin1String(dept),
             QString::fromUtf8(partner), QLatin1String(audited)});
        // With SE fixed at 0, JE and HJ receive the same amount.
        exec(QStringLiteral("insert into %1(ID,XH,SPBM,SL,JE,SE,HJ) values(?,1,?,?,?,0,?)")
                 .arg(line),
             {QLatin1String(id), QLatin1String(product), qty, amount, amount});
    }
    // Reads by row number, so the total row shows up in the list through the label in its ID.
    static QStringList ids(ProductHistoryForm& f) {
        QStringList out;
        for (int r = 0; r < f.query().recordCount(); ++r)
            out << f.query().valueAt(r, QStringLiteral("ID")).toString();
        return out;
    }
    static void run(ProductHistoryForm& f) {
        // The period is set as plain dates without a time, so the end date has to cover bills made
        // at any hour of 10 May.
        f.dtFrom->setDate(QDate(2024, 5, 1));
        f.dtTo->setDate(QDate(2024, 5, 10));
        f.tbHZClick();
    }
};

// Of the six bills, B3 falls one day late, B4 is not audited, B5 belongs to department 02 and B6
// is for another product. B1 and B2 remain, so the totals are 2 + 1 = 3 and 200 + 90 = 290.
TEST_P(ProductHistoryTest, BothHistoriesTakeTheWholeLastDayAndOnlyAuditedBills) {
    for (const char* kind : {"RKD", "XSD"}) {
        bill(kind, "B1", "2024-05-10 15:00:00", "01", "明光", "P1", 2, 200);
        // Department 0101 lies below 01, and a window opened for 01 must include it.
        bill(kind, "B2", "2024-05-03 00:00:00", "0101", "明月", "P1", 1, 90);
        bill(kind, "B3", "2024-05-11 00:00:00", "01", "明光", "P1", 1, 10);
        bill(kind, "B4", "2024-05-05 00:00:00", "01", "明光", "P1", 1, 10, "F");
        bill(kind, "B5", "2024-05-05 00:00:00", "02", "明光", "P1", 1, 10);
        bill(kind, "B6", "2024-05-05 00:00:00", "01", "明光", "P2", 1, 10);
    }
    TFormCX_RKJL purchases(nullptr, QStringLiteral("镜片"), QStringLiteral("P1"),
                           QStringLiteral("总店"), QStringLiteral("01"));
    EXPECT_EQ(purchases.windowTitle(), QStringLiteral("商品采购入库记录(部门:总店  品名:镜片)"));
    TFormCX_XSJL sales(nullptr, QStringLiteral("镜片"), QStringLiteral("P1"),
                       QStringLiteral("总店"), QStringLiteral("01"));
    for (ProductHistoryForm* f :
         {static_cast<ProductHistoryForm*>(&purchases), static_cast<ProductHistoryForm*>(&sales)}) {
        run(*f);
        EXPECT_EQ(ids(*f), (QStringList{QStringLiteral("B1"), QStringLiteral("B2"),
                                        QStringLiteral("合  计")}))
            << f->objectName().toStdString();
        // asFloat reads the current record, so the cursor must go to the total row first.
        f->query().last();
        EXPECT_DOUBLE_EQ(f->query().asFloat(QStringLiteral("SL")), 3);
        EXPECT_DOUBLE_EQ(f->query().asFloat(QStringLiteral("HJ")), 290);
    }

    // The total row follows the partner filter, and sorting takes it along.
    sales.Edit_Filter->setText(QStringLiteral("明月"));
    EXPECT_EQ(ids(sales), (QStringList{QStringLiteral("B2"), QStringLiteral("合  计")}));
    sales.query().last();
    EXPECT_DOUBLE_EQ(sales.query().asFloat(QStringLiteral("JE")), 90);
    // Without the filter B1 counts again and the total returns from 90 to 290.
    sales.Edit_Filter->clear();
    sales.query().last();
    EXPECT_DOUBLE_EQ(sales.query().asFloat(QStringLiteral("JE")), 290);
    // The first sort is ascending: 90, 200, then the total of 290. Sorting by the same column
    // again reverses the order, which brings the total to the top.
    sales.sortBy(QStringLiteral("JE"));
    EXPECT_EQ(ids(sales),
              (QStringList{QStringLiteral("B2"), QStringLiteral("B1"), QStringLiteral("合  计")}));
    sales.sortBy(QStringLiteral("JE"));
    EXPECT_EQ(ids(sales).first(), QStringLiteral("合  计"));
}

// A query that finds no bill still yields the total row, with 0 rather than an empty value. The
// row must not count as an unsaved change.
TEST_P(ProductHistoryTest, AProductNeverReceivedShowsAZeroTotal) {
    TFormCX_RKJL f(nullptr, QStringLiteral("新品"), QStringLiteral("P9"), QStringLiteral("全部"),
                   QStringLiteral("%"));
    run(f);
    ASSERT_EQ(f.query().recordCount(), 1);
    EXPECT_EQ(f.query().asString(QStringLiteral("ID")), QStringLiteral("合  计"));
    EXPECT_DOUBLE_EQ(f.query().asFloat(QStringLiteral("SL")), 0);
    EXPECT_FALSE(f.query().hasPendingChanges());
}

MASTERDATA_ENGINES(ProductHistoryTest);

} // namespace
