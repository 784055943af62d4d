/*
 * Checks how typed text, field formats, column layouts and hot keys are turned into stored values,
 * on an account set created for each engine. The decimal classes in GG_TB_XS pass through
 * ApplyFieldFormats into a field's size and format, and the decimal checks then count digits
 * against that size, so the formats have to be applied before any text is checked. A refused text
 * shows a message, which the scripted prompt records, and leaves the field as it was. The layout
 * and hot-key tests edit rows in a dataset, save them and read them back through the methods that
 * the windows use.
 */
#include "platform/db/DatasetFields.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/GridLayoutRows.h"
#include "shell/datamodule/HotKeyRows.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberTextTest, PlainChecks) {
    // The third argument decides about zero alone: false gives an empty text, true gives 0.00.
    // Other values are written with the requested decimals either way.
    EXPECT_EQ(TFormDM::FormatNumber(10, 2, false, 0), QString());
    EXPECT_EQ(TFormDM::FormatNumber(10, 2, true, 0), QStringLiteral("0.00"));
    EXPECT_EQ(TFormDM::FormatNumber(10, 3, false, -1.5), QStringLiteral("-1.500"));
    // The plus sign is required here, so a bare 3 fails. Thirteen digits after the sign are too
    // many even though the text is a well-formed number.
    EXPECT_TRUE(TFormDM::IsPlusNumber(QStringLiteral("+3")));
    EXPECT_FALSE(TFormDM::IsPlusNumber(QStringLiteral("3")));
    EXPECT_FALSE(TFormDM::IsPlusNumber(QStringLiteral("+1234567890123")));
    // Asks for a decimal point, not just a number: 3 fails and 3.0 passes. The long 1234567890.12
    // is refused as well.
    EXPECT_FALSE(TFormDM::IsDecimalText(QStringLiteral("3")));
    EXPECT_TRUE(TFormDM::IsDecimalText(QStringLiteral("3.0")));
    EXPECT_FALSE(TFormDM::IsDecimalText(QStringLiteral("1234567890.12")));
    EXPECT_TRUE(TFormDM::IsNumber(QStringLiteral("-2.5")));
    EXPECT_FALSE(TFormDM::IsNumber(QString()));
    EXPECT_FALSE(TFormDM::IsNumber(QStringLiteral("1,5")));
    // Qt's own conversion knows nan and inf as words, and 1e999 exceeds the range of a double, so
    // these need to be turned away explicitly.
    for (const char* text : {"nan", "inf", "-inf", "1e999"}) {
        EXPECT_FALSE(TFormDM::IsNumber(QLatin1String(text))) << text;
        EXPECT_FALSE(TFormDM::IsDecimalText(QLatin1String(text))) << text;
    }
    EXPECT_FALSE(TFormDM::IsPlusNumber(QStringLiteral("+inf")));
    // The text counts as a whole: 12a gives 0, not the 12 at its start.
    EXPECT_EQ(TFormDM::StrToIntOrZero(QStringLiteral("12a")), 0);
    EXPECT_EQ(TFormDM::StrToIntOrZero(QStringLiteral("-12")), -12);
    EXPECT_EQ(TFormDM::StrToIntOrZero(QString()), 0);
}

// Provides an account set and a line dataset whose numeric fields fall into classes with different
// decimals, so the limits can be told apart.
class FieldServicesTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        // Has to come first: the dataset needs its connection, and the tests use the global FormDM
        // without creating it here.
        set = std::make_unique<TestAccountSet>(GetParam());
        lines.setConnection(&set->db());
        // Three decimals for the class of DJ and six for the new class of QG, while JE stays at
        // two. With twelve digits in total that leaves 9, 6 and 10 before the point.
        set->db().exec(QStringLiteral("update GG_TB_XS set XSW=3 where FW like '%,DJ,%'"));
        set->db().exec(
            QStringLiteral("insert into GG_TB_XS(XH,XM,XSW,FW) values(9,'光度',6,',QG,')"));
        // The query is not opened here. The fields are defined by hand, so their kinds are the
        // same on both engines.
        lines.setSql(QStringLiteral("select ID,XH,SPBM,DJ,JE,SL,QG,SX01 from XSD_MX where 1=0"));
        DatasetFields& f = DatasetFields::of(lines);
        for (const char* name : {"DJ", "JE", "SL", "QG"})
            f.define(QString::fromLatin1(name), FieldKind::BCD);
        f.define(QStringLiteral("SX01"), FieldKind::String);
    }

    // The lines query opened on a fresh row, as a bill's line grid would.
    void openWithRow() {
        // QG is a constant in this query, so opening it does not require such a column in XSD_MX.
        lines.setSql(QStringLiteral("select ID,XH,SPBM,DJ,JE,SL,0.0 as QG,SX01 from XSD_MX"));
        lines.open();
        lines.addField(QStringLiteral("dummy"));
        // The setters under test write into the current row, so there has to be one; DJ starts at
        // 1 and the other columns are not set here.
        lines.append();
        lines.setValue(QStringLiteral("DJ"), 1.0);
    }

    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
    // Declared after the account set and therefore destroyed before it, while the connection it
    // points to still exists.
    Dataset lines;
};

