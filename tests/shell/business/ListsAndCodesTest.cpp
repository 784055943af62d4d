/*
 * Runs the list and code helpers of the business layer against a real account set, once on SQLite
 * and once on PostgreSQL. A test inserts its own partners, products or categories through the
 * fixture, calls a helper that fills a dataset, a tree or reference arguments, and compares codes,
 * captions or counts. Paging depends on the order of calls: the page and record counts a caller
 * holds go back into the next call, which decides whether to count again. Settings come from
 * globals and from ini files in the account set's folder, and messages go to a scripted prompt
 * that also supplies the answers.
 */
#include "shell/business/BLL_1.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The parameter is the database engine, so each test body must use SQL that both engines accept.
class ListsTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        // The PostgreSQL requirement is checked before the account set is built, since building it
        // needs the server.
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
    }
    // Releases the account set while the scripted prompt, a member of the same fixture, is still
    // alive.
    void TearDown() override { set.reset(); }
    void exec(const QString& sql, const QVariantList& binds = {}) { set->db().exec(sql, binds); }
    // Here the kind in DWLX is 1 for a supplier, 2 for a customer and 3 for a member. A category
    // left out is stored as null, meaning unclassified. The name is 单位 plus the code, which the
    // bound search below relies on.
    void partner(const QString& bm, int kind, const QVariant& lb = {}) {
        exec("insert into BM_WLDW(BM,MC,DWLX,LB) values(?,?,?,?)",
             {bm, QStringLiteral("单位") + bm, kind, lb});
    }
    // Walks the dataset from the start, so the current row is lost: afterwards it stands at the
    // end. The query must have selected BM.
    QStringList codes(Dataset& ds) {
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.asString("BM");
        return out;
    }
    QStringList captions(const QList<CategoryNode>& nodes) {
        QStringList out;
        for (const CategoryNode& n : nodes)
            out << n.caption;
        return out;
    }

    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
};

// Members get the even codes M002 to M090 and suppliers the odd ones M003 to M091. Page 3 of 20
// holds members 41 to 45, and 45 rows need three pages.
TEST_P(ListsTest, KeySetPagesOfFortyFivePartners) {
    // 45 members interleaved with suppliers, so the condition matters on every page.
    QStringList members;
    for (int i = 1; i <= 45; ++i) {
        const QString code = QStringLiteral("M%1").arg(i * 2, 3, 10, QLatin1Char('0'));
        partner(code, 3);
        members << code;
        partner(QStringLiteral("M%1").arg(i * 2 + 1, 3, 10, QLatin1Char('0')), 1);
    }
    Dataset page(&set->db());
    // Neither count can be -1 after a counted query, so a value that was not written would show.
    int pageCount = -1, recordCount = -1;
    OpenPagedQuery(page, "BM_WLDW", "BM", "BM,MC", "DWLX=3", 20, 3, pageCount, recordCount);
    EXPECT_EQ(codes(page), members.mid(40));
    EXPECT_EQ(pageCount, 3);
    EXPECT_EQ(recordCount, 45);
    // The navigation state follows from the page size, the page number and the two counts; no
    // query is needed.
    const PageInfo last = PageInfoOf(20, 3, pageCount, recordCount);
    EXPECT_EQ(last.text, QStringLiteral("第3页 共3页 记录总数：45"));
    EXPECT_TRUE(last.labelVisible);
    EXPECT_TRUE(last.firstEnabled && last.priorEnabled);
    EXPECT_FALSE(last.nextEnabled || last.lastEnabled);

    // The counts from page 3 are passed back in. On a middle page all four directions must be
    // available, and on page 1 just the two forward ones.
    OpenPagedQuery(page, "BM_WLDW", "BM", "*", "DWLX=3", 20, 2, pageCount, recordCount);
    EXPECT_EQ(codes(page), members.mid(20, 20));
    const PageInfo middle = PageInfoOf(20, 2, pageCount, recordCount);
    EXPECT_TRUE(middle.firstEnabled && middle.priorEnabled && middle.nextEnabled &&
                middle.lastEnabled);
    const PageInfo first = PageInfoOf(20, 1, pageCount, recordCount);
    EXPECT_FALSE(first.firstEnabled || first.priorEnabled);
    EXPECT_TRUE(first.nextEnabled && first.lastEnabled);

    // A condition with "or" keeps its meaning next to the page condition.
    OpenPagedQuery(page, "BM_WLDW", "BM", "BM", "DWLX=3 or DWLX=1", 40, 2, pageCount, recordCount);
    // The 90 codes run from M002 without a gap, so page 2 of 40 begins with the 41st, M042. If the
    // condition were joined without brackets, the "or" branch would escape the page boundary and
    // bring back rows of page 1.
    EXPECT_EQ(recordCount, 90);
    EXPECT_EQ(page.recordCount(), 40);
    EXPECT_EQ(page.asString("BM"), QStringLiteral("M042"));

    // Page size 0: every row, the counts left alone.
    pageCount = 7;
    // The markers 7 and 8 match nothing in the data, so they show that a query without paging
    // writes neither count.
    recordCount = 8;
    OpenPagedQuery(page, "BM_WLDW", "BM", "BM", "DWLX=3", 0, 1, pageCount, recordCount);
    EXPECT_EQ(page.recordCount(), 45);
    EXPECT_EQ(pageCount, 7);
    EXPECT_EQ(recordCount, 8);
    EXPECT_FALSE(PageInfoOf(0, 1, 7, 8).labelVisible);

    // No match means 0 pages, not 1, and no direction to go.
    OpenPagedQuery(page, "BM_WLDW", "BM", "BM", "DWLX=9", 20, 1, pageCount, recordCount);
    EXPECT_EQ(pageCount, 0);
    EXPECT_EQ(recordCount, 0);
    const PageInfo none = PageInfoOf(20, 1, 0, 0);
    EXPECT_FALSE(none.firstEnabled || none.priorEnabled || none.nextEnabled || none.lastEnabled);

    // The table name becomes part of the statement, so one with more than a plain name in it
    // raises DbError.
    EXPECT_THROW(
        OpenPagedQuery(page, "BM_WLDW;drop", "BM", "BM", "", 20, 1, pageCount, recordCount),
        DbError);
}

