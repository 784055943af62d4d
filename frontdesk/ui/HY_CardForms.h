#pragma once

#include "frontdesk/ui/MemberPrint.h"
#include "platform/db/Dataset.h"

#include <QDialog>
#include <QStringList>

class DBGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;

// "发放会员卡": a member (new or existing) and the member's cards, saved together. A modal
// dialog.
class TFormHY_Card_Sale : public QDialog {
    Q_OBJECT
public:
    // memberCode empty: a new member.
    static TFormHY_Card_Sale* CreateForMember(QWidget* owner, const QString& memberCode);
    TFormHY_Card_Sale(QWidget* owner, const QString& memberCode);
    ~TFormHY_Card_Sale() override;

    // Opens the member of the code (a new member row when there is none) and its cards.
    void loadMember(const QString& code);
    void categoryChosen();
    // A card number typed into the grid.
    void cardTyped(const QString& text);
    // The navigator's "+" (also Insert, and Down past the last card) and "-" (no question).
    void addCard();
    void deleteCard();
    bool Save(bool silent);
    void btSaveClick() { Save(false); }
    void btWriteClick();
    void btTopUpClick();
    void btPrintClick();
    void btFormatClick();
    // HYJB: the chosen level's name; the rest from the data module with the member as header
    // and the cards as lines.
    void frReport1GetValue(const QString& name, QString& value);
    bool FormCloseQuery();

    Dataset SQL_WLDW;
    Dataset SQL_CARD;
    QLineEdit* DBEdit_BM;
    QLineEdit* DBEdit_MC;
    QLineEdit* DBEdit_DH;
    QLineEdit* DBEdit_SJ;
    QLineEdit* DBEdit_DZ;
    QLineEdit* DBEdit_SR;
    QLineEdit* DBEdit_SYZK;
    QLineEdit* DBEdit_DWZY;
    QLineEdit* DBEdit_XQAH;
    QLineEdit* DBEdit_BZ;
    QComboBox* DBComboBox_XB;
    QComboBox* DBLookupComboboxEh_HYJB;
    QComboBox* DBLookupComboboxEh_LB;
    QComboBox* DBComboBox_SYJG;
    QCheckBox* DBCheckBox_SJ_FLAG;
    QToolBar* DBNavigator1;
    DBGrid* DBGridEh1;
    int validityDays = 365;
    bool isNewMember() const { return newMember_; }

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindEdit(QLineEdit* edit, const char* field);
    void showMember();
    bool newMember_ = false;
    bool showing_ = false;
    QStringList strayCards_;
    WindowPrintFormat format_;
};

// "会员卡清单": the cards of the members a condition selects, page by page; deletions and
// card writing. A modal dialog.
class TFormHY_Card_List : public QDialog {
    Q_OBJECT
public:
    static TFormHY_Card_List* CreateWithFilter(QWidget* owner, const QString& condition);
    TFormHY_Card_List(QWidget* owner, const QString& condition);
    ~TFormHY_Card_List() override;

    void ShowCardInfo();
    void btDeleteClick();
    void btSaveClick();
    void btWriteClick();
    void spFirstClick();
    void spNextClick();

    Dataset SQL_CARD;
    DBGrid* DBGridEh1;
    QComboBox* ComboBox_Filter;
    QLineEdit* Edit_Filter;
    QLineEdit* Edit_PageSize;
    QLabel* Label_PageInfo;
    QPushButton* spFirst;
    QPushButton* spPrior;
    QPushButton* spNext;
    QPushButton* spLast;
    int pageSize = 0, pageNo = 1, pageCount = 0, recordCount = 0;

private:
    QString condition_;
};