TEST_P(FieldServicesTest, FormatsFromTheDecimalClasses) {
    // Must be set before the formats are applied, because the label is taken over into the SX01
    // field at that moment.
    AttrLabel1 = QStringLiteral("球镜");
    TFormDM::ApplyFieldFormats(lines);
    DatasetFields& f = DatasetFields::of(lines);
    // The class's XSW of 3 shows up three times: as the zeros in both formats and as the field's
    // size.
    EXPECT_EQ(f.field(QStringLiteral("DJ"))->displayFormat, QStringLiteral("0.000"));
    EXPECT_EQ(f.field(QStringLiteral("DJ"))->editFormat, QStringLiteral("0.000"));
    EXPECT_EQ(f.field(QStringLiteral("DJ"))->size, 3);
    EXPECT_EQ(f.field(QStringLiteral("JE"))->displayFormat, QStringLiteral("0.00"));
    EXPECT_EQ(f.field(QStringLiteral("SX01"))->displayLabel, QStringLiteral("球镜"));
    // A text field receives its label but no number format.
    EXPECT_TRUE(f.field(QStringLiteral("SX01"))->displayFormat.isEmpty());
    // A field in no class keeps two decimals.
    f.define(QStringLiteral("WJS_X"), FieldKind::Float);
    // Formats are given to the fields that exist at the time of the call, so the field defined
    // just now needs a second one.
    TFormDM::ApplyFieldFormats(lines);
    EXPECT_EQ(f.field(QStringLiteral("WJS_X"))->displayFormat, QStringLiteral("0.00"));
}