// Counting is skipped when a later page is opened with the same condition and the caller still
// holds the count read for it.
TEST_P(ListsTest, PagingOnKeepsTheCountThatTheFirstPageRead) {
    for (int i = 1; i <= 25; ++i)
        partner(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), 3);
    Dataset page(&set->db());
    int pageCount = 0, recordCount = 0;
    OpenPagedQuery(page, "BM_WLDW", "BM", "BM", "DWLX=3", 10, 1, pageCount, recordCount);
    EXPECT_EQ(recordCount, 25);
    // The extra row makes the two outcomes differ: a kept count stays 25, a new one gives 26.
    partner("P026", 3);
    // The next page of the same rows keeps the count the caller holds.
    OpenPagedQuery(page, "BM_WLDW", "BM", "BM", "DWLX=3", 10, 2, pageCount, recordCount);
    EXPECT_EQ(recordCount, 25);
    EXPECT_EQ(pageCount, 3);
    EXPECT_EQ(codes(page).first(), QStringLiteral("P011"));
    // Another condition, a caller holding another count, or the first page count afresh.
    const struct {
        const char* where;
        int pageNo;
        // The record count the caller passes in. A held 0 does not match the count that was read,
        // so page 2 counts again and finds 26.
        int held;
        int expected;
    } cases[] = {{"DWLX=3 and BM>'P001'", 2, 25, 25}, {"DWLX=3", 2, 0, 26}, {"DWLX=3", 1, 25, 26}};
    // The first case has its own condition, which matches P002 to P026, that is 25 rows. Page 1
    // counts afresh even though the caller holds 25.
    for (const auto& c : cases) {
        recordCount = c.held;
        OpenPagedQuery(page, "BM_WLDW", "BM", "BM", c.where, 10, c.pageNo, pageCount, recordCount);
        EXPECT_EQ(recordCount, c.expected) << c.where << " page " << c.pageNo;
    }
}

