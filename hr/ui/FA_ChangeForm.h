#pragma once

#include "hr/assets/FixedAssetCard.h"
#include "platform/db/Dataset.h"

#include <QDialog>
#include <QHash>

class DBGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolBar;

// The modal asset card window "固定资产" + mode ("增加", "减少", "修改"): looks a card up by its
// code, edits it with its change record and attachments, saves, deletes and writes the change's
// voucher. The rules are FixedAssetCard's; this window shows them.
class TFormFA_Change : public QDialog {
    Q_OBJECT
public:
    TFormFA_Change(QWidget* owner, const QString& mode);
    ~TFormFA_Change() override;
    // The window in the mode, with the code looked up at once when one is given.
    static TFormFA_Change* CreateByMode(QWidget* owner, const QString& mode, const QString& code);

    FixedAssetCard& asset() { return asset_; }

    void Edit_CodeExit();
    void btSaveClick();
    bool SaveCard(bool silent);
    void btVoucherClick();
    void btDeleteClick();
    void btEditTypeClick();
    void chooseAccount(const QString& codeField);
    // A typed field reaches the card and its formulas.
    void fieldEdited(const QString& field);
    void comboChosen(const QString& field);
    // The layout of mode 增加 (true) or 减少 (false) for the controls of level and above.
    void applyModeLayout(bool addition, int level);
    void loadTypes();

    // Controls.
    QLineEdit* Edit_Code = nullptr;
    QTabWidget* PC1 = nullptr;
    QTabWidget* PC2 = nullptr;
    QComboBox* DBLookupComboboxEh_Type = nullptr;
    QComboBox* ComboBox_UseDept = nullptr;
    QDateEdit* DateTimePicker_InDate = nullptr;
    QDateEdit* DateTimePicker_UseDate = nullptr;
    QDateEdit* DateTimePicker_CutDate = nullptr;
    QLabel* Label_LifeSpan = nullptr;
    QLabel* Label_PerRate = nullptr;
    QLabel* Label_PerValue = nullptr;
    QLabel* Label_LastDepPerid = nullptr;
    QLabel* Label_WorkUnit = nullptr;
    QWidget* readOnlyShows = nullptr;
    DBGrid* DBGridEh_Attachment = nullptr;
    QToolBar* DBNavigator_Attachment = nullptr;
    QPushButton* btSave = nullptr;
    QPushButton* btVoucher = nullptr;
    QPushButton* btDelete = nullptr;
    QPushButton* btEditType = nullptr;
    // The card's editors by field name.
    QHash<QString, QLineEdit*> edits;
    QHash<QString, QComboBox*> combos;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showCard();
    void showLabels();
    void clearCard();
    FixedAssetCard::Inputs inputs() const;
    QWidget* buildBasicSheet();
    QWidget* buildDepreciationSheet();
    QWidget* buildAttachmentSheet();
    QLineEdit* edit(const char* field, int tag, bool readOnly = false);
    QComboBox* combo(const char* field, int tag, const QStringList& items, bool editable);
    void guarded(const std::function<void()>& fn);

    FixedAssetCard asset_;
    Dataset types_;
    bool codeEdited_ = false;
    bool showing_ = false;
};
