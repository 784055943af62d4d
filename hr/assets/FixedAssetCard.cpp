/*
 * Holds one asset card with its change record and attachments, from look-up through editing to
 * saving, removal and the accounting voucher. lookUp comes first: it opens the three datasets and
 * sets kind_, which with mode_ decides whether the later steps treat the card as an addition or a
 * cut. save copies the card's values into the change record, and writeVoucher takes its date,
 * accounts and amounts from that record and not from the card, so a save has to come before it.
 * Refusals come back as values from save and the refusal methods, but as DbError from remove and
 * writeVoucher.
 */
#include "hr/assets/FixedAssetCard.h"

#include "ledger/vouchers/AccountPath.h"
#include "ledger/vouchers/AccountingVoucher.h"
#include "ledger/vouchers/VoucherNumber.h"
#include "platform/core/DateFormats.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"

using namespace AssetTexts;

namespace {

// Amounts are compared after this rounding too, so a difference below half a cent left by double
// arithmetic does not count as a change.
double round2(double v) {
    return TFormDM::RoundTo(2, QString(), v);
}

// These columns have the same names in FA_Info and FA_Change, which lets save copy them by one
// name. A column added here must exist in both tables.
const char* const kAccountColumns[] = {"FaSubCode",     "FaSubName",     "AccDepSubCode",
                                       "AccDepSubName", "DepExpSubCode", "DepExpSubName"};

} // namespace

// The insert handler captures this and reads the card's code, so the object must stay where it was
// built, and the card must be open before an attachment is added.
FixedAssetCard::FixedAssetCard(Connection& conn, const QString& mode)
    : card(&conn), change(&conn), attachments(&conn), conn_(conn), mode_(mode) {
    // A new attachment numbers on after the highest serial (a gap left by a deleted row is
    // never reused, so two rows never share a key).
    attachments.afterInsert = [this](Dataset& rows) {
        // With serials 1, 2 and 5 the new row gets 6; an empty list starts at 1.
        int last = 0;
        for (int r = 0; r < rows.recordCount(); ++r)
            last = qMax(last, rows.valueAt(r, QStringLiteral("SN")).toInt());
        rows.setValue(QStringLiteral("SN"), last + 1);
        rows.setValue(QStringLiteral("FaCode"), card.value(QStringLiteral("Code")));
    };
}

void FixedAssetCard::close() {
    card.close();
    change.close();
    attachments.close();
    kind_ = AssetChangeKind::None;
}

// Every kind but Cut, None included, gives the addition text. openChange searches by this text, so
// kind_ has to be set before it is called.
QString FixedAssetCard::kindText() const {
    return kind_ == AssetChangeKind::Cut ? kCut : kAdd;
}

// Starts by closing the previous card, so after a refusal or an empty code nothing is loaded and
// kind_ is None. An unknown code is accepted only in add mode, and a known one only in the other
// modes. The returned dates are for the caller to show and hand back through Inputs; save takes
// them from there.
FixedAssetCard::LookUp FixedAssetCard::lookUp(const QString& code, const QDate& today) {
    close();
    LookUp result;
    if (code.isEmpty())
        return result;
    card.open(QStringLiteral("select * from FA_Info where Code=?"), {code});
    if (card.isEmpty()) {
        if (mode_ != kAdd) {
            card.close();
            result.warning = QStringLiteral("该[固定资产编号]不存在！");
            return result;
        }
        // The new card exists only in the dataset until save applies it, so leaving the window
        // without saving adds no row to FA_Info.
        card.append();
        card.setValue(QStringLiteral("Code"), code);
        card.setValue(QStringLiteral("TypeCode"),
                      lastTypeCode.isEmpty() ? QVariant() : QVariant(lastTypeCode));
        card.setValue(QStringLiteral("AddMode"), QStringLiteral("购入"));
        card.setValue(QStringLiteral("UseState"), QStringLiteral("使用中"));
        card.setValue(QStringLiteral("InState"), kInRegister);
        card.setValue(QStringLiteral("DepMode"), kStraightLine);
        card.post();
        kind_ = AssetChangeKind::Addition;
        result.inDate = result.useDate = today;
    } else {
        if (mode_ == kAdd) {
            card.close();
            result.warning = QStringLiteral("该[固定资产编号]已存在！");
            return result;
        }
        if (mode_ == kCut) {
            // A filled CutMode is the sign of an earlier cut, so the same card cannot be cut a
            // second time. remove clears the column again when a cut is undone.
            if (!card.asString(QStringLiteral("CutMode")).isEmpty()) {
                card.close();
                result.warning = QStringLiteral("该[固定资产编号]已退役！");
                return result;
            }
            kind_ = AssetChangeKind::Cut;
            result.cutDate = today;
        } else if (card.asString(QStringLiteral("InState")) != kInRegister) {
            // Outside cut mode a card no longer in register opens on its cut record, so saving it
            // changes the cut and not the original addition.
            kind_ = AssetChangeKind::Cut;
            result.cutDate = DateFormats::fromDbValue(card.value(QStringLiteral("CutDate"))).date();
        } else {
            kind_ = AssetChangeKind::Addition;
        }
        result.inDate = DateFormats::fromDbValue(card.value(QStringLiteral("InDate"))).date();
        result.useDate = DateFormats::fromDbValue(card.value(QStringLiteral("UseDate"))).date();
    }
    // This has to follow the choice of kind_, which selects the change record to load.
    openChange(code);
    attachments.open(QStringLiteral("select * from FA_Attachment where FaCode=? order by SN"),
                     {code});
    return result;
}