TEST_P(ListsTest, BoundConditionValuesReachTheCountThePageBoundaryAndTheRows) {
    // Odd numbers become members and even ones suppliers, giving 13 and 12 rows.
    for (int i = 1; i <= 25; ++i)
        partner(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), i % 2 ? 3 : 1);
    Dataset page(&set->db());
    int pageCount = 0, recordCount = 0;
    // Bound values follow the order of the question marks. The count, the search for the page
    // boundary and the page itself each need them, so a value missing from one of these would
    // change the result.
    OpenPagedQuery(page, "BM_WLDW", "BM", "BM", "DWLX=? and MC like ?", 5, 1, pageCount,
                   recordCount, {3, QStringLiteral("单位%")});
    EXPECT_EQ(recordCount, 13);
    OpenPagedQuery(page, "BM_WLDW", "BM", "BM", "DWLX=? and MC like ?", 5, 3, pageCount,
                   recordCount, {3, QStringLiteral("单位%")});
    // Page 3 of 5 starts after ten of the odd codes, P001 to P019, and so holds the last three.
    EXPECT_EQ(codes(page), QStringList({"P021", "P023", "P025"}));
    // The same statement with other values counts again.
    OpenPagedQuery(page, "BM_WLDW", "BM", "BM", "DWLX=? and MC like ?", 5, 2, pageCount,
                   recordCount, {1, QStringLiteral("单位%")});
    // The condition text is unchanged and only the first value differs, so the values must be part
    // of what decides whether the count still holds. A kept count would stay at 13.
    EXPECT_EQ(recordCount, 12);
    EXPECT_EQ(codes(page), QStringList({"P012", "P014", "P016", "P018", "P020"}));
}

// A list that shows its page before it counts: a full first page leaves the counts unknown
// ("?") until CountPagedQuery, which paging on then keeps; a short page counts itself.
TEST_P(ListsTest, APageOpenedBeforeItsCountIsCountedAfterwards) {
    for (int i = 1; i <= 25; ++i)
        partner(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), 3);
    Dataset page(&set->db());
    int pageCount = 0, recordCount = 0;
    // The final false puts off the count, and the empty list before it stands for no bound values.
    OpenPagedQuery(page, "BM_WLDW", "BM", "BM", "DWLX=3", 10, 1, pageCount, recordCount, {}, false);
    EXPECT_EQ(page.recordCount(), 10);
    // -1 means not known yet, as opposed to 0 for no rows; the page text shows it as a question
    // mark.
    EXPECT_EQ(recordCount, -1);
    EXPECT_EQ(pageCount, -1);
    const PageInfo unknown = PageInfoOf(10, 1, pageCount, recordCount);
    EXPECT_EQ(unknown.text, QStringLiteral("第1页 共?页 记录总数：?"));
    EXPECT_FALSE(unknown.firstEnabled || unknown.priorEnabled);
    // A full page may be followed by more rows, so paging forward has to stay possible while the
    // total is unknown.
    EXPECT_TRUE(unknown.nextEnabled && unknown.lastEnabled);

    // The condition must be the same as that of the open page, because the count is remembered for
    // it. That is why the next page keeps 25 although a 26th partner has been added.
    CountPagedQuery("BM_WLDW", "DWLX=3", 10, pageCount, recordCount);
    EXPECT_EQ(recordCount, 25);
    EXPECT_EQ(pageCount, 3);
    partner("P026", 3);
    OpenPagedQuery(page, "BM_WLDW", "BM", "BM", "DWLX=3", 10, 2, pageCount, recordCount, {}, false);
    EXPECT_EQ(codes(page).first(), QStringLiteral("P011"));
    EXPECT_EQ(recordCount, 25);

    // Short pages: the first of a small search, and the last of a count not read yet.
    const struct {
        const char* where;
        int pageNo;
        int rows, records, pages;
    } cases[] = {{"DWLX=3 and BM<'P004'", 1, 3, 3, 1}, {"DWLX=3 and BM>'P000'", 3, 6, 26, 3}};
    // A short page is the last one, so its rows complete the total without a count: page 3 with 6
    // rows gives 2 x 10 + 6 = 26 records and three pages. Page 1 with 3 rows gives 3 records and
    // one page.
    for (const auto& c : cases) {
        recordCount = -1;
        OpenPagedQuery(page, "BM_WLDW", "BM", "BM", c.where, 10, c.pageNo, pageCount, recordCount,
                       {}, false);
        EXPECT_EQ(page.recordCount(), c.rows) << c.where;
        EXPECT_EQ(recordCount, c.records) << c.where;
        EXPECT_EQ(pageCount, c.pages) << c.where;
    }
}

