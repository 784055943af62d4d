#include "frontdesk/counter/ui/KC_CLD_POSForm.h"
#include "frontdesk/counter/ui/XS_THD_POSForm.h"
#include "frontdesk/counter/ui/XS_XSD_POSForm.h"
#include "frontdesk/ui/HY_DFDForm.h"
#include "frontdesk/ui/JS_CZDForm.h"
#include "frontdesk/ui/XS_YGDForm.h"
#include "inventory/ui/KC_BSDForm.h"
#include "inventory/ui/KC_BYDForm.h"
#include "inventory/ui/KC_DBDForm.h"
#include "inventory/ui/KC_TZDForm.h"
#include "inventory/ui/QC_KCDForm.h"
#include "platform/core/IniFile.h"
#include "platform/db/DatasetFields.h"
#include "settlement/ui/JS_FSDForm.h"
#include "settlement/ui/JS_HXDForm.h"
#include "settlement/ui/JS_SRDForm.h"
#include "settlement/ui/JS_TXDForm.h"
#include "settlement/ui/JS_ZZDForm.h"
#include "settlement/ui/QC_WLDForm.h"
#include "settlement/ui/SettlementBillForm.h"
#include "shell/accountsets/DatabaseUpgrade.h"
#include "shell/datamodule/HotKeyRows.h"
#include "shell/datamodule/VirtualKeys.h"
#include "tests/trade/SalesFixture.h"
#include "trade/ui/BillChoosers.h"
#include "trade/ui/CG_DHDForm.h"
#include "trade/ui/CG_RKDForm.h"
#include "trade/ui/CG_THDForm.h"
#include "trade/ui/XS_BHDForm.h"
#include "trade/ui/XS_DHDForm.h"
#include "trade/ui/XS_THDForm.h"
#include "trade/ui/XS_XSDForm.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QSet>
#include <QTemporaryDir>
#include <functional>

namespace {

// Pick-lists that choose nothing.
class NoChoice : public BillChoosers {
public:
    NoChoice() { BillChoosers::install(this); }
    ~NoChoice() override { BillChoosers::install(nullptr); }
    bool ChooseProduct(QStringList&) override { return false; }
    bool ChooseStockProduct(QStringList&) override { return false; }
    bool ChoosePartner(QString&, QString&, const QString&) override { return false; }
    void ShowPicture(const QString&, const QString&) override {}
    void SearchProduct(Dataset&) override {}
};

class HotKeySeedTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (!set)
            return;
        billWindowDefaults();
        DefaultSupplier = QStringLiteral("G1");
        DefaultCustomer = QStringLiteral("K1");
        savedIni = IniDefault;
        ini = std::make_unique<IniFile>(dir.filePath("Default.ini"));
        IniDefault = ini.get();
    }
    void TearDown() override {
        IniDefault = savedIni;
        SalesTest::TearDown();
    }
    QTemporaryDir dir;
    std::unique_ptr<IniFile> ini;
    IniFile* savedIni = nullptr;
};

struct Window {
    QString range;
    std::function<TBillForm*()> make;
    bool lines = true;
    // The audit of a new bill works in this fixture.
    bool audits = true;
    // It steps through its bills and edits its print format (the opening-stock bill does not).
    bool stepsAndPrints = true;
    // How a bill of the window is started (to be audited or not), when not by a product in its
    // first line.
    std::function<void(TBillForm&, bool audited)> start;
    // Every key seeded for its range runs an action in one of the states tried.
    bool everyKeyRuns = false;
};

// A receipt or payment of K1 in cash; one to audit is an advance (K1 has no open items).
void startSettlement(TBillForm& f, bool audited) {
    auto& s = static_cast<TSettlementBillForm&>(f);
    s.tbADDClick();
    if (audited) {
        s.CheckBox1->setChecked(true);
        s.CheckBox1Click();
    }
    s.SQL_ZBDWBMSetText(QStringLiteral("K1"), false);
    s.DBLookupComboboxEh_JSFS->setCurrentIndex(0);
    s.DBLookupComboboxEh_JSFSKeyValueChanged();
    s.SQL_ZB().setValue(QStringLiteral("ZJE"), 100);
}

