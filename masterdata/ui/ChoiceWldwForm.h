#pragma once

#include "masterdata/ui/PagedPickList.h"

class QRadioButton;

// "<<往来单位>>选择": the partners of one kind (supplier, dealer, VIP member, ordinary customer)
// under that kind's category tree, paged and filtered, to choose one; also a quick editor of
// partners (dealers and members only with the right HY_BJ). The kind word picks the kind it
// opens on: "GHS" suppliers, "KH" members, as far as the operator's rights allow.
class TFormChoiceWldw : public PagedPickList {
    Q_OBJECT
public:
    static TFormChoiceWldw* CreateForKind(QWidget* owner, const QString& kindWord);
    ~TFormChoiceWldw() override;

    void ShowGoodsInfo() override;
    // Takes the current row; a row being typed is saved first (the window stays open when
    // that save fails or is refused).
    void tbChoiceClick() override;
    void tbSaveClick();
    void tbJPClick();
    void tbBLClick();
    void tv_lbClick() override;
    // A kind button was checked: its tree, page 1.
    void RB1Click(int kind);

    QString kind() const { return kind_; }
    QString chosenCode() const { return code_; }
    QString chosenName() const { return name_; }

    QRadioButton* RB[4] = {};

private:
    TFormChoiceWldw(QWidget* owner);
    void FormCreate(const QString& kindWord);
    bool memberKind() const;
    bool mayEditMembers() const;
    void showPersonColumns();

    QString kind_;
    QString levelCode_, priceKind_, doublePoints_, autoUpgrade_, discount_;
    QString code_, name_;
};