// Loads the card's change record of the current kind, or appends one so that save always has a row
// to fill. The match is on the start of ChangeType because save writes the mode of adding or
// cutting after a colon.
void FixedAssetCard::openChange(const QString& code) {
    change.open(QStringLiteral("select * from FA_Change where FaCode=? and ") +
                    Dialect::like(QStringLiteral("ChangeType")),
                {code, Dialect::likeValue(kindText(), Dialect::Match::Prefix)});
    if (change.isEmpty()) {
        change.append();
        change.setValue(QStringLiteral("FaCode"), code);
        change.post();
    }
}

// Recomputes the values that depend on the edited field; other fields change nothing. Rule 3
// renews RemainderValue and then runs on into the rest, while rule 4 starts from the remainder as
// it stands. With OrgValue 12000, AccDepValue 2000, NetValue 400 and LifeSpan 48, the remainder is
// 10000, the base 9600, PerValue 200, PerRate 2.08 and NetRate 3.33.
void FixedAssetCard::fieldChanged(const QString& field) {
    auto num = [this](const char* f) { return card.asFloat(QLatin1String(f)); };
    auto set = [this](const char* f, const QVariant& v) { card.setValue(QLatin1String(f), v); };
    if (card.state() != Dataset::Edit && card.state() != Dataset::Insert)
        card.edit();
    int rule = 0;
    if (field == QLatin1String("LastDepPerid")) {
        set("AccDepPerid", card.value(QStringLiteral("LastDepPerid")));
        return;
    }
    // The depreciation before entry is also the starting point of the accumulated value, so typing
    // it overwrites AccDepValue. For a card the month audits have already charged, save refuses
    // such a change in edit mode.
    if (field == QLatin1String("LastDepValue")) {
        set("AccDepValue", card.value(QStringLiteral("LastDepValue")));
        rule = 3;
    } else if (field == QLatin1String("OrgValue")) {
        rule = 3;
    } else if (field == QLatin1String("LifeSpan") || field == QLatin1String("NetValue")) {
        rule = 4;
    } else {
        return;
    }
    if (rule == 3)
        set("RemainderValue", round2(num("OrgValue") - num("AccDepValue")));
    const double base = num("RemainderValue") - num("NetValue");
    const double life = num("LifeSpan");
    // Without a positive life and a positive amount to spread there is no charge per period. The
    // columns are emptied so that figures from earlier input do not remain, and the division by
    // zero is avoided.
    if (life > 0 && base > 0) {
        const double per = round2(base / life);
        set("PerValue", per);
        set("PerRate", round2(per / base * 100));
    } else {
        set("PerValue", QVariant());
        set("PerRate", QVariant());
    }
    if (num("OrgValue") != 0)
        set("NetRate", round2(num("NetValue") / num("OrgValue") * 100));
}

