/*
 * Runs the receipt printing of TFormDM against a small sales bill, on SQLite and on Postgres, and
 * compares the text or raw bytes that come out. SetUp fixes the formatting globals and builds one
 * header row and three detail rows. fill() expands a template at the current detail row, while
 * PrintReceipt() takes the same two datasets plus a layout and writes to the port named there,
 * here an ordinary file that printed() reads back. Placeholders read the row the cursor stands on,
 * so tests move detail before calling fill() and check where PrintReceipt() leaves it.
 */
#include "platform/core/IniFile.h"
#include "platform/core/ProgramFolder.h"
#include "platform/devices/RawPrinter.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class ReceiptTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
        // The decimals and separators are globals that outlive a test, and the placeholder test
        // switches the separators to braces, so they are set anew here.
        QtyDecimals = 0;
        PriceDecimals = 2;
        PlaceholderOpen = QStringLiteral("[");
        PlaceholderClose = QStringLiteral("]");
        header = std::make_unique<Dataset>(&set->db());
        // The condition matches no row, so the open brings in the columns alone and the appended
        // row is the whole header. YHE and SK are left unset for the case that expects blanks.
        header->open("select * from XSD_ZB where 1=0");
        header->append();
        header->setValue("ID", "X001");
        header->setValue("DWBM", "H1");
        header->setValue("BMBM", "01");
        header->setValue("ZHJ", 1234.5);
        header->setValue("WJS", 20);
        header->setValue("ZZK", 3);
        header->setValue("TJE", 0.5);
        header->post();
        detail = std::make_unique<Dataset>(&set->db());
        detail->open("select * from XSD_MX where 1=0");
        // The rows cover the edge cases: a price that needs seven characters, a quantity of zero
        // and a Latin name.
        line("P1", "镜片", 1, 1234.5);
        line("P2", "镜框", 0, 88);
        line("P3", "Lens", 2, 5.25);
        // Appending leaves the cursor on the last row; the tests count on starting at P1.
        detail->first();
    }
    void TearDown() override {
        // The datasets were opened on the connection that set owns, so they have to go before it.
        detail.reset();
        header.reset();
        set.reset();
    }
    void line(const char* code, const char* name, double qty, double price) {
        detail->append();
        detail->setValue("SPBM", code);
        detail->setValue("SPMC", QString::fromUtf8(name));
        detail->setValue("SL", qty);
        detail->setValue("DJ", price);
        detail->post();
    }
    // The text comes back through the last argument. An exception for an unreadable width passes
    // through to the test.
    QString fill(const QString& tpl) {
        QString out;
        TFormDM::FillReceiptTemplate(*header, *detail, tpl, out);
        return out;
    }
    // A layout file in a temporary folder whose port is a file of that folder.
    std::unique_ptr<IniFile> layout(const QString& port = {}) {
        // The counter goes up before use, so a test that needs several layouts gets test1.rvx,
        // test2.rvx and so on, not one shared file.
        auto ini = std::make_unique<IniFile>(dir.filePath(QString("test%1.rvx").arg(++layouts)));
        ini->writeString("Public", "XPPort", port.isEmpty() ? outPath() : port);
        return ini;
    }
    QString outPath() const { return dir.filePath("printer.out"); }
    // An output file that cannot be opened reads as empty, so a print that never created it shows
    // up in the comparison.
    QByteArray printed() const {
        QFile f(outPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Writes an area as a line count and keys numbered from 0: the two data lines "[spbm]" and
    // "[sl,3]" with prefix D become Count=2, D0 and D1.
    static void area(IniFile& ini, const QString& section, const QString& prefix,
                     const QStringList& lines) {
        ini.writeInteger(section, "Count", int(lines.size()));
        for (int i = 0; i < lines.size(); ++i)
            ini.writeString(section, prefix + QString::number(i), lines[i]);
    }

    QTemporaryDir dir;
    int layouts = 0;
    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
    std::unique_ptr<Dataset> header;
    std::unique_ptr<Dataset> detail;
};

// Widths count printer columns, and a Chinese character takes two: 镜片 fills 4 of 10 and gets 6
// blanks. Text is padded on the right, numbers on the left. Blanks around the name and the width
// are dropped.
TEST_P(ReceiptTest, PlaceholdersAreFilledPaddedAndCut) {
    struct Case {
        const char* tpl;
        const char* expected;
    } cases[] = {
        {"[spmc,10]|", "镜片      |"},
        {"[dj,6]", "234.50"}, // a long number loses its leading digits
        {"[dj,10]", "   1234.50"},
        {"[sl]", "1"},
        {"[ id , 6 ]:", "X001  :"},
        {"[abc,5]|", "abc|"},   // an unknown name stands for itself, unpadded
        {"价[spmc", "价[spmc"}, // no closing separator: the rest stays
        {"[zk_add_tj]", "3.50"},
        {"[zhj][wjs,6]", "1234.50 20.00"},
        {"[yhe]|[sk,4]|", "|    |"}, // zero amounts print as blanks
        {"[czybm]", "000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fill(QString::fromUtf8(c.tpl)), QString::fromUtf8(c.expected)) << c.tpl;

    detail->next(); // the zero quantity prints as blanks of its width
    EXPECT_EQ(fill("[sl,4]|"), "    |");

    // The separators are read at the time of the call, so from here on "[spbm]" is plain text.
    PlaceholderOpen = QStringLiteral("{");
    PlaceholderClose = QStringLiteral("}");
    EXPECT_EQ(fill("{spbm}-{spmc,6}-{spbm}[spbm]"), "P2-镜框  -P2[spbm]");
    // A value holding a separator is not read as a placeholder again.
    detail->setValue("SPMC", "{spbm}");
    detail->post();
    EXPECT_EQ(fill("{spmc}"), "{spbm}");

    // DJ is a known name, so the exception can only come from the width "x".
    EXPECT_THROW(fill("{dj,x}"), std::runtime_error);
}

// The look-ups start from keys in the bill. DWBM leads to the partner and from there to the card,
// class and level names; BMBM with the line's SPBM leads to stock and shelf.
TEST_P(ReceiptTest, LookUpsReadThePartnerStockAndShelf) {
    auto& db = set->db();
    db.exec("insert into BM_HYJB(BM,MC) values('02','金卡')");
    db.exec("insert into BM_DWLB(BM,MC,FL,CC,LX,QY_FLAG) values('31','零售会员','*',0,3,'T')");
    db.exec("insert into BM_WLDW(BM,MC,DWLX,LB,HYJB,LJJF,SYJF,WLYE) "
            "values('H1','王五',3,'31','02',150,120,80.5)");
    db.exec("insert into HY_CARD(CARD,KHBM) values('C0001','H1')");
    db.exec("insert into KC_KCDTB(BMBM,SPBM,KCSL) values('01','P1',7)");
    db.exec("insert into SP_HWBH(BMBM,SPBM,HWBH) values('01','P1','A-01')");
    db.exec("insert into BM_SP(BM,MC,HWBH) values('P2','镜框','B-09')");

    EXPECT_EQ(fill("[ljjf]/[syjf]"), "150/120");
    // The prior balance is the present one less the WJS of this bill: 80.5 - 20 = 60.5.
    EXPECT_EQ(fill("[qz_all]|[qz_prior]"), "80.5|60.5");
    EXPECT_EQ(fill("[hykh]|[dwlb]|[hyjb]"), "C0001|零售会员|金卡");
    EXPECT_EQ(fill("[kcsl]|[hwbh]"), "7|A-01");
    detail->next(); // no shelf row for the department: the product's own shelf code
    EXPECT_EQ(fill("[kcsl]|[hwbh]"), "|B-09");

    // The quotes are part of the code and must be compared as data. Read as SQL, the condition
    // would hold for H1 too and its balance would print in place of nothing.
    header->setValue("DWBM", "nobody' or '1'='1");
    header->post();
    EXPECT_EQ(fill("[hykh]|[qz_all]|"), "||");
}

TEST_P(ReceiptTest, PrintsTheWholeBillAsGbkBytes) {
    auto ini = layout();
    // One line end follows the opening bytes even without blank lines, so 2 gives three line ends
    // here and 0 further down gives one.
    ini->writeInteger("Public", "KH_BT", 2);
    ini->writeString("Public", "KH_BW", "x"); // unreadable: one blank line
    ini->writeBool("Public", "QZ_Auto", true);
    area(*ini, "Title", "T", {"中文 [id]"});
    area(*ini, "Data", "D", {"[spbm]", "[sl,3]"});
    area(*ini, "Footer", "F", {"合计[zhj]"});
    // The cursor starts on P3, yet P1 is expected first: the print has to rewind by itself before
    // it walks the lines, and again when it is done.
    detail->last();

    TFormDM::PrintReceipt(*header, *detail, *ini);

    const QByteArray expected = QByteArray("\x1C\x26") + "\r\n\r\n\r\n" +
                                QByteArray("\xD6\xD0\xCE\xC4 X001\r\n") + "P1\r\n  1\r\n" +
                                "P2\r\n   \r\n" + "P3\r\n  2\r\n" +
                                QByteArray("\xBA\xCF\xBC\xC6"
                                           "1234.50\r\n") +
                                "\r\n" + QByteArray("\x1B\x69") + QByteArray("\x1C\x2E");
    // Hex text keeps the control bytes readable when the comparison fails.
    EXPECT_EQ(printed().toHex(' '), expected.toHex(' '));
    EXPECT_EQ(detail->recNo(), 1);
    EXPECT_EQ(prompt.count(), 0);

    // Without the cut and with default blank lines.
    ini->writeBool("Public", "QZ_Auto", false);
    ini->eraseSection("Data");
    ini->writeString("Public", "KH_BT", "0");
    TFormDM::PrintReceipt(*header, *detail, *ini);
    // The first print had three line ends after the opening bytes, so this prefix also shows that
    // the second print replaced the file and did not extend it.
    EXPECT_TRUE(printed().startsWith(QByteArray("\x1C\x26\r\n\xD6\xD0")));
    EXPECT_TRUE(printed().endsWith(QByteArray("1234.50\r\n\r\n\x1C\x2E")));
}

TEST_P(ReceiptTest, FailuresAreReportedOrReachTheCaller) {
    const QString port = dir.filePath("no/such/port");
    auto ini = layout(port);
    area(*ini, "Title", "T", {"[id]"});
    TFormDM::PrintReceipt(*header, *detail, *ini);
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().caption, "提示");
    EXPECT_EQ(prompt.last().text, "打印失败！原因：未能打开" + port + "端口！");

    // The print system's printer without a print system.
    const QString spooler = RawPrinter::spoolerProgram();
    // The spooler program is a static setting that would carry over into later tests, so the old
    // value is saved above and put back right after the print.
    RawPrinter::setSpoolerProgram(dir.filePath("absent-lp"));
    // This port name selects the print system instead of a file. The temporary layout lives until
    // the call returns.
    TFormDM::PrintReceipt(*header, *detail, *layout("驱动"));
    RawPrinter::setSpoolerProgram(spooler);
    EXPECT_EQ(prompt.last().text, "打印失败！原因：没有正确安装打印机驱动程序！");

    // A width that is not a number stops the print; the output is closed, Detail rewound.
    auto bad = layout();
    area(*bad, "Data", "D", {"[spbm,abc]"});
    detail->last();
    EXPECT_THROW(TFormDM::PrintReceipt(*header, *detail, *bad), std::runtime_error);
    EXPECT_EQ(detail->recNo(), 1);
    // Only the opening bytes and their line end were out when the bad template was reached;
    // nothing of the data area got through.
    EXPECT_EQ(printed(), QByteArray("\x1C\x26\r\n"));
}

TEST_P(ReceiptTest, TheShippedSalesLayoutPrints) {
    IniFile shipped(ProgramFolder::resourcesPath() + "/receipts/SalesReceipt.rvx");
    ASSERT_EQ(shipped.readString("Public", "XPPort"), "LPT1");
    ASSERT_GT(shipped.readInteger("Data", "Count"), 0);
    // The port is redirected in a copy, so the shipped layout keeps its LPT1.
    QFile::copy(shipped.fileName(), dir.filePath("copy.rvx"));
    IniFile copy(dir.filePath("copy.rvx"));
    copy.writeString("Public", "XPPort", outPath());
    TFormDM::PrintReceipt(*header, *detail, copy);
    const QByteArray out = printed();
    EXPECT_TRUE(out.contains("X001"));
    EXPECT_TRUE(out.contains(QByteArray("\xBE\xB5\xC6\xAC"))); // 镜片
    EXPECT_TRUE(out.endsWith(QByteArray("\x1B\x69\x1C\x2E")));
    // Every data line is the printer's 32 columns.
    EXPECT_TRUE(out.contains(QByteArray("P1        ") + "     1 1234.50        \r\n"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ReceiptTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
