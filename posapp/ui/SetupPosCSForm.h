#pragma once

#include "platform/db/Dataset.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
struct WorkstationOptions;

// "参数配置": the counter's settings of this workstation in Default.ini (input method, default
// settlement method, the five counter switches, cash drawer, customer display, card reader).
// Saving checks every value first; the drawer can be tried with what is on screen.
class TFormSetupPosCS : public QDialog {
    Q_OBJECT
public:
    explicit TFormSetupPosCS(QWidget* owner = nullptr);
    ~TFormSetupPosCS() override;

    void FormCreate();
    void BitBtn1Click();
    void BitBtn_TestClick();
    void DBLookupComboboxEh_JSFSKeyValueChanged();
    void FormClose();

    // The values as the controls show them.
    WorkstationOptions shownValues() const;

    Dataset SQL_JSFS;
    QComboBox* ComboBox_srf = nullptr;
    QComboBox* DBLookupComboboxEh_JSFS = nullptr;
    QLabel* st_jsfsmc = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QComboBox* ComboBox_QX_FS = nullptr;
    QComboBox* ComboBox_QX_BTL = nullptr;
    QComboBox* ComboBox_QX_KZF = nullptr;
    QPushButton* BitBtn_Test = nullptr;
    QComboBox* ComboBox_GX_XH = nullptr;
    QComboBox* ComboBox_GX_DK = nullptr;
    QComboBox* ComboBox_Card_XH = nullptr;
    QComboBox* ComboBox_Card_DK = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

public Q_SLOTS:
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    QStandardItemModel* methods_ = nullptr;
    bool closed_ = false;
};
