/*
 * Drives a DBGrid over a small SQLite table and checks both directions: what the grid shows of the
 * dataset, and what typing or ticking in the grid writes back. The fixture fills the table and
 * opens the dataset; a test then sets up fields or columns, attaches the grid and reads it through
 * its model, its footer or the geometry of its views. Grid rows count from 0 and dataset records
 * from 1, so record 3 is row 2. The last test needs no grid and checks the formatting functions
 * alone.
 */
#include "platform/ui/qt/DBGrid.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetFields.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets its own database, dataset and grid, so edits made in one are not seen by the
// next. SetUp leaves the grid unattached, which lets a test define fields before setDataset.
class DBGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn.open(db.params());
        // The order of these fields is the order of the grid's columns: BM is 0, DJ 1, FLAG 2, K 3
        // and RQ 4. The tests use these numbers directly.
        conn.exec(QStringLiteral("create table T(BM varchar(10) not null, DJ numeric(16,4), "
                                 "FLAG varchar(1), K int, RQ varchar(19), primary key(BM))"));
        conn.exec(QStringLiteral("insert into T values('a',1.5,'T',13,'2026-12-01 08:00:00')"));
        conn.exec(QStringLiteral("insert into T values('b',2.25,'F',27,NULL)"));
        conn.exec(QStringLiteral("insert into T values('c',NULL,'F',NULL,NULL)"));
        // The sort fixes the rows the tests count on: a, b and c are rows 0, 1 and 2.
        ds.open(QStringLiteral("select * from T order by BM"));
        grid.resize(600, 300);
    }

    // The order of declaration matters: the dataset takes the connection's address, and
    // destruction runs backwards, so the grid goes first and the database last.
    ScratchDatabase db{Engine::Sqlite};
    Connection conn;
    Dataset ds{&conn};
    DBGrid grid;
};

TEST_F(DBGridTest, ColumnsShowFormattedValuesLookupsAndCheckBoxes) {
    FieldDef& dj = DatasetFields::of(ds).define(QStringLiteral("DJ"), FieldKind::BCD);
    dj.displayFormat = QStringLiteral("0.000");
    DatasetFields::of(ds).define(QStringLiteral("RQ"), FieldKind::DateTime).displayFormat =
        QStringLiteral("YYYY-MM-DD");
    grid.setDataset(&ds);
    // No column was added by hand, so attaching the dataset made one for each field.
    ASSERT_EQ(grid.columnCount(), 5);
    grid.beginUpdate();
    grid.column(grid.indexOfField(QStringLiteral("FLAG"))).checkBox = true;
    DBGridColumn& k = grid.column(grid.indexOfField(QStringLiteral("K")));
    // The lookup replaces the stored number by its text: the 27 in row 1 is shown as Esc.
    k.lookup = {{13, QStringLiteral("Enter")}, {27, QStringLiteral("Esc")}};
    grid.column(1).title = QStringLiteral("价格|单价");
    // A hidden column keeps its index, so DJ is still column 1 in the checks below.
    grid.column(0).visible = false;
    grid.endUpdate();

    EXPECT_EQ(grid.cellText(0, 1), QStringLiteral("1.500"));
    // A NULL shows as empty text, not as 0.000.
    EXPECT_EQ(grid.cellText(2, 1), QString());
    EXPECT_EQ(grid.cellText(1, 3), QStringLiteral("Esc"));
    EXPECT_EQ(grid.cellText(0, 4), QStringLiteral("2026-12-01"));
    EXPECT_TRUE(grid.isColumnHidden(0));
    const QModelIndex flag = grid.model()->index(0, 2);
    EXPECT_EQ(grid.model()->data(flag, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Ticking the box stores the text T in place of the F of row b, though the dataset still
    // stands on its first record.
    ASSERT_TRUE(
        grid.model()->setData(grid.model()->index(1, 2), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(ds.valueAt(1, QStringLiteral("FLAG")).toString(), QStringLiteral("T"));
    // The bar in a title becomes a line break in the header.
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("价格\n单价"));
}

TEST_F(DBGridTest, TypedTextGoesThroughTheFieldHandler) {
    QStringList seen;
    // The handler alone decides what is stored. setValue acts on the current record, so the grid
    // has to make the edited row current before calling it: 4 typed in row 1 is stored there as 8.
    DatasetFields::of(ds).define(QStringLiteral("DJ"), FieldKind::BCD).onSetText =
        [&seen](Dataset& d, const QString& field, const QString& text) {
            seen << field + QLatin1Char('=') + text;
            if (text != QLatin1String("bad"))
                d.setValue(field, text.toDouble() * 2);
        };
    grid.setDataset(&ds);
    QAbstractItemModel* m = grid.model();
    ASSERT_TRUE(m->setData(m->index(1, 1), QStringLiteral("4"), Qt::EditRole));
    // The handler stores nothing for this text, yet setData reports success and the old 1.5 stays.
    ASSERT_TRUE(m->setData(m->index(0, 1), QStringLiteral("bad"), Qt::EditRole));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("DJ=4"), QStringLiteral("DJ=bad")}));
    EXPECT_DOUBLE_EQ(ds.valueAt(1, QStringLiteral("DJ")).toDouble(), 8.0);
    EXPECT_DOUBLE_EQ(ds.valueAt(0, QStringLiteral("DJ")).toDouble(), 1.5);
    // A field without a handler takes the value as typed.
    ASSERT_TRUE(m->setData(m->index(0, 0), QStringLiteral("z"), Qt::EditRole));
    EXPECT_EQ(ds.valueAt(0, QStringLiteral("BM")).toString(), QStringLiteral("z"));
}

