#include "tests/hr/assets/FixedAssetFixture.h"

#include "ledger/vouchers/AccountingVoucher.h"
#include "platform/core/DateFormats.h"

namespace {

using namespace AssetTexts;

// The card formulas as the fields are typed: cost, depreciation before entry, residual, life.
TEST_P(FixedAssetTest, CardFormulasFollowTheTypedFields) {
    struct Case {
        double org, lastValue, net, life;
        QVariant remainder, perValue, perRate, netRate;
    };
    const Case cases[] = {
        {12000, 0, 600, 60, 12000.0, 190.0, 1.67, 5.0},
        {12000, 1000, 600, 60, 11000.0, 173.33, 1.67, 5.0},
        {12000, 0, 600, 0, 12000.0, QVariant(), QVariant(), 5.0},
        {12000, 1000, 11000, 60, 11000.0, QVariant(), QVariant(), 91.67},
        {12000, 1000, 12000, 60, 11000.0, QVariant(), QVariant(), 100.0},
    };
    for (const Case& c : cases) {
        FixedAssetCard card(db(), kAdd);
        ASSERT_TRUE(card.lookUp("N1", ServerDate).warning.isEmpty());
        Card d;
        d.org = c.org;
        d.lastValue = c.lastValue;
        d.net = c.net;
        d.life = c.life;
        fill(card, d);
        const Dataset& k = card.card;
        EXPECT_DOUBLE_EQ(k.asFloat("RemainderValue"), c.remainder.toDouble()) << c.lastValue;
        EXPECT_DOUBLE_EQ(k.asFloat("AccDepValue"), c.lastValue);
        for (const auto& [field, want] :
             {std::pair{"PerValue", c.perValue}, std::pair{"PerRate", c.perRate},
              std::pair{"NetRate", c.netRate}}) {
            if (want.isValid())
                EXPECT_DOUBLE_EQ(k.asFloat(field), want.toDouble()) << field << " " << c.net;
            else
                EXPECT_TRUE(k.isNull(field)) << field << " " << c.net;
        }
    }
    // A cost of 0 leaves the residual rate as it was.
    FixedAssetCard card(db(), kAdd);
    card.lookUp("N2", ServerDate);
    card.card.edit();
    card.card.setValue("NetRate", 7);
    card.card.setValue("NetValue", 100);
    card.fieldChanged("NetValue");
    EXPECT_DOUBLE_EQ(card.card.asFloat("NetRate"), 7);
    // Periods before entry become the accumulated periods.
    card.card.setValue("LastDepPerid", 58);
    card.fieldChanged("LastDepPerid");
    EXPECT_DOUBLE_EQ(card.card.asFloat("AccDepPerid"), 58);
}

// The save checks stop in their order, each on its sheet and field; "不计提折旧" skips the
// depreciation checks.
TEST_P(FixedAssetTest, SaveChecksStopInTheirOrder) {
    FixedAssetCard card(db(), kAdd);
    ASSERT_TRUE(card.lookUp("A1", ServerDate).warning.isEmpty());
    Dataset& k = card.card;
    k.edit();
    k.setValue("AddMode", QVariant());
    k.setValue("UseState", QVariant());
    struct Step {
        const char* field;
        QVariant value;
        const char* message;
        int sheet;
    };
    const Step steps[] = {
        {"TypeCode", "01", "还没有填写[资产类别]呢！", 0},
        {"AddMode", QStringLiteral("购入"), "还没有填写[增加方式]呢！", 0},
        {"UseState", QStringLiteral("使用中"), "还没有填写[使用情况]呢！", 1},
        {"UseDept", QStringLiteral("总部"), "还没有填写[使用部门]呢！", 1},
        {"FaSubCode", "1601", "还没有填写[固定资产科目]呢！", 0},
        {"AccDepSubCode", "1602", "还没有填写[固累计折旧科目]呢！", 0},
        {"DepExpSubCode", "550201", "还没有填写[折旧费用科目]呢！", 0},
        {"OrgValue", 5000, "还没有填写[原值]呢！", 1},
        {"LifeSpan", 36, "还没有填写[从入账日期起预计使用期间数]呢！", 1},
    };
    for (const Step& s : steps) {
        const FixedAssetCard::Refusal r = card.save(inputs(QDate(2026, 3, 1)));
        EXPECT_EQ(r.message, QString::fromUtf8(s.message));
        EXPECT_EQ(r.field, QLatin1String(s.field));
        EXPECT_EQ(r.sheet, s.sheet) << s.field;
        k.edit();
        k.setValue(s.field, s.value);
    }
    EXPECT_FALSE(card.save(inputs(QDate(2026, 3, 1))));
    EXPECT_EQ(scalar("select ChangeType from FA_Change where FaCode='A1'").toString(),
              QStringLiteral("增加:购入"));
    EXPECT_DOUBLE_EQ(number("select OrgValueDedit from FA_Change where FaCode='A1'"), 5000);

    // The workload method names its life by its own label.
    FixedAssetCard work(db(), kAdd);
    work.lookUp("W1", ServerDate);
    Card d;
    d.depMode = kWorkload;
    d.life = 0;
    fill(work, d);
    EXPECT_EQ(work.save(inputs(QDate(2026, 3, 1))).message,
              QStringLiteral("还没有填写[从入账日期起预计使用工作量]呢！"));

    // Without depreciation: no depreciation accounts, cost or life needed.
    FixedAssetCard plain(db(), kAdd);
    plain.lookUp("P1", ServerDate);
    Dataset& p = plain.card;
    p.edit();
    p.setValue("TypeCode", "01");
    p.setValue("UseDept", QStringLiteral("总部"));
    p.setValue("FaSubCode", "1601");
    p.setValue("DepMode", kNoDepreciation);
    EXPECT_FALSE(plain.save(inputs(QDate(2026, 3, 1))));
    EXPECT_EQ(scalar("select InState from FA_Info where Code='P1'").toString(), kInRegister);
    // A new card starts with the category last set in the window.
    plain.lookUp("P2", ServerDate);
    EXPECT_EQ(plain.card.asString("TypeCode"), QStringLiteral("01"));
}

// The code look-up by mode: an existing code in 增加, an unknown one in 减少 and 修改, a retired
// card in 减少; a retired card is edited as its cut in 修改.
TEST_P(FixedAssetTest, LookUpRefusesByMode) {
    addCard({});
    FixedAssetCard add(db(), kAdd);
    EXPECT_EQ(add.lookUp("A1", ServerDate).warning, QStringLiteral("该[固定资产编号]已存在！"));
    EXPECT_FALSE(add.loaded());
    for (const QString& mode : {kCut, kEdit}) {
        FixedAssetCard c(db(), mode);
        EXPECT_EQ(c.lookUp("ZZ", ServerDate).warning, QStringLiteral("该[固定资产编号]不存在！"));
        EXPECT_FALSE(c.loaded());
    }
    FixedAssetCard edit(db(), kEdit);
    const FixedAssetCard::LookUp found = edit.lookUp("A1", ServerDate);
    EXPECT_EQ(edit.kind(), AssetChangeKind::Addition);
    EXPECT_EQ(found.inDate, QDate(2026, 2, 10));
    EXPECT_EQ(edit.change.asString("ChangeType"), QStringLiteral("增加:购入"));
    // A new entry date and add mode move the one addition record with them.
    edit.card.edit();
    edit.card.setValue("AddMode", QStringLiteral("自建"));
    ASSERT_FALSE(edit.save(inputs(QDate(2026, 2, 20))));
    EXPECT_EQ(rowsOf({"select ChangeType from FA_Change"}), QStringList{"增加:自建"});
    EXPECT_EQ(DateFormats::fromDbValue(scalar("select ChangeDate from FA_Change")).date(),
              QDate(2026, 2, 20));

    FixedAssetCard cut(db(), kCut);
    ASSERT_TRUE(cut.lookUp("A1", ServerDate).warning.isEmpty());
    EXPECT_EQ(cut.kind(), AssetChangeKind::Cut);
    EXPECT_TRUE(cut.change.isNull("ChangeType")); // a new cut record
    EXPECT_EQ(cut.save(inputs(QDate(2026, 2, 10))).message,
              QStringLiteral("还没有填写[减少方式]呢！"));
    EXPECT_EQ(scalar("select InState from FA_Info where Code='A1'").toString(), kInRegister);
    cut.card.edit();
    cut.card.setValue("CutMode", QStringLiteral("报废"));
    ASSERT_FALSE(cut.save(inputs(QDate(2026, 2, 10), QDate(2026, 3, 12))));
    EXPECT_EQ(scalar("select InState from FA_Info where Code='A1'").toString(), kRetired);
    EXPECT_DOUBLE_EQ(number("select OrgValueCredit from FA_Change where ChangeType=?",
                            {QStringLiteral("减少:报废")}),
                     12000);

    FixedAssetCard again(db(), kCut);
    EXPECT_EQ(again.lookUp("A1", ServerDate).warning, QStringLiteral("该[固定资产编号]已退役！"));
    FixedAssetCard retired(db(), kEdit);
    EXPECT_EQ(retired.lookUp("A1", ServerDate).cutDate, QDate(2026, 3, 12));
    EXPECT_EQ(retired.kind(), AssetChangeKind::Cut);
    EXPECT_EQ(retired.change.asString("ChangeType"), QStringLiteral("减少:报废"));
}

// Deleting: the cut record returns the card to the register; a card depreciated since entry or
// with a standing voucher stays; a card goes with its change records and attachments.
TEST_P(FixedAssetTest, DeleteRefusalsAndWhatGoes) {
    addCard({});
    {
        FixedAssetCard c(db(), kEdit);
        c.lookUp("A1", ServerDate);
        c.attachments.append();
        c.attachments.setValue("Name", QStringLiteral("钱箱"));
        c.attachments.post();
        c.attachments.append();
        c.attachments.setValue("Name", QStringLiteral("打印机"));
        c.attachments.post();
        ASSERT_FALSE(c.save(inputs(QDate(2026, 2, 10))));
    }
    EXPECT_EQ(rowsOf({"select FaCode,SN,Name from FA_Attachment order by SN"}),
              (QStringList{"A1|1|钱箱", "A1|2|打印机"}));
    FixedAssetCard cut(db(), kCut);
    cut.lookUp("A1", ServerDate);
    cut.card.edit();
    cut.card.setValue("CutMode", QStringLiteral("出售"));
    ASSERT_FALSE(cut.save(inputs(QDate(2026, 2, 10))));
    ASSERT_EQ(cut.deleteRefusal(), QString());
    cut.remove();
    EXPECT_EQ(rowsOf({"select InState,CutMode,CutDate from FA_Info"}), QStringList{"在册||"});
    EXPECT_EQ(rowsOf({"select ChangeType from FA_Change"}), QStringList{"增加:购入"});

    // Depreciated since entry: the card stays, its cut record could go; its entry and
    // depreciation inputs stay as booked, its identity may change.
    exec("update FA_Info set AccDepValue=190 where Code='A1'");
    FixedAssetCard edit(db(), kEdit);
    edit.lookUp("A1", ServerDate);
    EXPECT_EQ(edit.deleteRefusal(), QStringLiteral("该固定资产已计提折旧，不能删除！"));
    EXPECT_THROW(edit.remove(), DbError);
    edit.card.edit();
    edit.card.setValue("OrgValue", 13000);
    EXPECT_EQ(edit.save(inputs(QDate(2026, 2, 10))).field, QStringLiteral("OrgValue"));
    edit.card.setValue("OrgValue", 12000);
    EXPECT_EQ(edit.save(inputs(QDate(2026, 2, 11))).message,
              QStringLiteral("该固定资产已计提折旧，不能修改入账和折旧信息！"));
    edit.card.edit();
    edit.card.setValue("Name", QStringLiteral("收款机"));
    EXPECT_FALSE(edit.save(inputs(QDate(2026, 2, 10))));
    EXPECT_EQ(scalar("select Name from FA_Info").toString(), QStringLiteral("收款机"));
    exec("update FA_Info set AccDepValue=0 where Code='A1'");

    // A standing voucher blocks; a number whose voucher is gone does not.
    exec("update FA_Change set VoucherNumber='V1'");
    exec("insert into JZPZ_ZB(ID,RQ,SH) values('V1','2026-03-01','F')");
    FixedAssetCard booked(db(), kEdit);
    booked.lookUp("A1", ServerDate);
    EXPECT_EQ(booked.deleteRefusal(), QStringLiteral("该固定资产已生成记账凭证，不能删除！"));
    exec("delete from JZPZ_ZB");
    EXPECT_EQ(booked.deleteRefusal(), QString());
    booked.remove();
    EXPECT_EQ(number("select count(*) from FA_Attachment"), 0);
    EXPECT_EQ(number("select count(*) from FA_Change"), 0);
    EXPECT_EQ(number("select count(*) from FA_Info"), 0);
}

// The change voucher: series 4, dated by the change, run twice it keeps its number and rewrites
// its lines; once audited only the change record is written; a cut credits the asset.
TEST_P(FixedAssetTest, ChangeVoucherFollowsTheChange) {
    Card d;
    d.lastValue = 1000;
    addCard(d);
    FixedAssetCard c(db(), kEdit);
    const FixedAssetCard::LookUp found = c.lookUp("A1", ServerDate);
    const FixedAssetCard::Inputs in = inputs(found.inDate);
    ASSERT_FALSE(c.save(in));
    const QString no = c.writeVoucher(ServerDate, OperatorName, UserCode);
    EXPECT_EQ(no, QStringLiteral("260314000400001"));
    EXPECT_EQ(rowsOf({"select ID,PZH,PZZ,ZDR,SHR,DJLX,SH from JZPZ_ZB"}),
              QStringList{no + "|" + no + "|记帐|管理员|管理员|SG|F"});
    EXPECT_EQ(DateFormats::fromDbValue(scalar("select RQ from JZPZ_ZB")).date(),
              QDate(2026, 2, 10));
    auto lines = [&] {
        Dataset q(&db());
        q.open("select XH,KMBM,KM1BM,KMQC,JFJE,DFJE,ZY from JZPZ_MX order by XH");
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(q.asInteger("XH"))
                       .arg(q.asString("KMBM"), q.asString("KM1BM"), q.asString("KMQC"))
                       .arg(q.asFloat("JFJE"))
                       .arg(q.asFloat("DFJE"))
                       .arg(q.asString("ZY"));
        return out;
    };
    const QStringList first = {"1|1601|1601|固定资产|12000|0|固定资产修改:购入",
                               "2|1602|1602|累计折旧|0|1000|固定资产修改:购入"};
    EXPECT_EQ(lines(), first);
    EXPECT_EQ(rowsOf({"select VoucherWord,VoucherNumber from FA_Change"}), QStringList{"记|" + no});

    // Again after a change of cost: the same number, the same two lines rewritten.
    c.card.edit();
    c.card.setValue("OrgValue", 15000);
    c.fieldChanged("OrgValue");
    ASSERT_FALSE(c.save(in));
    EXPECT_EQ(c.writeVoucher(ServerDate, OperatorName, UserCode), no);
    EXPECT_EQ(lines(), (QStringList{"1|1601|1601|固定资产|15000|0|固定资产修改:购入",
                                    "2|1602|1602|累计折旧|0|1000|固定资产修改:购入"}));
    EXPECT_EQ(number("select count(*) from JZPZ_ZB"), 1);

    // Audited: only the change record is written.
    exec("update JZPZ_ZB set SH='T'");
    c.card.edit();
    c.card.setValue("OrgValue", 16000);
    c.fieldChanged("OrgValue");
    ASSERT_FALSE(c.save(in));
    const QStringList before = rowsOf({"select * from JZPZ_ZB", "select * from JZPZ_MX"});
    EXPECT_EQ(c.writeVoucher(ServerDate, OperatorName, UserCode), no);
    EXPECT_EQ(rowsOf({"select * from JZPZ_ZB", "select * from JZPZ_MX"}), before);

    // A cut: the asset credited with its cost, accumulated depreciation debited.
    exec("update FA_Info set AccDepValue=1190 where Code='A1'");
    FixedAssetCard cut(db(), kCut);
    cut.lookUp("A1", ServerDate);
    cut.card.edit();
    cut.card.setValue("CutMode", QStringLiteral("报废"));
    ASSERT_FALSE(cut.save(inputs(QDate(2026, 2, 10), QDate(2026, 3, 12))));
    const QString cutNo = cut.writeVoucher(ServerDate, OperatorName, UserCode);
    EXPECT_EQ(cutNo, QStringLiteral("260314000400002"));
    Dataset q(&db());
    q.open("select XH,KMBM,JFJE,DFJE,ZY from JZPZ_MX where ID=? order by XH", {cutNo});
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.asString("KMBM"), QStringLiteral("1601"));
    EXPECT_DOUBLE_EQ(q.asFloat("DFJE"), 16000);
    EXPECT_EQ(q.asString("ZY"), QStringLiteral("固定资产减少:报废"));
    q.next();
    EXPECT_EQ(q.asString("KMBM"), QStringLiteral("1602"));
    EXPECT_DOUBLE_EQ(q.asFloat("JFJE"), 1190);
    EXPECT_EQ(DateFormats::fromDbValue(scalar("select RQ from JZPZ_ZB where ID=?", {cutNo})).date(),
              QDate(2026, 3, 12));
}

