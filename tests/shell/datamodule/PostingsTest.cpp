/*
 * Runs the postings that change partner, member and account figures against a real account set on
 * either engine. A test inserts rows by SQL, opens them in a dataset, calls TFormDM on that
 * dataset and reads the fields back; figures reach the database only with applyUpdates.
 * AdjustPartnerBalance changes one balance and derives the net balance, while PostMemberBill moves
 * sales, points, card and level together. The remaining tests look up account codes, show opening
 * balances without marking them as edits, and let eight threads post to one partner at once.
 */
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/Concurrently.h"
#include "tests/support/ScriptedPrompt.h"

#include <QThread>
#include <gtest/gtest.h>

namespace {

class PostingsTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
        // A fixed server date lets the sale test compare the date written to ZJXFRQ.
        ServerDate = QDate(2026, 12, 21);
    }
    void TearDown() override { set.reset(); }
    void exec(const QString& sql, const QVariantList& binds = {}) { set->db().exec(sql, binds); }
    // A member with stored value and points as the cases need them.
    void member(double cardLeft, double advance, double points, double redeemed,
                const char* autoUpgrade = "F") {
        exec("insert into BM_WLDW(BM,MC,DWLX,YINSYE,YUSYE,YINFYE,YUFYE,WLYE,HYJB,SYJG,SYZK,SB_FLAG,"
             "SJ_FLAG,LJXF,LJJF,DXJF,SYJF,CARD_CZ,CARD_XF,CARD_YE) "
             "values('H1','王五',3,0,?,0,0,?,'01','零售价',100,'F',?,0,?,?,?,?,0,?)",
             {advance, -advance, QString::fromLatin1(autoUpgrade), points, redeemed,
              points - redeemed, cardLeft, cardLeft});
    }
    // The partner query a bill audit opens.
    std::unique_ptr<Dataset> partnerQuery(const QString& code = QStringLiteral("H1")) {
        auto q = std::make_unique<Dataset>(&set->db());
        q->setSql("select * from BM_WLDW where BM=?");
        q->addParam(code);
        q->open();
        return q;
    }
    // Selecting with 1=0 fetches the columns without rows. The appended row is never applied, so
    // the bill lives only in memory and XSD_ZB stays untouched.
    std::unique_ptr<Dataset> bill(double due, double earned, double redeemed, double byCard) {
        auto b = std::make_unique<Dataset>(&set->db());
        b->open("select * from XSD_ZB where 1=0");
        b->append();
        b->setValue("YJS", due);
        b->setValue("BCJF", earned);
        b->setValue("DXJF", redeemed);
        b->setValue("CZJE", byCard);
        return b;
    }
    // Reads past the datasets, straight from the table, to show what was really saved. The column
    // name is put into the text because a placeholder can stand only for a value.
    double stored(const char* field, const char* code = "H1") {
        return set->db()
            .scalar(QStringLiteral("select %1 from BM_WLDW where BM=?").arg(QLatin1String(field)),
                    {QString::fromLatin1(code)})
            .toDouble();
    }

    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
};

// The net balance is YINSYE - YUSYE - YINFYE + YUFYE, computed anew from the four parts: the row
// is inserted with WLYE 0, yet after the first call it holds 100 - 30 - 20 + 5 = 55.
TEST_P(PostingsTest, PartnerBalanceAndItsNetBalance) {
    exec("insert into BM_WLDW(BM,MC,DWLX,YINSYE,YUSYE,YINFYE,YUFYE,WLYE) "
         "values('K1','客户',2,100,30,20,5,0)");
    auto partner = partnerQuery("K1");
    TransactionScope scope(set->db());
    exec("update BM_WLDW set YINFYE=25 where BM='K1'"); // changed since the window read it
    // With the stale 20 still in the dataset the result would be 15; ReadAfresh picks up 25 first
    // and gives 20.
    TFormDM::AdjustPartnerBalance(*partner, "YINFYE", TFormDM::SubtractAmount, 5,
                                  TFormDM::ReadAfresh);
    EXPECT_DOUBLE_EQ(partner->asFloat("YINFYE"), 20); // read afresh, then 5 taken off
    EXPECT_DOUBLE_EQ(partner->asFloat("WLYE"), 55);
    // KeepOpen works on the row as it stands, so the subtraction above, not yet applied, is kept
    // and WLYE becomes 100 - 40 - 20 + 5 = 45. The field name may be in lower case.
    TFormDM::AdjustPartnerBalance(*partner, "yusye", TFormDM::AddAmount, 10, TFormDM::KeepOpen);
    EXPECT_DOUBLE_EQ(partner->asFloat("YUSYE"), 40);
    EXPECT_DOUBLE_EQ(partner->asFloat("WLYE"), 45);
    partner->applyUpdates();
    scope.commit();
    EXPECT_DOUBLE_EQ(stored("WLYE", "K1"), 45);

    // Amount 0 reads the row again and changes nothing.
    exec("update BM_WLDW set YINSYE=300 where BM='K1'");
    TFormDM::AdjustPartnerBalance(*partner, "YINSYE", TFormDM::AddAmount, 0, TFormDM::ReadAfresh);
    EXPECT_DOUBLE_EQ(partner->asFloat("YINSYE"), 300);
    EXPECT_FALSE(partner->hasPendingChanges());
    // WLYE is derived from the other balances, so asking to adjust it directly is refused with a
    // DbError.
    EXPECT_THROW(
        TFormDM::AdjustPartnerBalance(*partner, "WLYE", TFormDM::AddAmount, 1, TFormDM::KeepOpen),
        DbError);

    // No partner row: nothing happens.
    auto nobody = partnerQuery("NONE");
    TFormDM::AdjustPartnerBalance(*nobody, "YINSYE", TFormDM::AddAmount, 10, TFormDM::ReadAfresh);
    EXPECT_TRUE(nobody->isEmpty());
}