TEST_F(DBGridTest, TheFooterLeavesTheHeadersTheirPlace) {
    grid.setDataset(&ds);
    grid.resize(400, 300);
    grid.show();
    // Geometry is settled only once pending events have run, so each measurement follows a
    // processEvents.
    QApplication::processEvents();
    const QRect before = grid.viewport()->geometry();
    grid.setFooterRowCount(1);
    grid.setSumListActive(true);
    QApplication::processEvents();
    const QRect after = grid.viewport()->geometry();
    // The footer may take its room only from the bottom; top and left must not move, or the rows
    // would slide under the headers.
    EXPECT_EQ(after.top(), before.top());
    EXPECT_EQ(after.left(), before.left());
    EXPECT_GE(after.top(), grid.horizontalHeader()->height());
    EXPECT_LT(after.bottom(), before.bottom());
    grid.setFooterRowCount(0);
    QApplication::processEvents();
    // Without footer rows the viewport gets back exactly its former rectangle.
    EXPECT_EQ(grid.viewport()->geometry(), before);
}

TEST_F(DBGridTest, FooterSumsFollowTheDataAndFrozenColumnsStayLeft) {
    grid.setDataset(&ds);
    grid.beginUpdate();
    grid.column(1).footer = DBGridColumn::Footer::Sum;
    grid.column(0).footer = DBGridColumn::Footer::Text;
    grid.column(0).footerText = QStringLiteral("合计(记录:3)");
    grid.endUpdate();
    grid.setFooterRowCount(1);
    grid.setSumListActive(true);
    grid.show();
    // 1.5 + 2.25 = 3.75; the NULL in row c adds nothing.
    EXPECT_EQ(grid.footerValue(1), QStringLiteral("3.75"));
    EXPECT_EQ(grid.footerValue(0), QStringLiteral("合计(记录:3)"));
    EXPECT_EQ(grid.footerValue(2), QString());
    ds.setRecNo(3);
    // Row c now counts with 1.25, giving 5.00, although the edit has not been posted.
    ds.setValue(QStringLiteral("DJ"), 1.25);
    EXPECT_EQ(grid.footerValue(1), QStringLiteral("5.00"));

    grid.setFrozenColumns(2);
    EXPECT_EQ(grid.frozenColumns(), 2);
    // The frozen columns are drawn by a second table view that is a child of the grid. It shows
    // columns 0 and 1 and hides the others.
    auto* frozen = grid.findChild<QTableView*>();
    ASSERT_NE(frozen, nullptr);
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_FALSE(frozen->isColumnHidden(1));
    EXPECT_TRUE(frozen->isColumnHidden(2));
    // As many frozen columns as there are columns freezes nothing.
    grid.setFrozenColumns(5);
    EXPECT_FALSE(frozen->isVisible());
}

TEST_F(DBGridTest, FrozenColumnsAreLaidOutBeforeTheWindowShows) {
    // A window builds its grids before it is shown, and a shown window may not lay them out
    // again: the frozen columns must already cover exactly their columns beside the row header.
    QWidget window;
    // The window owns this grid and deletes it.
    auto* hidden = new DBGrid(&window);
    hidden->resize(600, 300);
    hidden->beginUpdate();
    // The columns are made before the dataset is attached, each 70 wide, and the first is then
    // narrowed to 40. Two frozen columns therefore cover 40 + 70 = 110.
    for (const char* f : {"BM", "DJ", "FLAG", "K", "RQ"})
        hidden->addColumn(QLatin1String(f), QLatin1String(f), 70);
    hidden->column(0).width = 40;
    hidden->endUpdate();
    hidden->setFrozenColumns(2);
    hidden->setDataset(&ds);
    QApplication::processEvents();
    auto* frozen = hidden->findChild<QTableView*>();
    ASSERT_NE(frozen, nullptr);
    // The view is not visible yet, but its geometry must already be right.
    ASSERT_FALSE(frozen->isVisible());
    EXPECT_EQ(frozen->geometry().width(), 40 + 70);
    EXPECT_EQ(frozen->geometry().left(), hidden->viewport()->geometry().left());
    window.show();
    QApplication::processEvents();
    // Once shown, the frozen view starts just right of the frame and the row header.
    EXPECT_EQ(frozen->geometry().left(), hidden->frameWidth() + hidden->verticalHeader()->width());
    EXPECT_EQ(frozen->geometry().width(), 40 + 70);
}

