#pragma once

#include "frontdesk/BulkSMS.h"
#include "masterdata/ui/PartnerPaging.h"
#include "platform/db/Dataset.h"
#include "shell/ui/MdiChildForm.h"

#include <QDialog>

class DBGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;

// "短信帐户设置": the gateway account, the two notice templates and their sending modes, all
// written to Default.ini [SMS] when the dialog closes.
class TFormSendSMS_Option : public QDialog {
    Q_OBJECT
public:
    explicit TFormSendSMS_Option(QWidget* owner = nullptr);

    void FormCreate();
    void FormClose();
    // Inserts the double-clicked placeholder into the template box entered last.
    void ListBox1DblClick(QListWidgetItem* item);

    QLineEdit* Edit_UserId = nullptr;
    QLineEdit* Edit_UserName = nullptr;
    QLineEdit* Edit_Pwd = nullptr;
    QComboBox* ComboBox_Provider = nullptr;
    QPlainTextEdit* Memo_Content1 = nullptr;
    QPlainTextEdit* Memo_Content2 = nullptr;
    QComboBox* ComboBox_SendWay1 = nullptr;
    QComboBox* ComboBox_SendWay2 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPlainTextEdit* Memo_Notice = nullptr;

public Q_SLOTS:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPlainTextEdit* lastTemplate_ = nullptr;
    bool closed_ = false;
};

// "常用短语选择": the common phrases by category; hands back the chosen text.
class TFormSendSMS_Choice : public QDialog {
    Q_OBJECT
public:
    explicit TFormSendSMS_Choice(QWidget* owner = nullptr);
    ~TFormSendSMS_Choice() override;

    const QString& chosenText() const { return chosen_; }
    QString currentCategory() const;

    void FormCreate();
    void tvChange();
    void btSaveClick();
    void btAddClassClick();
    void btDeleteClassClick();
    void btOKClick();
    void navInsert();
    void navDelete();

    Dataset SQL_ZB;
    QTreeWidget* tv1 = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;
    QLineEdit* Edit_Class = nullptr;
    QCheckBox* CheckBox_Corp = nullptr;

public Q_SLOTS:
    void reject() override;

private:
    void buildTree();
    void loadPhrases();
    void memoToRow();
    QString loadedCategory_;
    QString chosen_;
    bool loadingMemo_ = false;
};

// "短信群发": partners, members and card holders picked from the recipient tree, their mobile
// numbers collected into the recipient list, and one message sent through the gateway, now or
// at a scheduled time. MDI child with one instance.
class TFormSendSMS : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormSendSMS(QWidget* owner = nullptr);
    ~TFormSendSMS() override;

    void FormCreate() override;
    void FormClose() override;
    int FormKeyDown(QKeyEvent* event) override;

    void tv1Change();
    void tv1Click();
    void BitBtn1Click(); // 汇总
    void spFirstClick();
    void spPriorClick();
    void spNextClick();
    void spLastClick();
    void Edit_PageSizeExit();
    void Edit_FilterContentChange();
    void ComboBox_FilterItemsChange();
    void btChoiceALLClick();
    void btChoiceNoneClick();
    void btADDClick();
    void tbADDClick();
    void tbDeleteClick();
    void tbClearClick();
    void btSendClick();
    void btCheckClick();
    void btClearClick();
    void btChoiceClick();
    void btSaveClick();
    void miCorpNameClick();
    void miCorpAddressClick();
    void miCorpTelephoneClick();
    void btSetupAccountClick();
    void btAlreadySendClick();
    void btSurplusSMSClick();
    void btPasswordClick();

    // Selects the node of key ("k.code"); false when there is none.
    bool selectNode(const QString& key);
    // The list shown: the partner list, or the card list under the card-expiry root.
    Dataset& currentList();
    QStringList recipients() const;
    // The condition the statistic rows gave at the last 汇总.
    const BulkSMS::Condition& statistics() const { return statistics_; }
    int pageSize() const { return paging_.size; }

    Dataset SQL_WLDW;
    Dataset SQL_Card;
    QTreeWidget* tv1 = nullptr;
    QLabel* Label_Title = nullptr;
    QComboBox* ComboBox_TJ[3] = {};
    QLineEdit* Edit_TJ[3] = {};
    QComboBox* ComboBox_FilterItems = nullptr;
    QLineEdit* Edit_FilterContent = nullptr;
    QStackedWidget* PageControl1 = nullptr;
    DBGrid* DBGridEh_WLDW = nullptr;
    DBGrid* DBGridEh_Card = nullptr;
    QLineEdit* Edit_PageSize = nullptr;
    QLabel* Label_PageInfo = nullptr;
    QGroupBox* GroupBox_Numbers = nullptr;
    QListWidget* ListBox_Numbers = nullptr;
    QLineEdit* Edit_Mobile = nullptr;
    QPlainTextEdit* Memo_Content = nullptr;
    QCheckBox* CheckBox_Time = nullptr;
    QDateEdit* DateTimePicker_Date = nullptr;
    QTimeEdit* DateTimePicker_Time = nullptr;

private:
    void showPage();
    void updateNumbersCaption();
    void insertIntoMessage(const QString& text);
    BulkSMS::NodeKey currentKey() const;

    PartnerPaging paging_;
    BulkSMS::Condition node_;
    QList<BulkSMS::Statistic> statRows_;
    BulkSMS::Condition statistics_;
    QString alertDays_;
    bool lacksSuppliers_ = false;
    bool lacksMembers_ = false;
    bool building_ = false;
};
