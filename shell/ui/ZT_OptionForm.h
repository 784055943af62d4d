#pragma once

#include "shell/datamodule/SystemOptions.h"
#include "shell/ui/SessionDialog.h"

#include <QList>
#include <functional>

class DatasetModel;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QToolButton;

// "帐套选项": the options of the open account set (GG_XTBL, the decimals, the account roles, the
// user-defined fields) and this workstation's settings of Default.ini [Public] and [POS]. Nothing
// takes effect before the main window reloads the options, except the drawer test.
class TFormZT_Option : public SessionDialog {
    Q_OBJECT
public:
    explicit TFormZT_Option(QWidget* parent = nullptr);
    ~TFormZT_Option() override;

    void FormCreate();
    void FormClose();
    // Esc closes the window.
    void FormKeyDown(int key);
    // Enter moves to the next control; key becomes 0 when swallowed.
    void FormKeyPress(int& key);
    // The barcode library file.
    void Image1Click();
    // The partner pick-lists of the default supplier and customer.
    void btGHSClick();
    void btKHClick();
    // A code or a part of a short code typed as the default supplier or customer.
    void SQL_XTBLDEFAULT_GHSSetText(const QString& text);
    void SQL_XTBLDEFAULT_KHSetText(const QString& text);
    void DBLookupComboboxEh_JSFSKeyValueChanged();
    // Drawer test.
    void BitBtn1Click();
    // The account of the current role row.
    void DBGridEh2Columns1EditButtonClick();
    // Decimals typed in the current GG_TB_XS row.
    void SQL_XSXSWSetText(const QString& text);
    // The type of the current GG_ZD row changed.
    void SQL_ZDLXChange();
    void tbSaveClick();

    // The choosers and devices this window calls (by default the data module's); unset, the
    // buttons that need them do nothing.
    // Partner pick-list ("GHS" or "KH"): true with the chosen code and name.
    std::function<bool(QWidget* owner, const QString& kind, QString* code, QString* name)>
        choosePartner;
    // Account pick-list from a start path: true with the chosen path of codes joined by ",".
    std::function<bool(QWidget* owner, const QString& start, QString* path)> chooseAccountPath;
    // Row pick among several partners: the chosen index, or -1 when cancelled. The default is
    // the data module's row picker, else a list of code and name.
    std::function<int(QWidget* owner, const QList<SystemOptions::PartnerMatch>& rows)>
        pickPartnerRow;
    // Opens the cash drawer once with the current drawer settings (TFormDM::OpenCashDrawer).
    std::function<void()> openCashDrawer;

    SystemOptions& options() { return options_; }
    // The ticked re-check periods.
    QList<int> tickedPeriods() const;
    void setPeriodTicked(int days, bool ticked);
    // The workstation settings as the controls show them.
    WorkstationOptions workstation() const;

    QTabWidget* PageControl1 = nullptr;
    QWidget* tsGeneral = nullptr;
    QWidget* tsPos = nullptr;
    QWidget* tsAccounts = nullptr;
    QWidget* tsDecimals = nullptr;
    QWidget* tsFields = nullptr;
    QWidget* tsPages = nullptr;
    QWidget* tsOther = nullptr;

    // 常规
    QLineEdit* edDWMC = nullptr;
    QLineEdit* edDWJC = nullptr;
    QLineEdit* edDZ = nullptr;
    QLineEdit* edDH = nullptr;
    QLineEdit* edGHS = nullptr;
    QLineEdit* edKH = nullptr;
    QToolButton* btGHS = nullptr;
    QToolButton* btKH = nullptr;
    QLabel* lbGHS = nullptr;
    QLabel* lbKH = nullptr;
    QComboBox* cbTC = nullptr;
    QComboBox* cbJD = nullptr;
    QComboBox* cbFS = nullptr;
    QLineEdit* edCodeBar = nullptr;
    QToolButton* Image1 = nullptr;

    // 前台
    QCheckBox* ckDH = nullptr;
    QCheckBox* ckQX = nullptr;
    QCheckBox* ckDY = nullptr;
    QCheckBox* ckLJ = nullptr;
    QCheckBox* ckBX = nullptr;
    QComboBox* cbSRF = nullptr;
    QComboBox* DBLookupComboboxEh_JSFS = nullptr;
    QLabel* lbJSFS = nullptr;
    QComboBox* cbQXFS = nullptr;
    QComboBox* cbQXBTL = nullptr;
    QComboBox* cbQXSTR = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QComboBox* cbGXType = nullptr;
    QComboBox* cbGXPort = nullptr;
    QComboBox* cbCardType = nullptr;
    QComboBox* cbCardPort = nullptr;

    // 会计科目, 小数位, 自定义字段
    QTableView* DBGridEh2 = nullptr;
    QPushButton* btAccount = nullptr;
    QTableView* DBGridEh1 = nullptr;
    QTableView* DBGridEh3 = nullptr;

    // 分页
    QCheckBox* ckForcePage = nullptr;
    QList<QSpinBox*> spPageSize;

    // 其它
    QList<QCheckBox*> ckPeriods;
    QComboBox* cbRT = nullptr;
    QDoubleSpinBox* edJF = nullptr;
    QDoubleSpinBox* edDX = nullptr;
    QComboBox* cbJJ_GZFS = nullptr;
    QComboBox* cbSJ_GZFS = nullptr;
    QComboBox* cbDJ_PDD = nullptr;
    QCheckBox* ckQCDZ_QY = nullptr;
    QDoubleSpinBox* edQCDZ_BL = nullptr;
    QCheckBox* ckALLOW_FKC = nullptr;
    QCheckBox* ckTS_AUTO = nullptr;
    QCheckBox* ckLIMIT_GHS = nullptr;
    QCheckBox* ckJG_AUTO = nullptr;
    QCheckBox* ckQR_DBD = nullptr;
    QCheckBox* ckLIMIT_YG = nullptr;

    QPushButton* tbSave = nullptr;
    QPushButton* tbExit = nullptr;

public Q_SLOTS:
    void done(int result) override;

private:
    void buildControls();
    QWidget* buildGeneralPage();
    QWidget* buildPosPage();
    QWidget* buildGridPage(QTableView** grid, DatasetModel** model);
    QWidget* buildPagesPage();
    QWidget* buildOtherPage();
    // Shows the GG_XTBL row in the controls.
    void showOptions();
    void showWorkstation(const WorkstationOptions& o);
    void setOption(const QString& field, const QVariant& value);
    // Shared walk of the two default partner boxes.
    void setDefaultPartner(const QString& field, const QString& text, const QString& notFound);
    void showPartnerName(const QString& field);
    // The partner pick-list of kind "GHS" or "KH" fills that default.
    void choosePartnerFor(const QString& kind);
    int defaultPickRow(const QList<SystemOptions::PartnerMatch>& rows);
    // The data module's partner row picker over the matched partners.
    int pickMatchedPartner(const QList<SystemOptions::PartnerMatch>& rows);

    SystemOptions options_;
    DatasetModel* kmModel_ = nullptr;
    DatasetModel* xsModel_ = nullptr;
    DatasetModel* zdModel_ = nullptr;
    bool loading_ = false;
};
