/*
 * Checks how key presses become stored key codes and how those codes lead to a command row in
 * GG_KEY_HOT. The first two tests need no database: they compare the key tables in both
 * directions, then the modifier sums and the shown key text. The fixture builds an account set per
 * test on SQLite or PostgreSQL and leaves a small known set of hot key rows. OpenHotKeys must run
 * first, because FindHotKey searches only the rows that call left in the dataset. The last test
 * covers the check for unsaved changes, which may itself post an open edit.
 */
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/VirtualKeys.h"
#include "tests/support/AccountSetFixture.h"

#include <gtest/gtest.h>

namespace {

// The same Qt key can stand for different physical keys, so the modifiers help choose the code:
// Key_Asterisk with KeypadModifier gives 106, but with Shift it gives 0x38, the code of the 8 key
// it is typed on. An unknown key gives 0.
TEST(VirtualKeysTest, QtKeysToVirtualKeyCodes) {
    const struct {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        int virtualKey;
    } cases[] = {
        {Qt::Key_L, Qt::ControlModifier | Qt::AltModifier, 76},
        {Qt::Key_F5, Qt::ShiftModifier, 116},
        {Qt::Key_F12, Qt::NoModifier, 123},
        {Qt::Key_Asterisk, Qt::KeypadModifier, 106}, // numeric keypad "*"
        {Qt::Key_Asterisk, Qt::ShiftModifier, 0x38}, // Shift+8 on the main keyboard
        {Qt::Key_0, Qt::NoModifier, 0x30},
        {Qt::Key_7, Qt::KeypadModifier, 0x67},
        {Qt::Key_Plus, Qt::KeypadModifier, 0x6B},
        {Qt::Key_Minus, Qt::NoModifier, 0xBD},
        {Qt::Key_Return, Qt::NoModifier, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_Home, Qt::KeypadModifier, 0x24},
        {Qt::Key_Escape, Qt::NoModifier, 27},
        {Qt::Key_Delete, Qt::NoModifier, 46},
        {Qt::Key_Exclam, Qt::ShiftModifier, 0x31},
        {Qt::Key_unknown, Qt::NoModifier, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeys::fromQtKey(c.qtKey, c.modifiers), c.virtualKey) << c.qtKey;
}

// Only this direction can be exact, since Return and keypad Enter both map to 13 and the way back
// can name just one of them.
TEST(VirtualKeysTest, EveryCodeGoesBackToItsKey) {
    int mapped = 0;
    for (int vk = 1; vk < 256; ++vk) {
        bool keypad = false;
        const int qtKey = VirtualKeys::toQtKey(vk, &keypad);
        if (qtKey == Qt::Key_unknown)
            continue;
        ++mapped;
        // The keypad flag has to go back in as a modifier, or a keypad code would return as its
        // main keyboard twin.
        const Qt::KeyboardModifiers m = keypad ? Qt::KeypadModifier : Qt::NoModifier;
        EXPECT_EQ(VirtualKeys::fromQtKey(qtKey, m), vk) << vk;
    }
    // Without a lower bound the loop would also pass if toQtKey knew no code at all, because
    // unknown codes are skipped.
    EXPECT_GT(mapped, 100);
    // Alt counts 1, Ctrl 2 and Shift 4: Ctrl+Alt is 3 and Ctrl+Shift is 6. KeypadModifier adds
    // nothing.
    EXPECT_EQ(VirtualKeys::modifierSum(true, true, false), 3);
    EXPECT_EQ(VirtualKeys::modifierSum(Qt::ControlModifier | Qt::ShiftModifier), 6);
    EXPECT_EQ(VirtualKeys::modifierSum(Qt::KeypadModifier), 0);
    EXPECT_EQ(VirtualKeys::keyListText(true, true, false, QStringLiteral("L")),
              QStringLiteral("Ctrl+Alt+L"));
    EXPECT_EQ(VirtualKeys::keyListText(true, true, true, QStringLiteral("F5")),
              QStringLiteral("Ctrl+Alt+Shift+F5"));
    EXPECT_EQ(VirtualKeys::keyListText(false, false, false, QStringLiteral("*")),
              QStringLiteral("*"));
    // Modifiers without a key name give an empty text, not a dangling "Ctrl+".
    EXPECT_EQ(VirtualKeys::keyListText(true, false, false, QString()), QString());
}

class HotKeyTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
        Connection& db = set->db();
        // Of the seed rows only the three the tests look for.
        db.exec(QStringLiteral("delete from GG_KEY_HOT where XH not in (315,316,490)"));
        const QString insert =
            QStringLiteral("insert into GG_KEY_HOT(XH,ITEM,KEY_VALUE,MOD_VALUE,KEY_LIST,RANGE) "
                           "values(?,?,?,?,?,?)");
        // MOD_VALUE 4 is Shift alone, and RANGE lists window names that each end in a comma.
        db.exec(insert, {601, QStringLiteral("刷新"), 116, 4, QStringLiteral("Shift+F5"),
                         QStringLiteral("RKD,DHD,")});
        db.exec(insert, {602, QStringLiteral("没有键的命令"), QVariant(), 0, QString(),
                         QStringLiteral("DHD,")});
        // "DHDX," begins like "DHD," and so shows whether a range is matched together with its
        // comma.
        db.exec(insert, {603, QStringLiteral("别的单据"), 117, 0, QStringLiteral("F6"),
                         QStringLiteral("DHDX,")});
    }
    std::unique_ptr<TestAccountSet> set;
};