// Without ForcePage the ini value is used as it is, and a missing one gives 0, which means no
// paging. With ForcePage the default of 100 is also the upper limit: 500 is cut to 100, 30 is
// kept, and 0 becomes 100.
TEST_P(ListsTest, PageSizeOfAWindow) {
    ForcePage = false;
    EXPECT_EQ(PageSizeOf("TFormBM_SP", 100), 0);
    set->folder().setIni("TFormBM_SP", "PageSize", "500");
    EXPECT_EQ(PageSizeOf("TFormBM_SP", 100), 500);
    ForcePage = true;
    EXPECT_EQ(PageSizeOf("TFormBM_SP", 100), 100);
    set->folder().setIni("TFormBM_SP", "PageSize", "30");
    EXPECT_EQ(PageSizeOf("TFormBM_SP", 100), 30);
    set->folder().setIni("TFormBM_SP", "PageSize", "0");
    EXPECT_EQ(PageSizeOf("TFormBM_SP", 100), 100);
    // ForcePage is a global, so it is switched back for the tests that follow.
    ForcePage = false;
}

TEST_P(ListsTest, SearchFiltersAndLists) {
    // The typed text is put between wildcards, and the backslash is declared as the escape
    // character. An alias, when given, is set before the column, and a quote in the text is
    // doubled.
    EXPECT_EQ(PartnerFilter("卡号", "8", "", 0), QStringLiteral("CARD like '%8%' escape '\\'"));
    EXPECT_EQ(PartnerFilter("名称", "O'Neil", "W", 0),
              QStringLiteral("W.MC like '%O''Neil%' escape '\\'"));
    // Searching all fields joins one comparison per field, and the last argument selects which
    // fields take part: seven for 0, and nine for 1, which adds the card number and the status.
    EXPECT_EQ(PartnerFilter("全部", "1", "", 0).count(QStringLiteral(" like ")), 7);
    EXPECT_EQ(PartnerFilter("全部", "1", "", 1).count(QStringLiteral(" like ")), 9);
    EXPECT_TRUE(PartnerFilter("全部", "1", "", 2).contains(QStringLiteral("SR like")));
    // An empty text or an unknown caption gives an empty filter, so a caller has to cope with
    // having no condition to append.
    EXPECT_EQ(PartnerFilter("名称", "", "", 0), QString());
    EXPECT_EQ(PartnerFilter("颜色", "x", "", 0), QString());
    EXPECT_EQ(PartnerSearchFields(1).mid(8), QStringList({"卡号", "状态"}));
    EXPECT_EQ(PartnerSearchFields(2).last(), QStringLiteral("生日"));

    // The captions of the product attributes are configurable globals. The filter finds the column
    // by comparing the caption with them, so the first label leads to SX01 and the fifth to SX05.
    AttrLabel1 = QStringLiteral("球镜");
    AttrLabel5 = QStringLiteral("膜层");
    EXPECT_EQ(ProductFilter("球镜", "-2", "S", false),
              QStringLiteral("S.SX01 like '%-2%' escape '\\'"));
    EXPECT_EQ(ProductFilter("", "-2", "", false), QString()); // an empty caption matches nothing
    // With true as last argument the fifth attribute is left out of both the filter and the list
    // of fields, which is why the two lists below differ by one.
    EXPECT_FALSE(ProductFilter("全部", "x", "", true).contains(QStringLiteral("SX05")));
    EXPECT_TRUE(ProductFilter("全部", "x", "", false).contains(QStringLiteral("SX05")));
    EXPECT_EQ(ProductSearchFields(true).size() + 1, ProductSearchFields(false).size());

    partner("K1", 2);
    exec("update BM_WLDW set DH='0571-888' where BM='K1'");
    partner("K2", 2);
    partner("S1", 1);
    Dataset list(&set->db());
    OpenPartnerList("电话", "888", list, 2);
    EXPECT_EQ(codes(list), QStringList({"K1"}));
    OpenPartnerList("全部", "", list, 2);
    EXPECT_EQ(codes(list), QStringList({"K1", "K2"}));

    // The barcodes are 69 followed by the unpadded number, so 695 occurs in P05 and again in P50
    // to P54.
    for (int i = 0; i < 55; ++i)
        exec("insert into BM_SP(BM,MC,TM) values(?,?,?)",
             {QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("镜片"),
              QStringLiteral("69%1").arg(i)});
    Dataset products(&set->db());
    OpenProductList("名称", "", products, 1); // closed stays closed
    EXPECT_FALSE(products.isOpen());
    // Mode 0 runs the statement, which stops at 50 of the 55 products. Mode 1 filters the rows
    // already loaded, so 695 finds P05 alone: P50 to P54 were not fetched.
    OpenProductList("名称", "镜", products, 0);
    EXPECT_EQ(products.recordCount(), 50);
    OpenProductList("条码", "695", products, 1);
    EXPECT_EQ(codes(products), QStringList({"P05"}));
    OpenProductList("名称", "镜", products, 0); // the statement's search replaces the list's
    EXPECT_EQ(products.recordCount(), 50);
    OpenProductList("条码", "695", products, 1);
    // An empty text in mode 1 lifts the filter and shows the 50 loaded rows again, without a new
    // search.
    OpenProductList("条码", "", products, 1);
    EXPECT_EQ(products.recordCount(), 50);
}