// LastDepValue is what was taken before entry and AccDepValue the running total, so a higher total
// means charges since then: 2000 against 2200 gives true, 2000 against 2000 false. A card not yet
// stored gives false.
bool FixedAssetCard::depreciatedSinceEntry() const {
    if (!loaded())
        return false;
    // As stored: what the month audits carried, not what is being typed.
    Dataset stored(&conn_);
    stored.open(QStringLiteral("select AccDepValue,LastDepValue from FA_Info where Code=?"),
                {card.value(QStringLiteral("Code"))});
    if (stored.isEmpty())
        return false;
    return round2(stored.asFloat(QStringLiteral("AccDepValue"))) >
           round2(stored.asFloat(QStringLiteral("LastDepValue")));
}

FixedAssetCard::Labels FixedAssetCard::labelsOf(const QString& depMode) {
    Labels l;
    if (depMode == kWorkload) {
        l.life = QStringLiteral("从入账日期起预计使用工作量：");
        l.rate = QStringLiteral("单位工作量折旧率：");
        l.amount = QStringLiteral("单位工作量折旧额：");
        l.before = QStringLiteral("入账前已提折旧工作量：");
        l.workUnitShown = true;
    } else {
        l.life = QStringLiteral("从入账日期起预计使用期间数：");
        l.rate = QStringLiteral("每期折旧率：");
        l.amount = QStringLiteral("每期折旧额：");
        l.before = QStringLiteral("入账前已提折旧期间数：");
    }
    return l;
}

// Checks the input, fills the change record from the card and writes all three datasets. A refusal
// names the sheet and field concerned and returns before anything reaches the database, though
// values already set stay in the datasets. With no card loaded it does nothing and returns an
// empty refusal.
FixedAssetCard::Refusal FixedAssetCard::save(const Inputs& in) {
    if (!loaded())
        return {};
    if (!changeLoaded())
        openChange(card.asString(QStringLiteral("Code")));
    auto text = [this](const char* f) { return card.asString(QLatin1String(f)); };
    auto setCard = [this](const char* f, const QVariant& v) { card.setValue(QLatin1String(f), v); };
    auto setChange = [this](const char* f, const QVariant& v) {
        change.setValue(QLatin1String(f), v);
    };
    auto copy = [&](const char* to, const char* from) {
        setChange(to, card.value(QLatin1String(from)));
    };
    if (card.state() != Dataset::Edit && card.state() != Dataset::Insert)
        card.edit();
    if (change.state() != Dataset::Edit && change.state() != Dataset::Insert)
        change.edit();
    const bool addition = mode_ == kAdd || kind_ == AssetChangeKind::Addition;
    // This runs before InDate is set on the card, which is why the typed date is passed along. In
    // add mode there is no stored card to compare with.
    if (addition && mode_ == kEdit) {
        const Refusal locked = lockedEntryChanged(in.inDate);
        if (locked)
            return locked;
    }
    if (addition) {
        setCard("InDate", in.inDate);
        setCard("UseDate", in.useDate);
        setCard("TypeName", in.typeName);
        struct Check {
            const char* field;
            int sheet;
            const char* caption;
        };
        const Check basic[] = {{"TypeCode", 0, "资产类别"},
                               {"AddMode", 0, "增加方式"},
                               {"UseState", 1, "使用情况"},
                               {"UseDept", 1, "使用部门"},
                               {"FaSubCode", 0, "固定资产科目"}};
        for (const Check& c : basic)
            if (text(c.field).isEmpty())
                return {QStringLiteral("还没有填写[%1]呢！").arg(QString::fromUtf8(c.caption)),
                        c.sheet, QLatin1String(c.field)};
        // A card without depreciation needs neither the two depreciation accounts nor an original
        // value and a life. For the others a zero value or life would leave nothing to compute the
        // periodic charge from.
        if (text("DepMode") != kNoDepreciation) {
            if (text("AccDepSubCode").isEmpty())
                return {QStringLiteral("还没有填写[固累计折旧科目]呢！"), 0,
                        QStringLiteral("AccDepSubCode")};
            if (text("DepExpSubCode").isEmpty())
                return {QStringLiteral("还没有填写[折旧费用科目]呢！"), 0,
                        QStringLiteral("DepExpSubCode")};
            if (round2(card.asFloat(QStringLiteral("OrgValue"))) == 0)
                return {QStringLiteral("还没有填写[原值]呢！"), 1, QStringLiteral("OrgValue")};
            if (card.asFloat(QStringLiteral("LifeSpan")) == 0) {
                QString label = labelsOf(text("DepMode")).life;
                // The label ends in a colon, which would otherwise stand inside the brackets of
                // the message.
                label.chop(1);
                return {QStringLiteral("还没有填写[%1]呢！").arg(label), 1,
                        QStringLiteral("LifeSpan")};
            }
        }
        setChange("ChangeDate", in.inDate);
        setChange("ChangeType", QStringLiteral("增加:") + text("AddMode"));
        copy("UseState", "UseState");
        copy("UseDept", "UseDept");
        copy("OrgValueDedit", "OrgValue");
        // An addition books only the depreciation from before entry. The later monthly charges get
        // vouchers of their own, so taking AccDepValue here would book them twice.
        copy("AccDepDedit", "LastDepValue");
        copy("DepMode", "DepMode");
        copy("LifeSpan", "LifeSpan");
        copy("NetValue", "NetValue");
    } else {
        // Checked before anything changes: a refused cut leaves the card in register.
        if (text("CutMode").isEmpty())
            return {QStringLiteral("还没有填写[减少方式]呢！"), 0, QStringLiteral("CutMode")};
        setCard("CutDate", in.cutDate);
        setCard("InState", kRetired);
        setChange("ChangeDate", in.cutDate);
        setChange("ChangeType", QStringLiteral("减少:") + text("CutMode"));
        copy("OrgValueCredit", "OrgValue");
        // A cut removes the whole accumulated amount, the part before entry and the monthly
        // charges together. With 2000 before entry and 200 charged since, 2200 is taken out.
        copy("AccDepCredit", "AccDepValue");
    }
    setChange("FaCode", card.value(QStringLiteral("Code")));
    copy("FaName", "Name");
    for (const char* f : {"Specs", "Factory", "Unit", "TypeCode", "TypeName", "Locat", "Remark"})
        copy(f, f);
    for (const char* f : kAccountColumns)
        copy(f, f);
    // Open edits are posted before the transaction begins, so applyUpdates finds the finished
    // rows.
    card.post();
    change.post();
    if (attachments.state() == Dataset::Edit || attachments.state() == Dataset::Insert)
        attachments.post();
    // lookUp offers this category for the next new card, which saves typing when several of one
    // kind are entered in a row.
    lastTypeCode = text("TypeCode");
    // Card, change record and attachments are committed together, so a failure in one leaves no
    // card without its change record.
    TransactionScope scope(conn_);
    card.applyUpdates();
    change.applyUpdates();
    attachments.applyUpdates();
    scope.commit();
    return {};
}