// No accumulated-depreciation line without depreciation before entry; with enabled books a
// change dated before the current period is refused.
TEST_P(FixedAssetTest, ChangeVoucherWithoutDepreciationAndClosedPeriod) {
    addCard({});
    FixedAssetCard c(db(), kEdit);
    c.lookUp("A1", ServerDate);
    ASSERT_FALSE(c.save(inputs(QDate(2026, 2, 10))));
    c.writeVoucher(ServerDate, OperatorName, UserCode);
    EXPECT_EQ(number("select count(*) from JZPZ_MX"), 1);
    TFormDM::options.AccountSetEnabled = true;
    TFormDM::options.StartYear = 2026;
    TFormDM::options.CurrentMonth = 3;
    EXPECT_EQ(FixedAssetCard::voucherRefusal(c.voucherDate(inputs(QDate(2026, 2, 10)))),
              QStringLiteral("当前会计期间是2026年3月，[凭证日期]不能早于2026-03-01！"));
    EXPECT_EQ(FixedAssetCard::voucherRefusal(c.voucherDate(inputs(QDate(2026, 3, 1)))), QString());
    const QStringList before = tables();
    EXPECT_THROW(c.writeVoucher(ServerDate, OperatorName, UserCode), DbError);
    EXPECT_EQ(tables(), before);
    TFormDM::options.AccountSetEnabled = false;
}