// A typed search finds what it says, in the statement and in the list's own filter: "50%" is
// not "500", "a_b" not "axb", and a backslash is a backslash on both engines.
TEST_P(ListsTest, SearchesFindTheTypedTextWildcardsAndBackslashesIncluded) {
    // Each special text has a neighbour that it would also match if its wildcard or backslash were
    // taken as a pattern, such as 500 for 50%.
    const QStringList names = {"50%", "500", "a_b", "axb", "a\\b", "ab", "a\\'b", "a'b"};
    for (int i = 0; i < names.size(); ++i)
        exec("insert into BM_SP(BM,MC,QY_FLAG) values(?,?,'T')",
             {QStringLiteral("P%1").arg(i), names[i]});
    Dataset products(&set->db());
    for (const QString& text : QStringList{"50%", "a_b", "a\\b", "a\\'b"}) {
        // The expectation comes from a plain substring test on the names. The numbering follows
        // the list, so the codes are already in the expected order.
        QStringList expected;
        for (int i = 0; i < names.size(); ++i)
            if (names[i].contains(text))
                expected << QStringLiteral("P%1").arg(i);
        OpenProductList("名称", text, products, 0);
        EXPECT_EQ(codes(products), expected) << text.toStdString();
        // The list is loaded again without a search, so that the following call tests the filter
        // on the full set and not on rows the statement had already reduced.
        OpenProductList("名称", QString(), products, 0);
        OpenProductList("名称", text, products, 1);
        EXPECT_EQ(codes(products), expected) << "filtered " << text.toStdString();
        // Lifts the filter before the next text is searched.
        OpenProductList("名称", QString(), products, 1);
    }
}

// With standard strings off, PostgreSQL reads a backslash in an ordinary literal as an escape, so
// doubling the quote alone would not keep the text together. The helpers must give the same result
// under either setting.
TEST_P(ListsTest, SearchTextsStayTextsWhateverTheServerDefault) {
    turnOffStandardStringsByDefault(set->db());
    // Eleven customers, so that a condition that is always true would show up as rows instead of
    // none.
    for (int i = 0; i < 11; ++i)
        partner(QStringLiteral("K%1").arg(i), 2);
    // Both texts contain a backslash and a quote and go on like SQL. Taken as plain text they
    // match no partner; taken as SQL, the first would create INJ_X and the second would match each
    // row.
    const QString create = QStringLiteral("zzz\\'); create table INJ_X(A int); --");
    const QString always = QStringLiteral("zzz\\') OR 1=1 --");
    Dataset list(&set->db());
    for (const QString& caption : {QStringLiteral("名称"), QStringLiteral("全部")}) {
        SCOPED_TRACE(caption.toStdString());
        for (const QString& text : {always, create}) {
            OpenPartnerList(caption, text, list, 2);
            EXPECT_EQ(list.recordCount(), 0);
            // The text form, for a caller that appends it to its own statement.
            EXPECT_EQ(set->db()
                          .scalar(QStringLiteral("select count(*) from BM_WLDW where ") +
                                  PartnerFilter(caption, text, QString(), 2))
                          .toInt(),
                      0);
        }
        OpenProductList(caption, always, list, 0);
        EXPECT_EQ(list.recordCount(), 0);
    }
    // Checked after the loops, so it covers the list, the text form and both captions together.
    EXPECT_FALSE(set->db().tableExists(QStringLiteral("INJ_X")));
    // A search text with a quote still finds what it names.
    exec("update BM_WLDW set MC=? where BM='K3'", {QStringLiteral("O'Neil")});
    OpenPartnerList("名称", QStringLiteral("O'N"), list, 2);
    EXPECT_EQ(codes(list), QStringList({"K3"}));
}