TEST_P(FieldServicesTest, DecimalTextRespectsTheDigitLimits) {
    // Gives the fields the sizes that the check counts against. They are set before the query is
    // opened and still apply afterwards.
    TFormDM::ApplyFieldFormats(lines);
    openWithRow();
    const QString intPart = QStringLiteral("对于[%1]的值[%2],其整数部分超出允许范围！");
    const QString decPart = QStringLiteral("对于[%1]的值[%2],其小数部分超出允许范围！");
    const QString notNumber = QStringLiteral("[%1]的值[%2]不是合法的数字！");
    // The limits follow from twelve digits less the decimals. JE has two, so 0.125 has one too
    // many, and 2^53 with its 16 digits exceeds 10. Written out, 1e20 has 21 digits against the 9
    // of DJ, 1e-5 is 0.00001 with five decimals against 3, and 1.5e2 is simply 150.
    const struct {
        const char* field;
        const char* text;
        QString message; // empty: accepted
    } cases[] = {
        {"DJ", "1.234", {}},
        {"DJ", "1.2345", decPart},
        {"DJ", "123456789", {}}, // 12 - 3 = 9 integer digits
        {"DJ", "1234567890", intPart},
        {"DJ", "1234567890.1234", decPart}, // the decimal message wins
        {"DJ", "abc", notNumber},
        {"QG", "654321.5", {}},
        {"QG", "-654321.5", intPart}, // the sign counts
        {"JE", "0.125", decPart},
        // Not-a-number and infinite texts are no numbers; an exponent is counted written out.
        {"DJ", "nan", notNumber},
        {"DJ", "inf", notNumber},
        {"DJ", "-inf", notNumber},
        {"DJ", "1e400", notNumber},
        {"DJ", "1e20", intPart},
        {"DJ", "1e-5", decPart},
        {"DJ", "1.5e2", {}},
        {"JE", "9007199254740992", intPart}, // 2^53
    };
    for (const auto& c : cases) {
        prompt.clear();
        const QString field = QString::fromLatin1(c.field);
        const QString text = QString::fromLatin1(c.text);
        // True means refused, so it has to agree with the presence of an expected message.
        const bool refused = TFormDM::CheckDecimalText(lines, field, text, QStringLiteral("单价"));
        EXPECT_EQ(refused, !c.message.isEmpty()) << c.field << " " << c.text;
        if (!c.message.isEmpty()) {
            ASSERT_EQ(prompt.count(), 1) << c.text;
            // The message quotes the text as typed, not a converted number: 1e20 appears as 1e20.
            EXPECT_EQ(prompt.last().text, c.message.arg(QStringLiteral("单价"), text));
            // A refusal as every input check gives it: the caption with its colon, a warning.
            EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
            EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
        } else {
            EXPECT_EQ(prompt.count(), 0) << c.text;
        }
    }

    prompt.clear();
    // Checks the text in the same way and stores it only if it passes. The empty last argument
    // means that no caption is given.
    TFormDM::SetDecimalFieldText(lines, QStringLiteral("DJ"), QStringLiteral("2.5"), QString());
    EXPECT_DOUBLE_EQ(lines.asFloat(QStringLiteral("DJ")), 2.5);
    TFormDM::SetDecimalFieldText(lines, QStringLiteral("DJ"), QStringLiteral("2.5555"), QString());
    EXPECT_DOUBLE_EQ(lines.asFloat(QStringLiteral("DJ")), 2.5); // refused: unchanged
    // Without a caption the message names the field's label.
    DatasetFields::of(lines).field(QStringLiteral("DJ"))->displayLabel = QStringLiteral("折后价");
    // This message was shown before the label changed, so it still says DJ. The next refusal picks
    // up the new label.
    EXPECT_EQ(prompt.last().text, decPart.arg(QStringLiteral("DJ"), QStringLiteral("2.5555")));
    TFormDM::SetDecimalFieldText(lines, QStringLiteral("DJ"), QStringLiteral("x"), QString());
    EXPECT_EQ(prompt.last().text, notNumber.arg(QStringLiteral("折后价"), QStringLiteral("x")));
    // An emptied input clears the field to NULL instead of storing zero, and is not an error.
    TFormDM::SetDecimalFieldText(lines, QStringLiteral("DJ"), QString(), QString());
    EXPECT_TRUE(lines.isNull(QStringLiteral("DJ")));

    // Starts at -1 so that the zero written for an empty text can be recognised. This method hands
    // the number back and, like the check, returns true on refusal.
    double value = -1;
    EXPECT_FALSE(TFormDM::ParseDecimalField(lines, QStringLiteral("DJ"), QString(), {}, value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(TFormDM::ParseDecimalField(lines, QStringLiteral("DJ"), QStringLiteral("7.125"),
                                            {}, value));
    EXPECT_DOUBLE_EQ(value, 7.125);
    EXPECT_TRUE(TFormDM::ParseDecimalField(lines, QStringLiteral("DJ"), QStringLiteral("7.1255"),
                                           {}, value));

    // Empties the record, so the list compared below holds the integer messages alone.
    prompt.clear();
    TFormDM::SetIntegerFieldText(lines, QStringLiteral("XH"), QStringLiteral("12"),
                                 QStringLiteral("序号"));
    EXPECT_EQ(lines.asInteger(QStringLiteral("XH")), 12);
    // Two kinds of refusal: 1.5 is not an integer at all, while the eleven digits of the next text
    // are an integer that is too large.
    TFormDM::SetIntegerFieldText(lines, QStringLiteral("XH"), QStringLiteral("1.5"),
                                 QStringLiteral("序号"));
    TFormDM::SetIntegerFieldText(lines, QStringLiteral("XH"), QStringLiteral("12345678901"),
                                 QStringLiteral("序号"));
    // Integer fields hold 32 bits, whatever the text's length.
    TFormDM::SetIntegerFieldText(lines, QStringLiteral("XH"), QStringLiteral("4294967296"),
                                 QStringLiteral("序号"));
    // One more than the largest signed 32-bit value. Cut down to 32 bits it would turn negative,
    // and the 4294967296 before it, being 2^32, would turn into 0.
    TFormDM::SetIntegerFieldText(lines, QStringLiteral("XH"), QStringLiteral("2147483648"),
                                 QStringLiteral("序号"));
    EXPECT_EQ(prompt.texts(),
              (QStringList{QStringLiteral("[序号]的值[1.5]不是合法的整数！"),
                           QStringLiteral("[序号]的值[12345678901]超出允许范围！"),
                           QStringLiteral("[序号]的值[4294967296]超出允许范围！"),
                           QStringLiteral("[序号]的值[2147483648]超出允许范围！")}));
    // Four refusals later the field still holds the value accepted first.
    EXPECT_EQ(lines.asInteger(QStringLiteral("XH")), 12);
    TFormDM::SetIntegerFieldText(lines, QStringLiteral("XH"), QStringLiteral("2147483647"),
                                 QStringLiteral("序号"));
    // The upper limit itself is accepted, and is read as 64 bits so that the reading cannot hide a
    // wrong value.
    EXPECT_EQ(lines.asLongLong(QStringLiteral("XH")), 2147483647);
}

TEST_P(FieldServicesTest, SignedOpticalValues) {
    openWithRow();
    // Values are stored as text with a sign and two decimals. A minus typed before zero is kept,
    // which a plain comparison with zero would lose, and blanks around the text are dropped.
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"1.5", "+1.50"}, {"-0.25", "-0.25"}, {"-0", "-0.00"}, {" +2 ", "+2.00"}};
    for (const auto& c : cases) {
        // SPBM serves simply as a text column here. NormaliseSignedField reads the typed text from
        // the field itself, so it has to be stored first.
        lines.setValue(QStringLiteral("SPBM"), QString::fromLatin1(c.typed));
        EXPECT_FALSE(
            TFormDM::NormaliseSignedField(lines, QStringLiteral("SPBM"), QStringLiteral("球镜")));
        EXPECT_EQ(lines.asString(QStringLiteral("SPBM")), QString::fromLatin1(c.stored)) << c.typed;
    }
    // Stricter than the decimal check: an exponent, which CheckDecimalText accepts, is refused
    // here.
    for (const char* refused : {" x1 ", "--1", "1e2"}) {
        lines.setValue(QStringLiteral("SPBM"), QString::fromLatin1(refused));
        EXPECT_TRUE(
            TFormDM::NormaliseSignedField(lines, QStringLiteral("SPBM"), QStringLiteral("球镜")));
        // The message quotes the text without its surrounding blanks, so ' x1 ' is reported as x1.
        EXPECT_EQ(prompt.last().text, QStringLiteral("[球镜]的值[%1]不是合法的数字！")
                                          .arg(QString::fromLatin1(refused).trimmed()));
    }
    // An empty field is no error and passes without a message.
    lines.setValue(QStringLiteral("SPBM"), QString());
    EXPECT_FALSE(
        TFormDM::NormaliseSignedField(lines, QStringLiteral("SPBM"), QStringLiteral("球镜")));

    // Mind the opposite meaning: this method takes the text as an argument and returns true when
    // it has stored it, whereas NormaliseSignedField returns true when it refuses.
    EXPECT_TRUE(
        TFormDM::NormaliseSignedValue(lines, QStringLiteral("SPBM"), QStringLiteral("0.75")));
    EXPECT_EQ(lines.asString(QStringLiteral("SPBM")), QStringLiteral("+0.75"));
    // A refused text leaves the earlier +0.75 in place.
    EXPECT_FALSE(
        TFormDM::NormaliseSignedValue(lines, QStringLiteral("SPBM"), QStringLiteral("ab")));
    EXPECT_EQ(lines.asString(QStringLiteral("SPBM")), QStringLiteral("+0.75"));
    // Empty text counts as accepted and clears the field to NULL.
    EXPECT_TRUE(TFormDM::NormaliseSignedValue(lines, QStringLiteral("SPBM"), QString()));
    EXPECT_TRUE(lines.isNull(QStringLiteral("SPBM")));
}