// A failure at any statement of a save, a delete and a voucher leaves every table as it was.
TEST_P(FixedAssetTest, EveryFailedStatementOfTheCardStepsChangesNothing) {
    addCard({});
    // Each step prepared outside the fault count, then failed at every statement until it goes
    // through.
    auto sweep = [&](const std::function<void()>& prepare, const std::function<void()>& step) {
        int k = 1;
        const QStringList before = tables();
        for (;; ++k) {
            prepare();
            db().failAtStatement(k);
            bool failed = false;
            try {
                step();
            } catch (const DbError&) {
                failed = true;
            }
            db().failAtStatement(0);
            if (!failed)
                break;
            EXPECT_EQ(tables(), before) << "statement " << k;
            if (HasFailure())
                return k;
        }
        return k;
    };
    std::unique_ptr<FixedAssetCard> c;
    auto newCard = [&] {
        c = std::make_unique<FixedAssetCard>(db(), kAdd);
        c->lookUp("A2", ServerDate);
        Card d;
        d.code = "A2";
        d.lastValue = 500;
        fill(*c, d);
        c->attachments.append();
        c->attachments.setValue("Name", QStringLiteral("钱箱"));
        c->attachments.post();
    };
    EXPECT_GT(sweep(newCard, [&] { ASSERT_FALSE(c->save(inputs(QDate(2026, 2, 1)))); }), 3);
    ASSERT_EQ(number("select count(*) from FA_Attachment where FaCode='A2'"), 1);

    auto loaded = [&](const QString& mode) {
        return [&, mode] {
            c = std::make_unique<FixedAssetCard>(db(), mode);
            c->lookUp("A2", ServerDate);
        };
    };
    EXPECT_GT(sweep(loaded(kEdit), [&] { c->writeVoucher(ServerDate, OperatorName, UserCode); }),
              4);
    EXPECT_EQ(number("select count(*) from JZPZ_MX"), 2);
    EXPECT_GT(sweep(
                  [&] {
                      loaded(kCut)();
                      c->card.edit();
                      c->card.setValue("CutMode", QStringLiteral("报废"));
                  },
                  [&] { ASSERT_FALSE(c->save(inputs(QDate(2026, 2, 1)))); }),
              2);
    exec("delete from JZPZ_MX");
    exec("delete from JZPZ_ZB");
    // Undo of the cut, then removal of the whole card.
    {
        FixedAssetCard retired(db(), kEdit);
        retired.lookUp("A2", ServerDate);
        ASSERT_EQ(retired.kind(), AssetChangeKind::Cut);
    }
    EXPECT_GT(sweep(loaded(kEdit), [&] { c->remove(); }), 2);
    EXPECT_EQ(scalar("select InState from FA_Info where Code='A2'").toString(), kInRegister);
    EXPECT_GT(sweep(loaded(kEdit), [&] { c->remove(); }), 3);
    EXPECT_EQ(number("select count(*) from FA_Info where Code='A2'"), 0);
    EXPECT_EQ(number("select count(*) from FA_Attachment"), 0);
}

FIXED_ASSET_ENGINES(FixedAssetTest);

} // namespace