TEST_P(ListsTest, CategoryTrees) {
    // A kind without categories gets its first one.
    partner("K1", 2);
    // K1 has no category, K2 carries "%" and K3 a code missing from BM_DWLB. Each of the three
    // leads to its own node asking for a category, next to the real one.
    partner("K2", 2, "%");
    partner("K3", 2, "209");
    partner("S1", 1); // unclassified supplier: not part of the customer tree
    // The last argument decides the data of the root node: "%" for 1 and "*" for 0.
    CategoryTreeData tree = PartnerCategoryTree("全部客户", 2, 1);
    EXPECT_EQ(tree.root.data, QStringLiteral("%"));
    EXPECT_EQ(captions(tree.children),
              QStringList({"201.第一类", "??.请归类", "@@.请归类", "209.请归类"}));
    EXPECT_EQ(tree.actions.size(), 2);
    EXPECT_EQ(tree.actions[0].data, QStringLiteral("AddNewCode"));
    EXPECT_EQ(tree.actions[1].caption, QStringLiteral("刷新列表"));
    // Reading the tree has a side effect: the first category 201 is written to the table. The
    // second call finds it there, so the number of rows stays 1.
    EXPECT_EQ(set->db().scalar("select count(*) from BM_DWLB where LX=2").toInt(), 1);
    EXPECT_EQ(PartnerCategoryTree("全部客户", 2, 0).root.data, QStringLiteral("*"));
    EXPECT_EQ(set->db().scalar("select count(*) from BM_DWLB where LX=2").toInt(), 1);

    exec("insert into BM_DWLB(BM,MC,LX,FL,QY_FLAG) values('20101','零售',2,'201','T')");
    exec("insert into BM_DWLB(BM,MC,LX,FL,QY_FLAG) values('20102','停用',2,'201','F')");
    // True leaves out categories whose QY_FLAG is F, so 20102 disappears; false returns both.
    EXPECT_EQ(captions(PartnerCategoryChildren(2, "201", true)), QStringList({"20101.零售"}));
    EXPECT_EQ(PartnerCategoryChildren(2, "201", false).size(), 2);

    exec("insert into BM_SPLB(BM,MC,FL,QY_FLAG) values('01','镜片','*','T')");
    exec("insert into BM_SPLB(BM,MC,FL,QY_FLAG) values('0101','单光','01','T')");
    exec("insert into BM_SP(BM,MC,LB) values('P1','无类别',NULL)");
    exec("insert into BM_SP(BM,MC,LB) values('P2','有类别','0101')");
    // Only the top level is returned here; 0101 hangs under 01 and has to be asked for with
    // CategoryChildren. P1 has no category and causes the extra node, while P2 needs none because
    // 0101 exists.
    CategoryTreeData products = CategoryTree("*", "全部商品", "*", true, true, "BM_SPLB", "");
    EXPECT_EQ(captions(products.children), QStringList({"01.镜片", "??.请归类"}));
    EXPECT_EQ(products.actions.size(), 2);
    EXPECT_EQ(captions(CategoryChildren("01", false, "BM_SPLB", "")), QStringList({"0101.单光"}));
    // The extra condition is appended to an existing one, hence the leading "and". With both flags
    // false the tree offers no actions.
    EXPECT_TRUE(CategoryTree("*", "全部", "", false, false, "BM_SPLB", "and BM like '01%'")
                    .actions.isEmpty());
}

