#pragma once

#include "frontdesk/ShiftHandover.h"
#include "frontdesk/ui/MemberPrint.h"
#include "platform/db/Dataset.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "交(接)班单": the outgoing operator's shift summed, handed over to the incoming operator after
// the password, printed after the commit; closing a confirmed handover switches the login. A
// fixed modal dialog; its result is Accepted exactly when a handover was confirmed.
class TFormXS_JBD : public QDialog {
    Q_OBJECT
public:
    // label: "后台" or "前台", for the system log.
    static TFormXS_JBD* CreateForProgram(QWidget* owner, const QString& label);
    TFormXS_JBD(QWidget* owner, const QString& label);
    ~TFormXS_JBD() override;

    void DBLookupComboboxEh_GBRKeyValueChanged();
    void btJBClick();
    void btPrintClick();
    void btSCGDClick();
    void btJBJLClick();
    void btDJMXClick();
    void btSPMXClick();
    void btGSClick();
    // The JBD format: a report layout, or a receipt layout file.
    void LoadPrintFormat();
    // A layout variable: the bill's own names, the current handover line's for JSFS_JB and
    // JSJE_JB, the rest from the data module ("empty" leaves it to the report).
    void frReport1GetValue(const QString& name, QString& value);

    // The shift record windows, set at start-up: 0 records, 1 bills, 2 products.
    using RecordWindow = std::function<void(QWidget* owner)>;
    static inline RecordWindow recordWindows[3];

    ShiftHandover bill;
    // The committed header and handover lines, read for printing.
    Dataset SQL_ZB;
    Dataset SQL_MX;
    QLineEdit* Edit_ID;
    QComboBox* DBLookupComboboxEh_GBR;
    QLineEdit* Edit_Password;
    QLineEdit* DBEdit_CSJE;
    QLineEdit* DBEdit_BBYE;
    QLineEdit* DBEdit_BZ;
    QLabel* Label_YYJE;
    QLabel* Label_QXJE;
    QCheckBox* CheckBox_Print;
    QTableWidget* DBGridEh1; // 开单情况
    QTableWidget* DBGridEh2; // settlement methods
    QPushButton* btJB;
    QPushButton* btPrint;

public Q_SLOTS:
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showFigures();
    bool detailAllowed();
    QString label_;
    WindowPrintFormat format_;
    bool closed_ = false;
};