TEST_P(HotKeyTest, OpensTheRangeAndFindsKeys) {
    Dataset q(&set->db());
    TFormDM::OpenHotKeys(QStringLiteral("XSD_POS"), q);
    // A hit returns the row's XH and also leaves the dataset on that row; a miss returns 0.
    EXPECT_EQ(TFormDM::FindHotKey(76, Qt::ControlModifier | Qt::AltModifier, q), 490);
    EXPECT_EQ(q.asInteger(QStringLiteral("XH")), 490);
    // The modifiers must match exactly, so Ctrl alone does not find the Ctrl+Alt row.
    EXPECT_EQ(TFormDM::FindHotKey(76, Qt::ControlModifier, q), 0);
    // Bits above the low 16 do not take part in the match: 76 + 0x10000 still finds key 76.
    EXPECT_EQ(TFormDM::FindHotKey(76 + 0x10000, Qt::ControlModifier | Qt::AltModifier, q), 490);

    TFormDM::OpenHotKeys(QStringLiteral("DHD"), q);
    // 315 on the keypad "*", 601 on Shift+F5; the row without a key is never opened, nor a
    // range where the name is not followed by its comma.
    QList<int> numbers;
    for (q.first(); !q.eof(); q.next())
        numbers << q.asInteger(QStringLiteral("XH"));
    // Sorted here because the order of the opened rows is not part of what is tested.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, QList<int>({315, 601}));
    EXPECT_EQ(TFormDM::FindHotKey(106, Qt::NoModifier, q), 315);
    EXPECT_EQ(TFormDM::FindHotKey(116, Qt::ShiftModifier, q), 601);
    EXPECT_EQ(TFormDM::FindHotKey(116, Qt::NoModifier, q), 0);
    EXPECT_EQ(TFormDM::FindHotKey(117, Qt::NoModifier, q), 0);

    // One key may serve several windows: 106 found row 315 under DHD and finds 316 under XDD.
    TFormDM::OpenHotKeys(QStringLiteral("XDD"), q);
    EXPECT_EQ(TFormDM::FindHotKey(106, Qt::NoModifier, q), 316);
}

TEST_P(HotKeyTest, PendingChanges) {
    Dataset q(&set->db());
    EXPECT_FALSE(TFormDM::HasPendingChanges(q)); // closed
    q.open(QStringLiteral("select * from GG_KEY_HOT order by XH"));
    EXPECT_FALSE(TFormDM::HasPendingChanges(q));
    q.locate(QStringLiteral("XH"), 602);
    q.remove();
    EXPECT_TRUE(TFormDM::HasPendingChanges(q)); // only a deletion
    q.applyUpdates();
    EXPECT_FALSE(TFormDM::HasPendingChanges(q));

    // A row being typed counts; the edit is posted.
    q.first();
    // setValue without a prior edit() puts the row into edit mode by itself.
    q.setValue(QStringLiteral("ITEM"), QStringLiteral("改过"));
    EXPECT_EQ(q.state(), Dataset::Edit);
    EXPECT_TRUE(TFormDM::HasPendingChanges(q));
    EXPECT_EQ(q.state(), Dataset::Browse);
    q.applyUpdates();
    // The edit before this one was already applied, so only the edit mode is left to judge.
    q.edit();
    EXPECT_FALSE(TFormDM::HasPendingChanges(q)); // an unchanged row just leaves edit mode
}

INSTANTIATE_TEST_SUITE_P(Engines, HotKeyTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