// Compares the card being edited with its stored row and names the first field that differs. Texts
// must be equal exactly, numbers to two decimals: a LifeSpan of 48 changed to 60 is refused,
// 100.001 against 100 is not. A card without charges since entry passes at once.
FixedAssetCard::Refusal FixedAssetCard::lockedEntryChanged(const QDate& inDate) {
    if (!depreciatedSinceEntry())
        return {};
    // What the month audits were computed from stays as it was booked.
    static const QStringList texts = {"FaSubCode",     "FaSubName",     "AccDepSubCode",
                                      "AccDepSubName", "DepExpSubCode", "DepExpSubName",
                                      "AddMode",       "DepMode",       "WorkUnit"};
    static const QStringList numbers = {"OrgValue", "LastDepValue", "LastDepPerid", "LifeSpan",
                                        "NetValue"};
    Dataset stored(&conn_);
    stored.open(QStringLiteral("select * from FA_Info where Code=?"),
                {card.value(QStringLiteral("Code"))});
    const Refusal refusal{QStringLiteral("该固定资产已计提折旧，不能修改入账和折旧信息！"), 1,
                          QString()};
    for (const QString& f : texts)
        if (card.asString(f) != stored.asString(f))
            return {refusal.message, 1, f};
    for (const QString& f : numbers)
        if (round2(card.asFloat(f)) != round2(stored.asFloat(f)))
            return {refusal.message, 1, f};
    if (DateFormats::fromDbValue(stored.value(QStringLiteral("InDate"))).date() != inDate)
        return {refusal.message, 0, QStringLiteral("InDate")};
    return {};
}