// A sale of 200 with 50 paid by card adds 200 to sales and points. The card part is taken from
// both the card and the advance, 80 - 50 = 30, and with nothing else owed the net balance is -30.
TEST_P(PostingsTest, MemberSalePaidPartlyByCard) {
    member(80, 80, 0, 0);
    auto partner = partnerQuery();
    TFormDM::PostMemberBill(*partner, *bill(200, 200, 0, 50), 1);
    EXPECT_DOUBLE_EQ(partner->asFloat("LJXF"), 200);
    EXPECT_DOUBLE_EQ(partner->asFloat("LJJF"), 200);
    EXPECT_DOUBLE_EQ(partner->asFloat("SYJF"), 200);
    EXPECT_DOUBLE_EQ(partner->asFloat("CARD_XF"), 50);
    EXPECT_DOUBLE_EQ(partner->asFloat("CARD_YE"), 30);
    EXPECT_DOUBLE_EQ(partner->asFloat("YUSYE"), 30);
    EXPECT_DOUBLE_EQ(partner->asFloat("WLYE"), -30);
    // Only the date part is compared, so a time behind it does not matter.
    EXPECT_EQ(partner->value("ZJXFRQ").toString().left(10), QStringLiteral("2026-12-21"));
    partner->applyUpdates();
    EXPECT_DOUBLE_EQ(stored("CARD_YE"), 30);

    // Taking the sale back gives everything back and never checks the card.
    TFormDM::PostMemberBill(*partner, *bill(200, 200, 0, 50), 0);
    EXPECT_DOUBLE_EQ(partner->asFloat("LJXF"), 0);
    EXPECT_DOUBLE_EQ(partner->asFloat("LJJF"), 0);
    EXPECT_DOUBLE_EQ(partner->asFloat("CARD_YE"), 80);
    EXPECT_DOUBLE_EQ(partner->asFloat("YUSYE"), 80);
}

// Mode 1 refuses a card payment above the card's balance, here 50 against 40. Mode 2 lets it
// through, but both failures carry the member's name and code in their text.
TEST_P(PostingsTest, CardAndPointsFailures) {
    member(40, 40, 0, 0);
    auto partner = partnerQuery();
    try {
        TFormDM::PostMemberBill(*partner, *bill(200, 200, 0, 50), 1);
        ADD_FAILURE() << "mode 1 must check the card";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("王五(H1)的卡中没有足够的金额支付！"));
    }
    // Drops whatever the failed posting left in the row, so that mode 2 starts from 40 again and
    // ends at -10.
    partner->cancelUpdates();
    TFormDM::PostMemberBill(*partner, *bill(200, 200, 0, 50), 2);
    EXPECT_DOUBLE_EQ(partner->asFloat("CARD_YE"), -10);

    // The next case reuses the code H1, so the old row has to go first.
    exec("delete from BM_WLDW");
    member(0, 0, 500, 300);
    partner = partnerQuery();
    try {
        // 200 points are left and 300 are asked for. Mode 2 waives the card check but not this
        // one.
        TFormDM::PostMemberBill(*partner, *bill(0, 0, 300, 0), 2);
        ADD_FAILURE() << "redeeming more points than are left must fail";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("王五(H1)没有足够的[剩余积分]兑现！"));
    }

    // Not a member: nothing changes.
    exec("insert into BM_WLDW(BM,MC,DWLX,LJXF) values('K1','客户',2,0)");
    // DWLX 2 marks a customer, while the member rows here carry 3; PostMemberBill leaves such a
    // row without any pending change.
    auto customer = partnerQuery("K1");
    TFormDM::PostMemberBill(*customer, *bill(200, 200, 0, 0), 1);
    EXPECT_FALSE(customer->hasPendingChanges());
}

