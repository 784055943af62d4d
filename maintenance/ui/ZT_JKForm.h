#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "shell/ui/MdiChildForm.h"

class DBGrid;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// "帐套数据接口": the back office's window of the head-office exchange. On a head-office set it
// receives the stores' files and exports base data; on a store set it exports or uploads its
// business and receives or downloads base data. The work is the exchange engine's; the window
// holds the table and store lists, the [JK] settings and the logs. MDI child, one instance.
class TFormZT_JK : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormZT_JK(QWidget* owner = nullptr);
    ~TFormZT_JK() override;

    void FormCreate() override;
    void FormClose() override;
    void FormKeyPress(int& key) override;
    void PageControl1Change();
    void CheckBox1Click();
    void CheckBox_ALLClick();
    // The ellipsis of a store's DataFile, and the pickers of pages 2 to 4.
    void DBGridEh2Columns2EditButtonDown();
    void Image2Click();
    // Page 1 "接收[&R]", page 4 "接收[&I]".
    void BitBtn11Click();
    void BitBtn41Click();
    // The exports of pages 2 and 3.
    void BitBtn21Click();
    void BitBtn31Click();
    // "自动上传[&A]", "自动下载[&A]", "总店数据库配置[&S]".
    void BitBtn32Click();
    void BitBtn42Click();
    void btSetup3Click();
    // False when Con_DB is open on head office; else the failure was reported.
    bool ConnectSQLServerDB();

    Dataset SQL_TB_ZB;
    Dataset SQL_BM_BM;
    Connection Con_DB;
    QTabWidget* PageControl1 = nullptr;
    QLabel* PanelTs = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    DBGrid* DBGridEh2 = nullptr;
    QCheckBox* CheckBox_ALL = nullptr;
    QCheckBox* CheckBox_wldw_import = nullptr;
    QCheckBox* CheckBox_tjd_export = nullptr;
    QCheckBox* CheckBox_wldw_export = nullptr;
    QCheckBox* CheckBox_tjd_import = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QDateEdit* DateTimePicker_rq1 = nullptr;
    QDateEdit* DateTimePicker_rq2 = nullptr;
    QPushButton* BitBtn11 = nullptr;
    QPushButton* BitBtn21 = nullptr;
    QPushButton* BitBtn31 = nullptr;
    QPushButton* BitBtn32 = nullptr;
    QPushButton* BitBtn41 = nullptr;
    QPushButton* BitBtn42 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QPlainTextEdit* Memo3 = nullptr;
    QPlainTextEdit* Memo4 = nullptr;

private:
    void buildControls();
    QString pickFile(const QString& proposed);
    void tell(const QString& text, bool warning);
};
