#include "shell/business/Pinyin.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <iconv.h>

namespace {

// The character of a GBK code, through glibc's converter like the program.
QString characterOf(quint16 code) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    char in[2] = {char(code >> 8), char(code & 0xFF)};
    char out[8] = {};
    char* pin = in;
    char* pout = out;
    size_t inLeft = 2, outLeft = sizeof out;
    const size_t r = iconv(cd, &pin, &inLeft, &pout, &outLeft);
    iconv_close(cd);
    return r == size_t(-1) ? QString() : QString::fromUtf8(out, int(sizeof out - outLeft));
}

TEST(Pinyin, NamesBecomeShortCodes) {
    struct Case {
        const char* text;
        const char* code;
    } cases[] = {
        {"北京眼镜店", "BJYJD"},
        {"1.56折射率", "1.56ZSL"},
        {"Essilor 1.60 非球面", "Essilor 1.60 FQM"},
        {"参数", "SS"},
        {"鑫淼", "XM"},         // level-2 characters
        {"亍丌", "CJ"},         // the first cells of the kept D8 row
        {"饣", " "},            // a radical without reading gives a blank
        {"镜片，镜架", "JPJJ"}, // GB2312 punctuation gives nothing
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PinyinInitials(QString::fromUtf8(c.text)), QString::fromUtf8(c.code)) << c.text;
}

TEST(Pinyin, Level1RangeBoundaries) {
    const QString letters = QStringLiteral("ABCDEFGHJKLMNOPQRSTWXYZ");
    const quint16 lastCodes[] = {0xB0C4, 0xB2C0, 0xB4ED, 0xB6E9, 0xB7A1, 0xB8C0, 0xB9FD, 0xBBF6,
                                 0xBFA5, 0xC0AB, 0xC2E7, 0xC4C2, 0xC5B5, 0xC5BD, 0xC6D9, 0xC8BA,
                                 0xC8F5, 0xCBF9, 0xCDD9, 0xCEF3, 0xD1B8, 0xD4D0};
    EXPECT_EQ(PinyinInitialOfCode(0xB0A1), QChar(u'A'));
    EXPECT_EQ(PinyinInitialOfCode(0xD7F9), QChar(u'Z'));
    for (int i = 0; i < 22; ++i) {
        // Each range's last code gives its letter, the next code the next letter; the same
        // through the characters themselves.
        const quint16 last = lastCodes[i];
        const quint16 next = (last & 0xFF) == 0xFE ? quint16((last & 0xFF00) + 0x1A1) : last + 1;
        EXPECT_EQ(PinyinInitialOfCode(last), letters.at(i)) << std::hex << last;
        EXPECT_EQ(PinyinInitialOfCode(next), letters.at(i + 1)) << std::hex << next;
        EXPECT_EQ(PinyinInitial(characterOf(last)), letters.at(i)) << std::hex << last;
        EXPECT_EQ(PinyinInitial(characterOf(next)), letters.at(i + 1)) << std::hex << next;
    }
    // 参 is filed under S although its code lies in the C range.
    EXPECT_EQ(PinyinInitialOfCode(0xB2CE), QChar(u'S'));
    EXPECT_EQ(PinyinInitialOfCode(0xB2CD), QChar(u'C'));
    EXPECT_EQ(PinyinInitial(QStringLiteral("参")), QChar(u'S'));
}

TEST(Pinyin, LevelTwoTableAndRowsOfOneLetter) {
    EXPECT_EQ(PinyinInitialOfCode(0xE2BB), QChar(u' '));
    EXPECT_EQ(PinyinInitialOfCode(0xECEA), QChar(u' '));
    EXPECT_EQ(PinyinInitialOfCode(0xF2AE), QChar(u' '));
    EXPECT_EQ(PinyinInitialOfCode(0xF7FE), QChar(u'Z'));
    EXPECT_EQ(PinyinInitialOfCode(0xD9A1), QChar(u'T'));
    // Every cell of the level-2 table is a letter (or one of the three blanks), never I, U or V.
    int blanks = 0;
    for (int lead = 0xD8; lead <= 0xF7; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const QChar c = PinyinInitialOfCode(quint16(lead << 8 | trail));
            if (c == QChar(u' ')) {
                ++blanks;
                continue;
            }
            ASSERT_TRUE(c >= QChar(u'A') && c <= QChar(u'Z')) << std::hex << lead << trail;
            EXPECT_FALSE(c == QChar(u'I') || c == QChar(u'U') || c == QChar(u'V'));
        }
    EXPECT_EQ(blanks, 3);
    // A lead byte 0xF8 or a trail outside A1..FE under level 2 lies outside the table.
    EXPECT_TRUE(PinyinInitialOfCode(0xF8A1).isNull());
    EXPECT_TRUE(PinyinInitialOfCode(0xD840).isNull());

    // GBK characters under a level-1 lead byte take the row's letter when it has only one.
    QStringList singleRows;
    for (int lead = 0xB0; lead <= 0xD7; ++lead)
        if (!PinyinInitialOfCode(quint16(lead << 8 | 0x40)).isNull())
            singleRows << QString::number(lead, 16).toUpper();
    EXPECT_EQ(singleRows.join(QLatin1Char(',')),
              QStringLiteral("B1,B3,B5,BA,BC,BD,BE,C1,C3,C7,C9,CA,CC,CF,D0,D2,D3,D5,D6,D7"));
}

class PinyinTable : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
    }
    std::unique_ptr<TestAccountSet> set;
};