TEST_P(ListsTest, NewCodeProposals) {
    // GetNewCode takes the code as input and output. Passing it by value into the lambda gives
    // each check its own copy and returns the proposal.
    auto propose = [](QString code, const char* filter, const char* seed, const char* table,
                      const char* kind) {
        GetNewCode(code, QString::fromUtf8(filter), QString::fromUtf8(seed),
                   QString::fromUtf8(table), QString::fromUtf8(kind));
        return code;
    };
    auto category = [&](const char* bm, const char* fl) {
        exec("insert into BM_SPLB(BM,MC,FL) values(?,'类',?)",
             {QString::fromUtf8(bm), QString::fromUtf8(fl)});
    };
    // With no codes yet the seed is proposed, placed after the filter as prefix; "*" stands for
    // the top level and adds no prefix.
    EXPECT_EQ(propose("", "*", "01", "BM_SPLB", "fl"), QStringLiteral("01"));
    EXPECT_EQ(propose("", "05", "01", "BM_SPLB", "fl"), QStringLiteral("0501"));
    for (const char* c : {"01", "02", "03", "04", "05"})
        category(c, "*");
    EXPECT_EQ(propose("", "*", "01", "BM_SPLB", "fl"), QStringLiteral("06"));
    for (const char* c : {"0501", "0502", "0503"})
        category(c, "05");
    EXPECT_EQ(propose("", "05", "01", "BM_SPLB", "fl"), QStringLiteral("0504"));
    // A code passed in is the one to go on from: 0508 leads to 0509 although the highest stored
    // code is 0503.
    EXPECT_EQ(propose("0508", "05", "01", "BM_SPLB", "fl"), QStringLiteral("0509"));
    category("0599", "05");
    // The part after the prefix is counted up as a number, so 99 becomes 100 and the code grows by
    // one digit.
    EXPECT_EQ(propose("", "05", "01", "BM_SPLB", "fl"), QStringLiteral("05100"));
    // The longer code is the higher one: numbering goes on after 05100.
    category("05100", "05");
    EXPECT_EQ(propose("", "05", "01", "BM_SPLB", "fl"), QStringLiteral("05101"));
    category("06A1", "06");
    // The part after the prefix is A1, which cannot be counted up, so the proposal is empty.
    EXPECT_EQ(propose("", "06", "01", "BM_SPLB", "fl"), QString());

    EXPECT_EQ(propose("", "05", "0001", "BM_SP", "lb"), QStringLiteral("050001"));
    exec("insert into BM_SP(BM,MC,LB) values('050023','镜片','05')");
    exec("insert into BM_SP(BM,MC,LB) values('050007','镜片','0501')");
    // The highest code in category 05 is 050023. The product 050007 belongs to 0501 and plays no
    // part.
    EXPECT_EQ(propose("", "05", "0001", "BM_SP", "lb"), QStringLiteral("050024"));

    // A proposal that exists already (outside the filter) gives nothing.
    exec("insert into BM_WLDW(BM,MC,DWLX) values('2002','乙',1)");
    exec("insert into BM_WLDW(BM,MC,DWLX) values('2001','甲',2)");
    // Among kind 2 the highest code is 2001, so 2002 would be next, but a partner of kind 1
    // already has it.
    EXPECT_EQ(propose("", "2", "001", "BM_WLDW", "dwlx"), QString());
    EXPECT_EQ(propose("", "x", "001", "BM_WLDW", "dwlx"), QString());
    EXPECT_THROW(propose("", "", "1", "BM_SP where 1=1;", ""), DbError);
}

TEST_P(ListsTest, CodeInUseNamesTheTableThatUsesTheCode) {
    // The current time is an SQL expression that differs by engine, so it is joined into the
    // statement instead of being bound.
    exec("insert into XSD_ZB(ID,RQ,SH) values('X1'," + set->db().dialect().now() + ",'F')");
    exec("insert into XSD_MX(ID,XH,SPBM) values('X1',1,'P9')");
    // The message names the table by its display name, so the expected text is read from the same
    // catalogue. The assertion after it stops the test if the name is missing, since the
    // comparison would prove nothing then.
    const QString display =
        set->db().scalar("select DisplayName from GG_TB_ZB where TableName='XSD_MX'").toString();
    ASSERT_FALSE(display.isEmpty());
    EXPECT_TRUE(CodeInUse("SPBM", "P9", "商品"));
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("该[商品]在[") + display + QStringLiteral("]中已使用，不能删除！"));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    prompt.clear();
    EXPECT_FALSE(CodeInUse("SPBM", "P8", "商品"));
    EXPECT_EQ(prompt.count(), 0);
    // The check works with datasets shared through FormDM, so it must leave them closed for the
    // next user.
    EXPECT_FALSE(FormDM->SQL_DM_1.isOpen());
    EXPECT_FALSE(FormDM->SQL_DM_2.isOpen());
}

