#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <QDate>
#include <QString>

// What a card's change record stands for: its addition or its cut.
enum class AssetChangeKind { None, Addition, Cut };

// The texts of the card's choices and states.
namespace AssetTexts {
inline const QString kAdd = QStringLiteral("增加");
inline const QString kCut = QStringLiteral("减少");
inline const QString kEdit = QStringLiteral("修改");
inline const QString kInRegister = QStringLiteral("在册");
inline const QString kRetired = QStringLiteral("退役");
inline const QString kNoDepreciation = QStringLiteral("不计提折旧");
inline const QString kStraightLine = QStringLiteral("平均年限法");
inline const QString kWorkload = QStringLiteral("工作量法");
} // namespace AssetTexts

// One fixed asset as the card window edits it: the card FA_Info, its change record FA_Change
// (the addition or the cut being edited) and its attachments FA_Attachment, in the window's
// mode "增加", "减少" or "修改". Keeps RemainderValue = OrgValue - AccDepValue and a card with
// CutMode filled retired. Every write is one transaction; errors are DbError.
class FixedAssetCard {
public:
    FixedAssetCard(Connection& conn, const QString& mode);

    Dataset card;
    Dataset change;
    Dataset attachments;

    const QString& mode() const { return mode_; }
    AssetChangeKind kind() const { return kind_; }
    bool loaded() const { return card.isOpen() && !card.isEmpty(); }
    bool changeLoaded() const { return change.isOpen() && !change.isEmpty(); }
    // The category code last set on a card here; a new card starts with it.
    QString lastTypeCode;

    // The code look-up: the warning that stops it ("" when a card was loaded or started).
    // today fills the pickers of a new card and the cut date.
    struct LookUp {
        QString warning;
        QDate inDate, useDate, cutDate;
    };
    LookUp lookUp(const QString& code, const QDate& today);
    // Closes card, change record and attachments (the code's text changed).
    void close();

    // The card formulas after field changed (LastDepPerid, LastDepValue, OrgValue, LifeSpan,
    // NetValue); the card row is in edit.
    void fieldChanged(const QString& field);
    // Depreciation charged since entry: the entry and depreciation inputs are locked then.
    bool depreciatedSinceEntry() const;
    // The labels of the method's depreciation fields: life, rate, amount, before entry.
    struct Labels {
        QString life, rate, amount, before;
        bool workUnitShown = false;
    };
    static Labels labelsOf(const QString& depMode);

    // What the window's pickers and category box hold at a save.
    struct Inputs {
        QDate inDate, useDate, cutDate;
        QString typeName;
    };
    // A save check that stopped: its text, the sheet (0..2) and the card field to focus.
    struct Refusal {
        QString message;
        int sheet = 0;
        QString field;
        explicit operator bool() const { return !message.isEmpty(); }
    };
    // Takes the inputs into the card and change record and checks them in order; when nothing
    // refuses, writes card, change record and attachments in one transaction (DbError).
    Refusal save(const Inputs& inputs);

    // The refusal of "删除[&S]" ("" when it may go on to its question).
    QString deleteRefusal();
    // Mode 增加/修改: the card, its change records and attachments go; mode 减少: the cut is
    // undone. One transaction; the checks run again inside it.
    void remove();

    // "记账凭证[&S]" after its save: the voucher's date (the change record's), the refusal of a
    // closed period ("" when allowed) and the write of number, header, lines and change record
    // in one transaction. Returns the voucher number.
    QDate voucherDate(const Inputs& inputs) const;
    static QString voucherRefusal(const QDate& date);
    QString writeVoucher(const QDate& serverDate, const QString& operatorName,
                         const QString& userCode);

private:
    // Mode 修改 of a card depreciated since entry: the refusal when an entry or depreciation
    // input differs from the stored card.
    Refusal lockedEntryChanged(const QDate& inDate);
    void openChange(const QString& code);
    void fillChange();
    QString kindText() const;
    Connection& conn_;
    QString mode_;
    AssetChangeKind kind_ = AssetChangeKind::None;
};