// A level starts at its SX: 900 + 100 = 1000 points already reach level 02, although 1000 is also
// the XX of level 01. XX 0 in the top level does not shut anyone out. A new level brings its price
// name and discount with it.
TEST_P(PostingsTest, LevelFollowsThePoints) {
    exec("delete from BM_HYJB");
    exec("insert into BM_HYJB(BM,MC,SX,XX,ZK,JG) values('01','普通',0,1000,100,'零售价')");
    exec("insert into BM_HYJB(BM,MC,SX,XX,ZK,JG) values('02','金卡',1000,0,90,'会员价')");
    member(0, 0, 900, 0, "T");
    auto partner = partnerQuery();
    TFormDM::PostMemberBill(*partner, *bill(100, 100, 0, 0), 1);
    EXPECT_EQ(partner->asString("HYJB"), QStringLiteral("02"));
    EXPECT_EQ(partner->asString("SYJG"), QStringLiteral("会员价"));
    EXPECT_DOUBLE_EQ(partner->asFloat("SYZK"), 90);
    TFormDM::PostMemberBill(*partner, *bill(100, 100, 0, 0), 0); // and down again
    EXPECT_EQ(partner->asString("HYJB"), QStringLiteral("01"));

    exec("delete from BM_WLDW");
    // The same points with SJ_FLAG 'F' leave the level alone.
    member(0, 0, 900, 0, "F");
    partner = partnerQuery();
    TFormDM::PostMemberBill(*partner, *bill(100, 100, 0, 0), 1);
    EXPECT_EQ(partner->asString("HYJB"), QStringLiteral("01"));
}

// Account 1221 comes first by ID and contains the name looked for, but the exact name in 1122
// wins. Only without an exact match does a name that contains the text count, and without either
// the code is empty.
TEST_P(PostingsTest, AccountRolesExactNameFirst) {
    exec("delete from GG_KM");
    exec("insert into GG_KM(ID,KMMC,KMBM) values(1,'其他应收账款','1221')");
    exec("insert into GG_KM(ID,KMMC,KMBM) values(2,'应收账款','1122')");
    exec("insert into GG_KM(ID,KMMC,KMBM) values(3,'主营业务收入','6001')");
    exec("insert into GG_KM(ID,KMMC,KMBM) values(4,'其他业务收入','6051')");
    EXPECT_EQ(TFormDM::FindAccountCode("应收账款"), QStringLiteral("1122"));
    EXPECT_EQ(TFormDM::FindAccountCode("业务收入"), QStringLiteral("6001")); // the first row
    EXPECT_EQ(TFormDM::FindAccountCode("本年利润"), QString());
}