// A voucher number alone does not block: the voucher must still exist in JZPZ_ZB, so a number
// whose voucher was removed is no obstacle. Undoing a cut looks only at the cut's own voucher,
// because the card itself and its addition remain.
QString FixedAssetCard::deleteRefusal() {
    const QString number = change.asString(QStringLiteral("VoucherNumber"));
    if (!number.isEmpty() &&
        conn_.scalar(QStringLiteral("select 1 from JZPZ_ZB where ID=?"), {number}).isValid())
        return QStringLiteral("该固定资产已生成记账凭证，不能删除！");
    if (kind_ != AssetChangeKind::Cut) {
        // Any change record of the card whose voucher stands blocks the card's removal.
        const QString code = card.asString(QStringLiteral("Code"));
        if (conn_
                .scalar(QStringLiteral("select 1 from FA_Change C,JZPZ_ZB Z where C.FaCode=? and "
                                       "Z.ID=C.VoucherNumber"),
                        {code})
                .isValid())
            return QStringLiteral("该固定资产已生成记账凭证，不能删除！");
        if (depreciatedSinceEntry())
            return QStringLiteral("该固定资产已计提折旧，不能删除！");
    }
    return {};
}

void FixedAssetCard::remove() {
    const QString code = card.asString(QStringLiteral("Code"));
    TransactionScope scope(conn_);
    // The lock comes before the refusal is asked, so that the check and the deletes below work on
    // the same state of the card. A refusal throws before the commit.
    conn_.lockRow(QStringLiteral("FA_Info"), QStringLiteral("Code"), code);
    const QString refusal = deleteRefusal();
    if (!refusal.isEmpty())
        throw DbError(refusal);
    // Removing a cut puts the card back in register and deletes only its cut records; the addition
    // record and the attachments stay. Otherwise the card goes with everything that refers to it
    // by FaCode here.
    if (kind_ == AssetChangeKind::Cut) {
        conn_.run(QStringLiteral("update FA_Info set CutMode=null,CutDate=null,InState=? where "
                                 "Code=?"),
                  {kInRegister, code});
        conn_.run(QStringLiteral("delete from FA_Change where FaCode=? and ") +
                      Dialect::like(QStringLiteral("ChangeType")),
                  {code, Dialect::likeValue(kCut, Dialect::Match::Prefix)});
    } else {
        conn_.run(QStringLiteral("delete from FA_Info where Code=?"), {code});
        conn_.run(QStringLiteral("delete from FA_Change where FaCode=?"), {code});
        conn_.run(QStringLiteral("delete from FA_Attachment where FaCode=?"), {code});
    }
    scope.commit();
}

// Uses the same test for a cut as writeVoucher, so the date asked about belongs to the kind of
// voucher that will be written.
QDate FixedAssetCard::voucherDate(const Inputs& in) const {
    return kind_ == AssetChangeKind::Cut && mode_ != kAdd ? in.cutDate : in.inDate;
}

QString FixedAssetCard::voucherRefusal(const QDate& date) {
    return AccountingVoucher::closedPeriodRefusal(date, TFormDM::options);
}