// An opening bill with a receivable of K1.
void startOpening(TBillForm& f, bool) {
    f.tbADDClick();
    DatasetFields& line = DatasetFields::of(f.SQL_MX());
    line.setText(QStringLiteral("DWBM"), QStringLiteral("K1"));
    line.setText(QStringLiteral("BMBM"), QStringLiteral("01"));
    line.setText(QStringLiteral("JBRMC"), QStringLiteral("000"));
    line.setText(QStringLiteral("YJS"), QStringLiteral("100"));
}

const QList<Window>& windows() {
    static const QList<Window> list = {
        {"DHD", [] { return new TFormCG_DHD; }},
        {"RKD", [] { return new TFormCG_RKD; }},
        {"THD", [] { return new TFormCG_THD; }},
        {"XDD", [] { return new TFormXS_DHD; }},
        {"BHD", [] { return new TFormXS_BHD; }},
        {"XSD", [] { return new TFormXS_XSD; }},
        {"XTD", [] { return new TFormXS_THD; }},
        {"XSD_POS", [] { return new TFormXS_XSD_POS(nullptr, QStringLiteral("前台销售")); }, true,
         false},
        {"XTD_POS", [] { return new TFormXS_THD_POS; }, true, false},
        {"CLD_POS", [] { return new TFormKC_CLD_POS; }, false, false},
        {"CZD", [] { return new TFormJS_CZD; }, false, false},
        {"DFD", [] { return new TFormHY_DFD; }, false, false},
        {"YGD", [] { return new TFormXS_YGD; }, false, false},
        {"BSD", [] { return new TFormKC_BSD; }},
        {"BYD", [] { return new TFormKC_BYD; }},
        {"QCKCD", [] { return new TFormQC_KCD; }, true, true, false},
        // Its lines are proposed from residual values, which this fixture has none of.
        {"TZD", [] { return new TFormKC_TZD; }, false, false},
        {"DBD", [] { return new TFormKC_DBD; }, true, true, true,
         [](TBillForm& f, bool) {
             auto& transfer = static_cast<TFormKC_DBD&>(f);
             transfer.tbADDClick();
             QComboBox* in = transfer.DBLookupComboboxEh_DRBM;
             in->setCurrentIndex(in->findData(QStringLiteral("02")));
             transfer.DBLookupComboboxEh_DRBMKeyValueChanged();
         }},
        {"SKD", [] { return new TFormJS_SKD; }, false, true, true, startSettlement, true},
        {"FKD", [] { return new TFormJS_FKD; }, false, true, true, startSettlement, true},
        {"QCWLD", [] { return new TFormQC_WLD; }, false, true, false, startOpening, true},
        // The money bills: this fixture has no chart of accounts to audit them with.
        {"HXD", [] { return new TFormJS_HXD; }, false, false},
        {"SRD", [] { return new TFormJS_SRD; }, false, false},
        {"ZCD", [] { return new TFormJS_ZCD; }, false, false},
        {"ZZD", [] { return new TFormJS_ZZD; }, false, false},
        {"FSD", [] { return new TFormJS_FSD; }, false, false},
        {"TXD", [] { return new TFormJS_TXD; }, false, false},
    };
    return list;
}

// A new bill in the window, with a line where it has lines, audited when asked.
void startBill(const Window& w, TBillForm& f, bool audited) {
    if (auto* sale = dynamic_cast<TFormXS_XSD_POS*>(&f))
        sale->NewBill();
    else if (auto* ret = dynamic_cast<TFormXS_THD_POS*>(&f))
        ret->NewBill();
    else if (w.start)
        w.start(f, audited);
    else
        f.tbADDClick();
    if (w.lines && f.document().isOpen())
        DatasetFields::of(f.SQL_MX()).setText("SPBM", "P1");
    if (audited)
        f.btOKClick();
}