// Only audited opening lines dated in the asked year count, so the large amounts of Q2 and Q3
// would show up at once if a filter were lost. The figures are laid over the account rows for
// display and must never be saved with them.
TEST_P(PostingsTest, OpeningBalancesOfAYear) {
    exec("delete from BM_KM");
    exec("insert into BM_KM(ID,BM,MC,CC,NC_JF,NC_DF,LJ_JF,LJ_DF,NC,YE) "
         "values('1001','1001','库存现金',1,0,0,0,0,0,0)");
    exec("insert into BM_KM(ID,BM,MC,CC,NC_JF,NC_DF,LJ_JF,LJ_DF,NC,YE) "
         "values('2202','2202','应付账款',1,0,0,0,0,7,7)");
    exec("insert into BM_KM(ID,BM,MC,CC,NC_JF,NC_DF,LJ_JF,LJ_DF,NC,YE) "
         "values('220201','220201','货款',2,0,0,0,0,0,0)");
    // The date goes into the SQL text, so the dialect has to write it in the engine's own form.
    const Dialect& d = set->db().dialect();
    exec("insert into QCKMD_ZB(ID,RQ,SH) values('Q1'," + d.dateLiteral(QDate(2026, 1, 1)) +
         ",'T')");
    exec("insert into QCKMD_ZB(ID,RQ,SH) values('Q2'," + d.dateLiteral(QDate(2026, 1, 2)) +
         ",'F')");
    exec("insert into QCKMD_ZB(ID,RQ,SH) values('Q3'," + d.dateLiteral(QDate(2025, 1, 2)) +
         ",'T')");
    // LJ_JF and LJ_DF are always 1 and 2 here. FX holds a Chinese character, so it is converted
    // from UTF-8, unlike the plain ASCII codes.
    auto line = [&](const char* id, const char* kmid, const char* fx, double ncJf, double ncDf,
                    double yeJf, double yeDf) {
        exec("insert into QCKMD_MX(ID,KMID,KMBM,FX,NC_JF,NC_DF,LJ_JF,LJ_DF,YE_JF,YE_DF) "
             "values(?,?,?,?,?,?,1,2,?,?)",
             {QString::fromLatin1(id), QString::fromLatin1(kmid), QString::fromLatin1(kmid),
              QString::fromUtf8(fx), ncJf, ncDf, yeJf, yeDf});
    };
    line("Q1", "1001", "借", 300, 100, 250, 0);
    line("Q1", "2202", "贷", 0, 500, 40, 40);   // equal debit and credit: YE stays
    line("Q2", "1001", "借", 9000, 0, 9000, 0); // not audited
    line("Q3", "1001", "借", 8000, 0, 8000, 0); // another year

    Dataset accounts(&set->db());
    accounts.setSql("select * from BM_KM order by ID");
    // The dataset has only its SQL so far; this call opens it, fills in the figures and leaves it
    // on the first row.
    TFormDM::LoadOpeningBalances(accounts, "fc", 2026);
    EXPECT_EQ(accounts.recNo(), 1);
    // The name is indented by two spaces per level in CC, so level 1 gets two and level 2 gets
    // four.
    EXPECT_EQ(accounts.asString("MC"), QStringLiteral("  库存现金"));
    EXPECT_DOUBLE_EQ(accounts.asFloat("NC_JF"), 300);
    EXPECT_DOUBLE_EQ(accounts.asFloat("LJ_DF"), 2);
    // The sign follows FX: a debit account shows 300 - 100 = 200, and the credit account 2202
    // shows 500 - 0 = 500.
    EXPECT_DOUBLE_EQ(accounts.asFloat("NC"), 200);
    EXPECT_DOUBLE_EQ(accounts.asFloat("YE"), 250);
    ASSERT_TRUE(accounts.locate("ID", "2202"));
    EXPECT_DOUBLE_EQ(accounts.asFloat("NC"), 500);
    EXPECT_DOUBLE_EQ(accounts.asFloat("YE"), 7);
    ASSERT_TRUE(accounts.locate("ID", "220201"));
    EXPECT_EQ(accounts.asString("MC"), QStringLiteral("    货款"));

    // The shown names and sums are no changes: a save of another edit writes only that edit.
    EXPECT_FALSE(accounts.hasPendingChanges());
    EXPECT_EQ(accounts.pendingCount(), 0);
    ASSERT_TRUE(accounts.locate("ID", "1001"));
    // This real edit shares its row with the shown figures, which is the case where they could
    // slip into the save.
    accounts.setValue("BM", "1001X");
    accounts.post();
    EXPECT_EQ(accounts.pendingCount(), 1);
    accounts.applyUpdates();
    EXPECT_FALSE(accounts.hasPendingChanges());
    // Reads the saved row from the database. Numbers go through double so that both engines give
    // the same text, and the check inside is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    const auto row = [&](const char* id) {
        QSqlQuery q = set->db().exec("select BM,MC,NC_JF,LJ_DF,NC,YE from BM_KM where ID=?",
                                     {QString::fromLatin1(id)});
        EXPECT_TRUE(q.next()) << id;
        return QStringList{q.value(0).toString(),
                           q.value(1).toString(),
                           QString::number(q.value(2).toDouble()),
                           QString::number(q.value(3).toDouble()),
                           QString::number(q.value(4).toDouble()),
                           QString::number(q.value(5).toDouble())};
    };
    EXPECT_EQ(row("1001"), (QStringList{"1001X", "库存现金", "0", "0", "0", "0"}));
    EXPECT_EQ(row("2202"), (QStringList{"2202", "应付账款", "0", "0", "7", "7"}));
    EXPECT_EQ(row("220201"), (QStringList{"220201", "货款", "0", "0", "0", "0"}));
    EXPECT_EQ(accounts.asString("MC"), QStringLiteral("  库存现金")); // still shown

    // Loading again replaces the overlay with the stored rows, so the indent and the sums are
    // gone.
    TFormDM::LoadOpeningBalances(accounts, "", 0);
    EXPECT_EQ(accounts.asString("MC"), QStringLiteral("库存现金"));
    EXPECT_DOUBLE_EQ(accounts.asFloat("NC"), 0);
    // Without a mode and a year nothing is shown-only: edits of the names are saved.
    accounts.setValue("MC", "现金");
    // The row is still being edited here; applyUpdates saves it without a separate post().
    accounts.applyUpdates();
    EXPECT_EQ(row("1001")[1], QStringLiteral("现金"));
}