TEST_P(ListsTest, BarcodeAgainstOtherProductsAndTheLibrary) {
    // The library: its own embedded database in data/.
    {
        // The folder has to exist before the database file can be created in it. The surrounding
        // block ends the connection's life before CheckBarcode opens the library itself.
        QDir().mkpath(set->folder().file("data"));
        Connection lib;
        lib.open(ConnectionParams{0, set->folder().file("data/Codes.mdb")});
        lib.exec("create table CodeBar(TM varchar(20), MC varchar(50), JLDW varchar(10), "
                 "SCCJ varchar(50))");
        lib.exec("insert into CodeBar values('6901234567892','树脂镜片','片','某厂')");
        lib.exec("insert into CodeBar values('690123456789','短码','副','某厂')");
    }
    // The setting holds a bare name; the data folder and the extension are added when it is
    // resolved.
    set->folder().setIni("Public", "CodeBarStorage", "Codes");
    EXPECT_EQ(BarcodeLibraryFile(), set->folder().file("data/Codes.mdb"));

    exec("insert into BM_SP(BM,MC,TM) values('P1','镜架','6900000000001')");
    Dataset row(&set->db());
    // A condition that is never true opens the dataset with its columns but no rows, ready for a
    // new product.
    row.open("select * from BM_SP where 1=0");
    row.append();
    row.setValue("BM", "P2");

    // Twelve digits are never looked up in the library.
    EXPECT_FALSE(CheckBarcode(row, "BM_SP", "690123456789"));
    // The library does hold a row for these twelve digits, so an empty name shows that it was not
    // consulted.
    EXPECT_TRUE(row.isNull("MC"));
    // In these checks the result is true when the row was filled from the library or the code was
    // withdrawn, and false when the typed code simply stands.
    EXPECT_TRUE(CheckBarcode(row, "BM_SP", "6901234567892"));
    EXPECT_EQ(row.asString("MC"), QStringLiteral("树脂镜片"));
    EXPECT_EQ(row.asString("JLDW"), QStringLiteral("片"));
    EXPECT_EQ(row.asString("TM"), QStringLiteral("6901234567892"));
    EXPECT_EQ(prompt.count(), 0);

    // Another product has the code: No withdraws it, Yes goes on.
    prompt.answer(ID::NO);
    EXPECT_TRUE(CheckBarcode(row, "BM_SP", "6900000000001"));
    EXPECT_EQ(prompt.last().text, QStringLiteral("该条码已被[镜架(P1)]使用，您确信输入正确吗?"));
    EXPECT_EQ(Prompt::defaultAnswerOf(prompt.last().flags), ID::NO);
    prompt.answer(ID::YES);
    EXPECT_FALSE(CheckBarcode(row, "BM_SP", "6900000000001"));
    // The product's own code is no conflict.
    row.setValue("BM", "P1");
    // With the row's code set to P1, the product found is the row itself. Clearing the prompt
    // first makes the count of 0 meaningful.
    prompt.clear();
    EXPECT_FALSE(CheckBarcode(row, "BM_SP", "6900000000001"));
    EXPECT_EQ(prompt.count(), 0);

    // A library file that does not exist gives the same result as a code not found.
    set->folder().setIni("Public", "CodeBarStorage", "Missing.mdb");
    EXPECT_FALSE(CheckBarcode(row, "BM_SP", "6901234567892"));
}

TEST_P(ListsTest, DefaultMemberLevel) {
    exec("delete from BM_HYJB");
    // The marker shows which arguments are written. With no level in the table, just the price
    // kind and the discount get defaults, while the level code and the flags keep what the caller
    // had.
    QString level = "keep", kind = "keep", dbl = "keep", upgrade = "keep", discount = "keep";
    GetDefaultMemberLevel(level, kind, dbl, upgrade, discount);
    EXPECT_EQ(level, QStringLiteral("keep"));
    EXPECT_EQ(kind, QStringLiteral("零售价"));
    EXPECT_EQ(discount, QStringLiteral("100"));
    EXPECT_EQ(dbl, QStringLiteral("keep"));

    exec(
        "insert into BM_HYJB(BM,MC,ZK,JG,SB_FLAG,SJ_FLAG) values('02','银卡',95,'会员价','T','F')");
    exec(
        "insert into BM_HYJB(BM,MC,ZK,JG,SB_FLAG,SJ_FLAG) values('01','普通',95,'零售价','F','T')");
    exec("insert into BM_HYJB(BM,MC,ZK,JG,SB_FLAG,SJ_FLAG) "
         "values('03','金卡',88.5,'售价一','T','T')");
    // Level 02 is inserted before 01 and has the same discount of 95, yet 01 is returned, so the
    // order of insertion does not decide. The other values come from that same row, and the
    // discount is text without decimals.
    GetDefaultMemberLevel(level, kind, dbl, upgrade, discount);
    EXPECT_EQ(level, QStringLiteral("01"));
    EXPECT_EQ(kind, QStringLiteral("零售价"));
    EXPECT_EQ(dbl, QStringLiteral("F"));
    EXPECT_EQ(upgrade, QStringLiteral("T"));
    EXPECT_EQ(discount, QStringLiteral("95"));
}

// Creates each test once per engine. The engine name becomes the last part of the test name, so a
// result shows which database it belongs to.
INSTANTIATE_TEST_SUITE_P(Engines, ListsTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