// The actions a window runs in its present state: each number from 100 to 999 is put on one
// key and the key handed to the window as a clerk's key press would be. An action that changed
// the bill (or closed the window) is followed by a new window.
QSet<int> actionsRun(const Window& w, bool audited) {
    QSet<int> out;
    std::unique_ptr<TBillForm> f;
    QString state;
    auto stateOf = [](TBillForm& form) {
        BusinessDocument& d = form.document();
        return QStringLiteral("%1/%2/%3/%4")
            .arg(d.isOpen())
            .arg(d.isOpen() && d.isAudited())
            .arg(d.isOpen() ? d.billNo() : QString())
            .arg(form.isClosed());
    };
    QKeyEvent key(QEvent::KeyPress, Qt::Key_F12,
                  Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    for (int action = 100; action < 1000; ++action) {
        if (!f) {
            f.reset(w.make());
            f->FormCreate();
            startBill(w, *f, audited);
            if (audited && !(f->document().isOpen() && f->document().isAudited())) {
                ADD_FAILURE() << w.range.toStdString() << ": the bill did not audit";
                return out;
            }
            f->show();
            state = stateOf(*f);
        }
        f->hotKeys.open(
            QStringLiteral("select %1 as XH, 7 as MOD_VALUE, 123 as KEY_VALUE").arg(action));
        if (f->FormKeyDown(&key) == action)
            out.insert(action);
        QApplication::processEvents();
        if (stateOf(*f) != state)
            f.reset();
    }
    return out;
}

struct Seeded {
    int xh, mod, key;
    QString item, list;
    QStringList ranges;
};

QList<Seeded> seededKeys(Connection& db) {
    QList<Seeded> out;
    Dataset q(&db);
    q.open(QStringLiteral("select * from GG_KEY_HOT order by XH"));
    for (q.first(); !q.eof(); q.next())
        out << Seeded{q.asInteger("XH"),
                      q.asInteger("MOD_VALUE"),
                      q.isNull("KEY_VALUE") ? 0 : q.asInteger("KEY_VALUE"),
                      q.asString("ITEM"),
                      q.asString("KEY_LIST"),
                      q.asString("RANGE").split(QLatin1Char(','), Qt::SkipEmptyParts)};
    return out;
}

// Every action a bill window runs, in every state tried, has a row of its range with a key.
TEST_P(HotKeySeedTest, EveryActionABillWindowRunsHasItsKey) {
    NoChoice none;
    QHash<QString, QSet<int>> seeded;
    for (const Seeded& row : seededKeys(db()))
        for (const QString& range : row.ranges)
            if (row.key != 0)
                seeded[range].insert(row.xh);
    for (const Window& w : windows()) {
        QSet<int> run = actionsRun(w, false);
        if (w.audits)
            run += actionsRun(w, true);
        // Every window steps through its bills and edits its print format.
        for (int action : {101, 421, 701, 702})
            if (action == 101 || w.stepsAndPrints) {
                EXPECT_EQ(run.contains(action), true) << w.range.toStdString() << " " << action;
            } else {
                EXPECT_FALSE(run.contains(action)) << w.range.toStdString() << " " << action;
            }
        // The actions of one set not in the other, in order.
        auto outside = [](const QSet<int>& of, const QSet<int>& in) {
            QList<int> out(of.begin(), of.end());
            out.removeIf([&in](int action) { return in.contains(action); });
            std::sort(out.begin(), out.end());
            QStringList numbers;
            for (int action : std::as_const(out))
                numbers << QString::number(action);
            return numbers.join(' ').toStdString();
        };
        EXPECT_EQ(outside(run, seeded.value(w.range)), "")
            << w.range.toStdString() << " runs actions without a key";
        if (w.everyKeyRuns) {
            EXPECT_EQ(outside(seeded.value(w.range), run), "")
                << w.range.toStdString() << " has keys that run nothing";
        }
    }
    // The label windows take these four.
    for (const char* range : {"SPTM", "SPJQ"})
        for (int action : {402, 403, 404, 801})
            EXPECT_TRUE(seeded.value(QLatin1String(range)).contains(action))
                << range << " " << action;
}

// Within a window no two actions share a key, and no key takes what typing, moving in a grid,
// editing text or the buttons' Alt+letters need; the rows carry their flags and key text.
TEST_P(HotKeySeedTest, NoTwoActionsOfAWindowShareAKey) {
    Dataset names(&db());
    names.open(QStringLiteral("select * from GG_KEY_LIST"));
    QHash<int, QString> nameOf;
    for (names.first(); !names.eof(); names.next())
        nameOf.insert(names.asInteger("KEY_VALUE"), names.asString("KEY_NAME"));
    QSet<QString> known = {
        QStringLiteral("SPTM"), QStringLiteral("SPJQ"),  QStringLiteral("BSD"),
        QStringLiteral("BYD"),  QStringLiteral("QCKCD"), QStringLiteral("TZD"),
        QStringLiteral("CLD"),  QStringLiteral("ASS"),   QStringLiteral("TJD"),
        QStringLiteral("PDD"),  QStringLiteral("JZPZ"),  QStringLiteral("QCKMD")};
    for (const Window& w : windows())
        known << w.range;
    QHash<QString, QHash<QPair<int, int>, int>> owner; // range -> (mod, key) -> action
    const QList<Seeded> rows = seededKeys(db());
    ASSERT_GT(rows.size(), 40);
    for (const Seeded& row : rows) {
        const std::string what = QString::number(row.xh).toStdString();
        ASSERT_NE(row.key, 0) << what;
        EXPECT_TRUE(nameOf.contains(row.key)) << what;
        const bool ctrl = row.mod & 2, alt = row.mod & 1, shift = row.mod & 4;
        EXPECT_EQ(row.list, VirtualKeys::keyListText(ctrl, alt, shift, nameOf.value(row.key)))
            << what;
        const bool letterOrDigit =
            (row.key >= '0' && row.key <= '9') || (row.key >= 'A' && row.key <= 'Z');
        const bool function = row.key >= 112 && row.key <= 123;
        // Plain or shifted keys type; only F-keys and the keypad's "*" (the advance jumps)
        // go without Ctrl.
        if (!ctrl) {
            EXPECT_TRUE(function || row.key == 106) << what;
        }
        EXPECT_FALSE(alt && !ctrl) << what;                 // the buttons' Alt+letters
        EXPECT_FALSE(alt && ctrl && row.xh != 490) << what; // the main menu's Ctrl+Alt
        if (ctrl && !shift && letterOrDigit) {
            EXPECT_FALSE(QStringLiteral("ACVXYZ").contains(QChar(char16_t(row.key)))) << what;
        }
        for (const QString& range : row.ranges) {
            EXPECT_TRUE(known.contains(range)) << what << " " << range.toStdString();
            const QPair<int, int> k(row.mod, row.key);
            const int other = owner[range].value(k, 0);
            EXPECT_EQ(other, 0) << range.toStdString() << ": " << other << " and " << row.xh
                                << " share " << row.list.toStdString();
            owner[range].insert(k, row.xh);
        }
    }
}

// An account set made with the first rows only gets every row of a new one from the upgrade.
TEST_P(HotKeySeedTest, TheUpgradeAddsTheMissingRows) {
    const QList<Seeded> fresh = seededKeys(db());
    ASSERT_GT(fresh.size(), 5);
    exec("delete from GG_KEY_HOT where XH not in (315,316,490,701,702)");
    exec("update GG_KEY_HOT set RANGE='XSD_POS,XTD_POS,CLD_POS,', ITEM='前台POS：上一张单据' "
         "where XH=701");
    exec("update GG_KEY_HOT set RANGE='XSD_POS,XTD_POS,CLD_POS,', ITEM='前台POS：下一张单据' "
         "where XH=702");
    auto upgrade = [this] {
        DatabaseUpgrade u(db(), nullptr);
        u.setProgramFolder(set->folder().path() + QLatin1Char('/'));
        EXPECT_TRUE(u.run(DatabaseUpgrade::loadScript(db().dialect())))
            << u.failureText().toStdString();
    };
    upgrade();
    auto text = [](const QList<Seeded>& rows) {
        QStringList out;
        for (const Seeded& r : rows)
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(r.xh)
                       .arg(r.item)
                       .arg(r.mod)
                       .arg(r.key)
                       .arg(r.list, r.ranges.join(QLatin1Char(',')));
        return out;
    };
    EXPECT_EQ(text(seededKeys(db())), text(fresh));
    upgrade();
    EXPECT_EQ(text(seededKeys(db())), text(fresh));

    // The hot-key dialog of the back office's sales bill lists its commands.
    Dataset rows(&db()), keyNames(&db());
    HotKeyRows::openKeyNames(keyNames);
    HotKeyRows::openCommands(rows, keyNames, QStringLiteral("XSD"));
    EXPECT_GE(rows.recordCount(), 30);
    EXPECT_TRUE(rows.locate("XH", 402));
    EXPECT_EQ(rows.asString("KEY_LIST"), QStringLiteral("F2"));
}

TRADE_ENGINES(HotKeySeedTest);

} // namespace