// Eight tills audit sales against one member at the same time, each on its own connection to
// the account set: every posting must survive.
TEST_P(PostingsTest, EightTillsPostingToOnePartner) {
    TestAccountSet& set = *this->set;
    ServerDate = QDate(2026, 12, 21);
    set.db().exec("insert into BM_WLDW(BM,MC,DWLX,YINSYE,YUSYE,YINFYE,YUFYE,WLYE,SJ_FLAG,LJXF,"
                  "LJJF,DXJF,SYJF,CARD_CZ,CARD_XF,CARD_YE) "
                  "values('H1','王五',3,0,0,0,0,0,'F',0,0,0,0,0,0,0)");
    const ConnectionParams params = set.params();
    constexpr int kTills = 8;
    constexpr int kSales = 20;
    // A Qt database connection may be used only in the thread that opened it, so a till opens its
    // own. Failures come back as texts, to be checked after the threads have ended.
    const QStringList errors = runConcurrently(kTills, [&](int t) {
        Connection conn;
        conn.open(params);
        Dataset bill(&conn);
        bill.open("select * from XSD_ZB where 1=0");
        bill.append();
        for (int i = 0; i < kSales; ++i) {
            // Amounts differ by till, from 1.25 to 1.32, so a lost posting changes the total.
            const double amount = 1.25 + t * 0.01;
            bill.setValue("YJS", amount);
            bill.setValue("BCJF", 1);
            bill.setValue("DXJF", 0);
            bill.setValue("CZJE", 0);
            Dataset partner(&conn);
            partner.setSql("select * from BM_WLDW where BM=?");
            partner.addParam(QStringLiteral("H1"));
            // Even tills read before the audit starts, as a window does; odd ones after the
            // audit has written (its bill's lock), as a posting does.
            if (t % 2 == 0)
                partner.open();
            TransactionScope scope(conn);
            if (t % 2 == 1) {
                // Sets LSH to its own value, so it writes without changing a number.
                conn.run("update GG_LSH set LSH=LSH where YGBM=?", {QStringLiteral("none")});
                conn.lockRow("XSD_ZB", "ID", QStringLiteral("none"));
                partner.open();
            }
            // ReadAfresh replaces a row that was read before the transaction. Otherwise an even
            // till would add to an old sum and overwrite what another till had posted meanwhile.
            TFormDM::AdjustPartnerBalance(partner, "YINSYE", TFormDM::AddAmount, amount,
                                          TFormDM::ReadAfresh);
            // Works on the row just read afresh, and both postings are then written by one
            // applyUpdates inside the transaction.
            TFormDM::PostMemberBill(partner, bill, 1);
            QThread::usleep(500); // widen the window between read and write
            partner.applyUpdates();
            scope.commit();
        }
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // The expected sum is 20 * (8 * 1.25 + 0.28) = 205.6. The comparison allows a tiny difference
    // because the tills add their amounts in no fixed order.
    double expected = 0;
    for (int t = 0; t < kTills; ++t)
        expected += kSales * (1.25 + t * 0.01);
    const auto value = [&](const char* field) {
        return set.db()
            .scalar(
                QStringLiteral("select %1 from BM_WLDW where BM='H1'").arg(QLatin1String(field)))
            .toDouble();
    };
    EXPECT_NEAR(value("YINSYE"), expected, 1e-9);
    // The other three balances stay 0, so the net balance must equal YINSYE.
    EXPECT_NEAR(value("WLYE"), expected, 1e-9);
    EXPECT_NEAR(value("LJXF"), expected, 1e-9);
    // One point per sale makes this a plain count of postings: 8 * 20 = 160.
    EXPECT_NEAR(value("LJJF"), kTills * kSales, 1e-9);
}

// The engine name becomes part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Engines, PostingsTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
