#pragma once

#include "platform/db/Dataset.h"

#include <QDialog>

#include <functional>

class DBGrid;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;
class QWidget;

// "验光制镜": the optician's work queue over the optometry bills. Five tabs show the jobs by
// stage; one stage button is enabled for the current job. Selection and payment opens the
// counter sale on the prescription, processing has its two dialogs, the pick-up goes through the
// counter receipt when the sale is not paid, and the popup corrects a state by hand. Modal.
class TFormXS_YGZJ : public QDialog {
    Q_OBJECT
public:
    explicit TFormXS_YGZJ(QWidget* owner = nullptr);
    ~TFormXS_YGZJ() override;

    // The job-flow flags the counter sale posts with.
    struct Flows {
        bool startProcessing = false, processingDone = false, customerPickup = false;
    };
    // The flags kept by the job list's boxes ([YGZJ] KSJG, JGWC, GKQJ).
    static Flows StoredFlows();
    // The counter sale on a prescription: the sale saleId (empty: a new sale) under the title
    // caption, posting with the flags. Set by the counter windows.
    using SaleWindow =
        std::function<QDialog*(QWidget* owner, const QString& caption, const QString& jobId,
                               const QString& saleId, const Flows& flows)>;
    static inline SaleWindow saleWindow;
    // That window run modally; without it says the counter sale is not available and returns
    // false.
    static bool OpenPrescriptionSale(QWidget* owner, const QString& caption, const QString& jobId,
                                     const QString& saleId, const Flows& flows);

    // The job the window remembers (ID, ID_XSD).
    const QString& jobId() const { return id_; }
    const QString& saleId() const { return saleId_; }

    // ---- published handlers ----
    void btYGDJClick();    // 验光登记(F1)
    void btXJSKClick();    // 选镜收款(F2)
    void btKSJGClick();    // 开始加工(F3)
    void btJGWCClick();    // 加工完成(F4)
    void btGKQJClick();    // 顾客取镜(F5)
    void btQTXSClick();    // 前台销售(F6)
    void btQTTHClick();    // 前台退货(F7)
    void btRefreshClick(); // 刷    新(F8)
    void OpenBillClick();  // [&1]打开验光制镜单
    void OpenSaleClick();  // [&2]打开销售出库单
    // [&3]..[&5]: the state column "XJZT", "JGZT" or "QJZT".
    void EditStateClick(const QString& column);
    void EditInspectionClick(); // [&6]修改[终检结果]
    void DBGridEh1DblClick();
    void DBLookupComboboxEh_BMKeyValueChanged();
    void ComboBox_sdChange();
    void Edit_FilterChange();
    void SQL_ZBAfterScroll();
    // F1..F10 as the window handles them; true when the key was taken.
    bool FormKeyDown(int key);
    void FormClose();

    Dataset SQL_ZB;
    Dataset deptList;
    Dataset staffList;

    DBGrid* DBGridEh1 = nullptr;
    QTabBar* TabControl1 = nullptr;
    QWidget* Panel_Filter = nullptr;
    QComboBox* ComboBox_sd = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* DBLookupComboboxEh_BM = nullptr;
    QComboBox* ComboBox_YGS = nullptr;
    QComboBox* ComboBox_ZJS = nullptr;
    QButtonGroup* RadioGroup_XJZT = nullptr;
    QButtonGroup* RadioGroup_JGZT = nullptr;
    QButtonGroup* RadioGroup_QJZT = nullptr;
    QCheckBox* CheckBox_KSJG = nullptr;
    QCheckBox* CheckBox_JGWC = nullptr;
    QCheckBox* CheckBox_GKQJ = nullptr;
    QComboBox* ComboBox_Filter = nullptr;
    QLineEdit* Edit_Filter = nullptr;
    QPushButton* btYGDJ = nullptr;
    QPushButton* btXJSK = nullptr;
    QPushButton* btKSJG = nullptr;
    QPushButton* btJGWC = nullptr;
    QPushButton* btGKQJ = nullptr;
    QPushButton* btQTXS = nullptr;
    QPushButton* btQTTH = nullptr;
    QPushButton* btRefresh = nullptr;
    QPushButton* btExit = nullptr;
    QMenu* PopupMenu1 = nullptr;

public Q_SLOTS:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void fillStaffBoxes(const QString& dept);
    // The counter sale on the remembered job (flows: the three boxes, else none).
    void openSale(const QString& caption, bool flows);
    template <class Fn> void guarded(Fn&& fn);

    QString id_, saleId_;
    bool closing_ = false;
};