// Watches the grid for Enter: the value of the typed cell as the key's handler sees it.
class EnterWatch : public QObject {
public:
    // Qt calls the filter installed last first, so this one sees a key sent to the grid ahead of
    // filters installed earlier.
    EnterWatch(DBGrid& grid, Dataset& ds) : grid_(grid), ds_(ds) { grid.installEventFilter(this); }
    QVariant seen;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
            // Reads row 0 whatever row was edited, so the value is of use only for a cell typed
            // there.
            seen = ds_.valueAt(0, QStringLiteral("DJ"));
            ds_.setRecNo(3); // the handler moves on, as the split's Enter does
        }
        // The key is not consumed and goes on to the grid.
        return false;
    }

private:
    DBGrid& grid_;
    Dataset& ds_;
};

// The grid writes a cell once, into the record it was typed in: Enter writes it before the
// key's handlers run, a move of the dataset's cursor writes it before the grid follows, and a
// typed number replaces the one shown. Qt sees nothing to warn about.
TEST_F(DBGridTest, ACellIsWrittenOnceIntoItsOwnRecord) {
    QStringList warnings;
    // A message handler is a plain function pointer, so its lambda can capture nothing and reaches
    // the list through this static pointer. It is set anew on each run because a static is
    // initialised only once.
    static QStringList* sink = nullptr;
    sink = &warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg && !text.contains(QLatin1String("propagateSizeHints")))
                *sink << text;
        });
    QStringList written;
    DatasetFields::of(ds).define(QStringLiteral("DJ"), FieldKind::BCD).onSetText =
        [&written](Dataset& d, const QString& field, const QString& text) {
            // Noting the record number with the text shows which record was current at the moment
            // of the write.
            written << QString::number(d.recNo()) + QLatin1Char('=') + text;
            d.setValue(field, text.toDouble());
        };
    // Defining DJ a second time keeps the handler set above; the list it fills is checked below.
    DatasetFields::of(ds).define(QStringLiteral("DJ")).displayFormat = QStringLiteral("0.00");
    grid.setDataset(&ds);
    grid.show();
    // Without an active window there is no focus widget to send the keys to.
    QApplication::setActiveWindow(&grid);
    EnterWatch watch(grid, ds);
    const int dj = grid.indexOfField(QStringLiteral("DJ"));
    // The first character goes to the grid and opens the editor, which takes the focus; any
    // further ones go to that editor.
    auto type = [this](int row, int column, const QString& text) {
        grid.setFocus();
        grid.setCurrentIndex(grid.model()->index(row, column));
        QTest::keyClicks(&grid, text.left(1));
        QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
    };

    type(0, dj, QStringLiteral("4"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(watch.seen.toDouble(), 4.0); // 1.50 replaced, and taken before the key
    // The watcher moved the dataset to record 3 during the Enter, and the grid followed.
    EXPECT_EQ(grid.currentIndex().row(), 2);

    type(1, dj, QStringLiteral("7"));
    // The cursor moves while the editor is still open: the 7 must land in record 2, not in record
    // 3.
    ds.setRecNo(3);
    EXPECT_DOUBLE_EQ(ds.valueAt(1, QStringLiteral("DJ")).toDouble(), 7.0);
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    // One entry for each cell shows that closing the editor did not write a second time.
    EXPECT_EQ(written, (QStringList{QStringLiteral("1=4"), QStringLiteral("2=7")}));

    // A footer recomputed while a cell is being typed keeps the editor and the current cell.
    type(2, dj, QStringLiteral("5"));
    grid.beginUpdate();
    grid.column(dj).footer = DBGridColumn::Footer::Sum;
    grid.endUpdate();
    QWidget* editor = QApplication::focusWidget();
    // The focus must still be in an editor inside the viewport, or the Enter below would not
    // finish the typed 5.
    ASSERT_TRUE(editor && grid.viewport()->isAncestorOf(editor) && editor->isVisible());
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(ds.valueAt(2, QStringLiteral("DJ")).toDouble(), 5.0);
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(2, dj));
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST(DatasetFieldsTest, FormatsAndDecimals) {
    EXPECT_EQ(DatasetFields::formatValue(2.5, QStringLiteral("0.000")), QStringLiteral("2.500"));
    // Halves round up here: 2.5 without decimals gives 3.
    EXPECT_EQ(DatasetFields::formatValue(2.5, QStringLiteral("0.")), QStringLiteral("3"));
    // Stored text is read as a date before formatting; nn stands for minutes, since mm is the
    // month.
    EXPECT_EQ(DatasetFields::formatValue(QStringLiteral("2026-01-02 03:04:05"),
                                         QStringLiteral("yyyy-mm-dd hh:nn")),
              QStringLiteral("2026-01-02 03:04"));
    EXPECT_EQ(DatasetFields::formatValue(QVariant(), QStringLiteral("0.00")), QString());
    EXPECT_EQ(DatasetFields::decimalsOf(QStringLiteral("0.0000")), 4);
    EXPECT_EQ(DatasetFields::decimalsOf(QStringLiteral("0.")), 0);
    // Having no format is told apart from a format with no decimals: -1 against 0.
    EXPECT_EQ(DatasetFields::decimalsOf(QString()), -1);
}

} // namespace