TEST_P(PinyinTable, UsersTableCoversCharactersOutsideTheBuiltInTables) {
    Connection& db = set->db();
    // Without rows: GBK-only, symbol and non-GBK characters give nothing, but a GBK character
    // under a single-letter level-1 row still gets that letter.
    EXPECT_EQ(PinyinInitials(QStringLiteral("國麼【😀盄癅")), QStringLiteral("B"));
    for (const auto& [hz, szm] : {std::pair{"國", "G"},
                                  {"麼", "m"},
                                  {"【", "K"},
                                  {"😀", "X"},
                                  {"盄", "D"},
                                  {"癅", "L"},
                                  {"北", "Q"}})
        db.exec(QStringLiteral("insert into GG_HZ(HZ,SZM) values(?,?)"),
                {QString::fromUtf8(hz), QString::fromUtf8(szm)});
    // Built-in tables win over GG_HZ for GB2312 characters (北 stays B).
    EXPECT_EQ(PinyinInitials(QStringLiteral("國麼【😀盄癅北")), QStringLiteral("GmKXDLB"));
    db.exec(QStringLiteral("insert into GG_HZ(HZ,SZM) values(?,?)"),
            {QStringLiteral("丟"), QString()});
    EXPECT_EQ(PinyinInitials(QStringLiteral("丟x")), QStringLiteral("x"));
}

TEST_P(PinyinTable, RegenerateAsksAndSavesTheRowsItHolds) {
    Connection& db = set->db();
    db.exec(QStringLiteral("create table JP_T(BM varchar(10) primary key, MC varchar(40), "
                           "SX03 varchar(20), JP varchar(40))"));
    const char* names[] = {"北京眼镜店", "上海分店", "广州 3 店", "深圳店", "杭州店"};
    for (int i = 0; i < 5; ++i)
        db.exec(QStringLiteral("insert into JP_T(BM,MC,SX03,JP) values(?,?,?,?)"),
                {QStringLiteral("0%1").arg(i + 1), QString::fromUtf8(names[i]),
                 QStringLiteral("镜片"), QStringLiteral("old")});

    ScriptedPrompt p;
    Dataset q(&db);
    q.open(QStringLiteral("select * from JP_T order by BM"));
    p.answer(ID::NO);
    EXPECT_FALSE(RegenerateShortCodes(QStringLiteral("MC"), QStringLiteral("JP"), q));
    EXPECT_EQ(p.last().text, QStringLiteral("您确信要重新生成简拼吗？"));
    EXPECT_EQ(p.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(p.last().flags & 0xF00, MB::DEFBUTTON2);
    EXPECT_FALSE(q.hasPendingChanges());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from JP_T where JP='old'")).toInt(), 5);

    // A page holding rows 3 and 4 only changes those.
    Dataset page(&db);
    page.open(db.dialect().limit(QStringLiteral("select * from JP_T order by BM"), 2, 2));
    p.answer(ID::YES);
    EXPECT_TRUE(RegenerateShortCodes(QStringLiteral("MC"), QStringLiteral("JP"), page));
    EXPECT_EQ(p.last().text, QStringLiteral("生成简拼成功！"));
    EXPECT_EQ(p.last().caption, QStringLiteral("提示："));
    EXPECT_FALSE(page.hasPendingChanges());
    Dataset check(&db);
    check.open(QStringLiteral("select BM,JP from JP_T order by BM"));
    QStringList codes;
    for (check.first(); !check.eof(); check.next())
        codes << check.asString(QStringLiteral("JP"));
    EXPECT_EQ(codes,
              (QStringList{QStringLiteral("old"), QStringLiteral("old"), QStringLiteral("GZ 3 D"),
                           QStringLiteral("SZD"), QStringLiteral("old")}));

    // q was read before the page changed rows 03 and 04: read it again first.
    q.requery();
    p.answer(ID::YES);
    EXPECT_TRUE(RegenerateShortCodesFromTwo(QStringLiteral("MC"), QStringLiteral("SX03"),
                                            QStringLiteral("JP"), q));
    EXPECT_EQ(db.scalar(QStringLiteral("select JP from JP_T where BM='01'")).toString(),
              QStringLiteral("BJYJDJP"));
}

TEST_P(PinyinTable, FailedSaveRollsBackAndKeepsTheNewCodesPending) {
    Connection& db = set->db();
    db.exec(QStringLiteral(
        "create table JP_T(BM varchar(10) primary key, MC varchar(40), JP varchar(3))"));
    db.exec(QStringLiteral("insert into JP_T values('01','镜','old')"));
    db.exec(QStringLiteral("insert into JP_T values('02','北京眼镜店','old')"));
    ScriptedPrompt p;
    Dataset q(&db);
    q.open(QStringLiteral("select * from JP_T order by BM"));
    // Another workstation changes row 01 meanwhile: the batch update must fail as a whole.
    db.exec(QStringLiteral("update JP_T set MC='改' where BM='01'"));
    p.answer(ID::YES);
    EXPECT_FALSE(RegenerateShortCodes(QStringLiteral("MC"), QStringLiteral("JP"), q));
    EXPECT_TRUE(p.last().text.startsWith(QStringLiteral("生成简拼失败！原因：")));
    EXPECT_EQ(p.last().icon, PromptIcon::Warning);
    EXPECT_TRUE(q.hasPendingChanges());
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from JP_T where JP='old'")).toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, PinyinTable, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