// Creates the voucher of the change record or brings an unaudited one up to date, and returns its
// number. serverDate serves only for drawing the number; the voucher itself is dated by
// ChangeDate. Calling it again reuses the stored number, so no second voucher arises.
QString FixedAssetCard::writeVoucher(const QDate& serverDate, const QString& operatorName,
                                     const QString& userCode) {
    const bool cut = kind_ == AssetChangeKind::Cut && mode_ != kAdd;
    // A cut names its cut mode; an addition the mode of the window and how it was added.
    const QString summary =
        cut ? QStringLiteral("固定资产减少:") + card.asString(QStringLiteral("CutMode"))
            : QStringLiteral("固定资产") + mode_ + QStringLiteral(":") +
                  card.asString(QStringLiteral("AddMode"));
    // The period is checked by the date the voucher will carry, and before a number is drawn.
    const QString closed =
        voucherRefusal(DateFormats::fromDbValue(change.value(QStringLiteral("ChangeDate"))).date());
    if (!closed.isEmpty())
        throw DbError(closed);
    TransactionScope scope(conn_);
    QString number = change.asString(QStringLiteral("VoucherNumber"));
    if (number.isEmpty()) {
        number = VoucherNumber(conn_, serverDate, 4, userCode);
        change.edit();
        change.setValue(QStringLiteral("VoucherWord"), QStringLiteral("记"));
        change.setValue(QStringLiteral("VoucherNumber"), number);
        change.post();
    }
    Dataset head(&conn_);
    head.open(QStringLiteral("select * from JZPZ_ZB where ID=?"), {number});
    bool audited = false;
    // A stored number without a voucher behind it also comes here: the head is built again under
    // the old number.
    if (head.isEmpty()) {
        head.append();
        head.setValue(QStringLiteral("ID"), number);
        head.setValue(QStringLiteral("PZH"), number);
        head.setValue(QStringLiteral("PZZ"), QStringLiteral("记帐"));
        head.setValue(QStringLiteral("FJS"), 1);
        head.setValue(QStringLiteral("ZDR"), operatorName);
        head.setValue(QStringLiteral("SHR"), operatorName);
        head.setValue(QStringLiteral("DJLX"), QStringLiteral("SG"));
        head.setValue(QStringLiteral("DJMC"), QString());
        head.setValue(QStringLiteral("SH"), QStringLiteral("F"));
        head.post();
    } else {
        audited = head.asString(QStringLiteral("SH")) == QLatin1String("T");
    }
    // An audited voucher is left untouched, head and lines alike, and its number is still
    // returned.
    if (!audited) {
        head.edit();
        // Set for existing vouchers too, so a date changed on the card moves an unaudited voucher
        // with it.
        head.setValue(QStringLiteral("RQ"),
                      DateFormats::fromDbValue(change.value(QStringLiteral("ChangeDate"))).date());
        head.post();
        Dataset lines(&conn_);
        lines.open(QStringLiteral("select * from JZPZ_MX where ID=? order by XH"), {number});
        struct Entry {
            int xh;
            QString code, name;
            double debit, credit;
        };
        auto num = [this](const char* f) { return change.asFloat(QLatin1String(f)); };
        auto str = [this](const char* f) { return change.asString(QLatin1String(f)); };
        QList<Entry> entries;
        if (cut) {
            entries.append({1, str("FaSubCode"), str("FaSubName"), 0, num("OrgValueCredit")});
            // A zero amount gets no entry, since it would make a line with neither debit nor
            // credit.
            if (round2(num("AccDepCredit")) != 0)
                entries.append(
                    {2, str("AccDepSubCode"), str("AccDepSubName"), num("AccDepCredit"), 0});
        } else {
            // The sides follow the entry and not the column names: AccDepDedit goes to the credit
            // side. An asset of 12000 with 2000 taken before entry gives a debit of 12000 and a
            // credit of 2000.
            entries.append({1, str("FaSubCode"), str("FaSubName"), num("OrgValueDedit"), 0});
            if (round2(num("AccDepDedit")) != 0)
                entries.append(
                    {2, str("AccDepSubCode"), str("AccDepSubName"), 0, num("AccDepDedit")});
        }
        for (const Entry& e : entries) {
            // Lines are matched by account code, so a repeated call rewrites the amounts of the
            // line already there, while its number and summary stay as they are.
            if (!lines.locate(QStringLiteral("KMBM"), QVariantList{e.code})) {
                int xh = e.xh, last = 0;
                bool taken = false;
                for (int r = 0; r < lines.recordCount(); ++r) {
                    const int n = lines.valueAt(r, QStringLiteral("XH")).toInt();
                    last = qMax(last, n);
                    taken = taken || n == xh;
                }
                lines.append();
                lines.setValue(QStringLiteral("ID"), number);
                // The entry's own number is used while free. If the lines hold 1, 2 and 3 and the
                // entry wants 2, it gets 4, so no two lines of the voucher share a number.
                lines.setValue(QStringLiteral("XH"), taken ? last + 1 : xh);
                lines.setValue(QStringLiteral("ZY"), summary);
            } else {
                lines.edit();
            }
            const QString id =
                conn_.scalar(QStringLiteral("select ID from BM_KM where BM=?"), {e.code})
                    .toString();
            ApplyAccountPath(lines, AccountPath::fromId(id, e.name));
            lines.setValue(QStringLiteral("KMBM"), e.code);
            lines.setValue(QStringLiteral("KMQC"), e.name);
            // The unused side is stored as null and not as zero.
            lines.setValue(QStringLiteral("JFJE"), e.debit == 0 ? QVariant() : QVariant(e.debit));
            lines.setValue(QStringLiteral("DFJE"), e.credit == 0 ? QVariant() : QVariant(e.credit));
            lines.post();
        }
        head.applyUpdates();
        lines.applyUpdates();
    }
    // The change record carries the voucher number and is applied in the same transaction as the
    // voucher, so neither is stored without the other.
    change.applyUpdates();
    scope.commit();
    return number;
}