TEST_P(FieldServicesTest, HooksPriceFieldsAndRunTimeFields) {
    int calls = 0;
    // The tag must be in place before the hook runs, as it is what excludes the field.
    DatasetFields::of(lines).field(QStringLiteral("SL"))->tag = 2; // keeps its own handler
    TFormDM::HookBCDSetText(lines, [&calls](Dataset&, const QString&, const QString&) { ++calls; });
    DatasetFields& f = DatasetFields::of(lines);
    // The handler goes to number fields: DJ gets it, SL is kept out by its tag, and SX01 is text.
    EXPECT_TRUE(bool(f.field(QStringLiteral("DJ"))->onSetText));
    EXPECT_FALSE(bool(f.field(QStringLiteral("SL"))->onSetText));
    EXPECT_FALSE(bool(f.field(QStringLiteral("SX01"))->onSetText));

    // The field type is passed as a number: 11 makes a date field with a date format, 8 makes a
    // number field of precision 16 with 4 decimals, and 5 makes no field, so looking up NOPE gives
    // null.
    TFormDM::AddField(lines, QStringLiteral("RQ"), QStringLiteral("日期"), 11, 10, 0, true);
    TFormDM::AddField(lines, QStringLiteral("JE2"), QString(), 8, 0, 12, false);
    TFormDM::AddField(lines, QStringLiteral("NOPE"), QString(), 5, 0, 0, true);
    EXPECT_EQ(f.field(QStringLiteral("RQ"))->kind, FieldKind::DateTime);
    EXPECT_EQ(f.field(QStringLiteral("RQ"))->displayFormat, QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(f.field(QStringLiteral("RQ"))->displayLabel, QStringLiteral("日期"));
    EXPECT_EQ(f.field(QStringLiteral("JE2"))->precision, 16);
    EXPECT_EQ(f.field(QStringLiteral("JE2"))->size, 4);
    EXPECT_FALSE(f.field(QStringLiteral("JE2"))->visible);
    EXPECT_EQ(f.field(QStringLiteral("NOPE")), nullptr);

    for (const char* p : {"PFJ", "LSJ", "P1", "JJ"})
        f.define(QString::fromLatin1(p), FieldKind::BCD);
    // Hidden beforehand, so that its appearance below can only be the work of ShowPriceFields.
    f.field(QStringLiteral("P1"))->visible = false;
    HideCost = true;
    // The list works in both directions: P1 is switched on because it is named, and PFJ is
    // switched off because it is not.
    TFormDM::ShowPriceFields(lines, QStringLiteral("LSJ,P1"));
    EXPECT_FALSE(f.field(QStringLiteral("PFJ"))->visible);
    EXPECT_TRUE(f.field(QStringLiteral("P1"))->visible);
    EXPECT_FALSE(f.field(QStringLiteral("JJ"))->visible);
    TFormDM::ShowPriceFields(lines, QString());
    EXPECT_FALSE(f.field(QStringLiteral("PFJ"))->visible); // an empty list keeps them
    // A global that outlives the test, so it is put back for those that follow.
    HideCost = false;
}

TEST_P(FieldServicesTest, LayoutRowsAreProposedSavedAndLocked) {
    // Layouts are stored per operator; the count at the end looks for this code in CZYBM.
    UserCode = QStringLiteral("0007");
    Dataset rows(&set->db()), frozen(&set->db());
    const QVector<GridLayoutRows::Column> columns = {
        {0, QStringLiteral("BM"), QStringLiteral("编码"), 80, true, 0},
        {1, QStringLiteral("XZ"), QStringLiteral("选"), 20, true, 1}, // tag 1: never listed
        {2, QStringLiteral("CBJJ"), QStringLiteral("成本"), 70, true, 0},
        {3, QStringLiteral("MC"), QStringLiteral("名称"), 120, false, 0},
    };
    // Turns the four grid columns into three editable rows, with the number of fixed columns kept
    // in the separate dataset frozen.
    GridLayoutRows::prepare(rows, frozen, QStringLiteral("FormX"), columns, 1, true, QString());
    ASSERT_EQ(rows.recordCount(), 3);
    // valueAt counts rows from 0 while setRecNo further down counts from 1, so index 2 here and
    // record 3 there are both the MC row.
    EXPECT_EQ(rows.valueAt(1, QStringLiteral("XH")).toInt(), 2);
    EXPECT_EQ(rows.valueAt(2, QStringLiteral("AllowDisplay")).toString(), QStringLiteral("F"));
    EXPECT_EQ(frozen.asInteger(QStringLiteral("LS")), 1);
    rows.append(); // refused silently
    EXPECT_EQ(rows.recordCount(), 3);
    // The cost column's display cannot be changed by an operator without the cost right.
    rows.setRecNo(2);
    // The assignment raises no error; the value is simply T again when it is read back.
    rows.setValue(QStringLiteral("AllowDisplay"), QStringLiteral("F"));
    EXPECT_EQ(rows.asString(QStringLiteral("AllowDisplay")), QStringLiteral("T"));
    rows.setRecNo(3);
    // MC was hidden and is switched on and renamed, which gives the saved layout two differences
    // from the grid's own columns.
    rows.setValue(QStringLiteral("AllowDisplay"), QStringLiteral("T"));
    rows.setValue(QStringLiteral("DisplayName_New"), QStringLiteral("品名"));
    frozen.setValue(QStringLiteral("LS"), 2);
    GridLayoutRows::save(set->db(), rows, frozen);

    // Read back from the database by form name. A form without a saved layout has no fixed
    // columns.
    EXPECT_EQ(GridLayoutRows::frozenCount(FormDM->SQL_DM_2, QStringLiteral("FormX")), 2);
    EXPECT_EQ(GridLayoutRows::frozenCount(FormDM->SQL_DM_2, QStringLiteral("FormY")), 0);
    // Reopened: the widths dragged since become the proposal, nothing else changes.
    QVector<GridLayoutRows::Column> dragged = columns;
    dragged[3].width = 150;
    // Saved choices win over the arguments: MC is passed as hidden under its old title with 0
    // fixed columns, yet comes back shown, renamed and with 2. The width alone is taken from the
    // grid.
    GridLayoutRows::prepare(rows, frozen, QStringLiteral("FormX"), dragged, 0, false, QString());
    ASSERT_EQ(rows.recordCount(), 3);
    EXPECT_EQ(rows.valueAt(2, QStringLiteral("DisplayWidth")).toInt(), 150);
    EXPECT_EQ(rows.valueAt(2, QStringLiteral("DisplayName_New")).toString(),
              QStringLiteral("品名"));
    // Three shown rows mean that the F proposed for MC at first was really replaced by the saved
    // T.
    EXPECT_EQ(GridLayoutRows::displayedCount(rows), 3);
    EXPECT_EQ(frozen.asInteger(QStringLiteral("LS")), 2);

    GridLayoutRows::clear(rows);
    EXPECT_TRUE(rows.isEmpty());
    // Saving an empty set removes the operator's stored rows, so clear followed by save is the way
    // back to having no layout.
    GridLayoutRows::save(set->db(), rows, frozen);
    EXPECT_EQ(set->db()
                  .scalar(QStringLiteral("select count(*) from GG_TB_GS where CZYBM='0007'"))
                  .toInt(),
              0);
}

TEST_P(FieldServicesTest, HotKeyTextFollowsFlagsAndKey) {
    // The commands this test counts: those of the counter's first seed rows.
    set->db().exec(QStringLiteral("delete from GG_KEY_HOT where XH not in (315,316,490,701,702)"));
    Dataset keys(&set->db()), rows(&set->db());
    // The key names have to be open before the commands, since openCommands takes them to write a
    // key value as a readable name such as L.
    HotKeyRows::openKeyNames(keys);
    HotKeyRows::openCommands(rows, keys, QStringLiteral("XSD_POS"));
    ASSERT_EQ(rows.recordCount(), 3); // screen lock, prior and next bill
    ASSERT_EQ(rows.asInteger(QStringLiteral("XH")), 490);
    // Changing a flag recalculates MOD_VALUE and KEY_LIST at once, without posting the row.
    // MOD_VALUE is a sum: Ctrl alone gives 2, all three flags give 7.
    rows.setValue(QStringLiteral("ALT"), QStringLiteral("F"));
    EXPECT_EQ(rows.asInteger(QStringLiteral("MOD_VALUE")), 2);
    EXPECT_EQ(rows.asString(QStringLiteral("KEY_LIST")), QStringLiteral("Ctrl+L"));
    // Shift is set before Alt, but the text names Alt first: the order is fixed and does not
    // follow the order of the changes.
    rows.setValue(QStringLiteral("SHIFT"), QStringLiteral("T"));
    rows.setValue(QStringLiteral("ALT"), QStringLiteral("T"));
    EXPECT_EQ(rows.asInteger(QStringLiteral("MOD_VALUE")), 7);
    EXPECT_EQ(rows.asString(QStringLiteral("KEY_LIST")), QStringLiteral("Ctrl+Alt+Shift+L"));
    for (const char* flag : {"CTRL", "ALT", "SHIFT"})
        rows.setValue(QString::fromLatin1(flag), QStringLiteral("F"));
    EXPECT_EQ(rows.asInteger(QStringLiteral("MOD_VALUE")), 0);
    EXPECT_EQ(rows.asString(QStringLiteral("KEY_LIST")), QStringLiteral("L"));
    // Without a key there is no hot key, so the text becomes empty.
    rows.setValue(QStringLiteral("KEY_VALUE"), QVariant());
    EXPECT_EQ(rows.asString(QStringLiteral("KEY_LIST")), QString());
    // Completes the edit of the current row before the attempt to delete it; commands can be
    // changed but not removed.
    rows.post();
    rows.remove(); // refused
    EXPECT_EQ(rows.recordCount(), 3);
    HotKeyRows::save(rows);
    EXPECT_EQ(
        set->db().scalar(QStringLiteral("select KEY_LIST from GG_KEY_HOT where XH=490")).toString(),
        QString());
    EXPECT_TRUE(
        set->db().scalar(QStringLiteral("select KEY_VALUE from GG_KEY_HOT where XH=490")).isNull());
    Dataset q(&set->db());
    TFormDM::OpenHotKeys(QStringLiteral("XSD_POS"), q);
    EXPECT_FALSE(q.locate(QStringLiteral("XH"), 490)); // a command without a key is not loaded
    // Three commands belong to this window, and the one that just lost its key drops out.
    EXPECT_EQ(q.recordCount(), 2);

    // The percent sign selects the commands of all windows, so the number of rows equals that of
    // the whole table.
    HotKeyRows::openCommands(rows, keys, QStringLiteral("%"));
    EXPECT_EQ(rows.recordCount(),
              set->db().scalar(QStringLiteral("select count(*) from GG_KEY_HOT")).toInt());

    const QVector<HotKeyRows::Range> ranges =
        HotKeyRows::ranges(FormDM->SQL_DM_1, QStringLiteral("CLD_POS"));
    // Ends the test if the list is too short, because the next lines access entries by index.
    ASSERT_GE(ranges.size(), 5);
    EXPECT_EQ(ranges[0].shortName, QStringLiteral("%"));
    EXPECT_EQ(ranges[0].label, QStringLiteral("全部"));
    EXPECT_EQ(ranges[1].shortName, QStringLiteral("DHD"));
    // The comparison begins with the entry for all windows at index 0, so that one also has to fit
    // the ascending order.
    for (int i = 1; i < ranges.size(); ++i)
        EXPECT_LE(ranges[i - 1].id, ranges[i].id);
    // The position of these entries is not fixed, so the loop notes whether they occur anywhere in
    // the list.
    bool cld = false, cldPos = false, qckcd = false;
    for (const auto& r : ranges) {
        cld = cld || r.shortName == QLatin1String("CLD");
        cldPos = cldPos || r.shortName == QLatin1String("CLD_POS");
        qckcd = qckcd ||
                (r.shortName == QLatin1String("QCKCD") && r.label == QStringLiteral("期初库存单"));
    }
    EXPECT_TRUE(qckcd);
    // Applies only if the account set has a CLD entry in GG_PZ. The name passed to ranges then
    // takes its place, so CLD_POS is listed and CLD is not.
    if (set->db()
            .scalar(QStringLiteral("select count(*) from GG_PZ where ShortName='CLD'"))
            .toInt()) {
        EXPECT_TRUE(cldPos && !cld);
    }
}

// Runs the fixture's tests once per engine, with the engine's name at the end of the test name so
// that a filter can pick one.
INSTANTIATE_TEST_SUITE_P(Engines, FieldServicesTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
