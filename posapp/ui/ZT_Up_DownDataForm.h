#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <QDialog>

class DBGrid;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// "门店上传.下载数据": the store uploads its audited front-desk documents of a date range (and
// the partners and cards registered in it) straight into the head-office database, and
// downloads head office's base tables and recent price adjustments. The posting and the
// download are the exchange engine's; the window chooses the tables, the range and the options
// and tells what went.
class TFormZT_Up_DownData : public QDialog {
    Q_OBJECT
public:
    explicit TFormZT_Up_DownData(QWidget* owner = nullptr);
    ~TFormZT_Up_DownData() override;

    void FormCreate();
    void FormClose();
    void PageControl1Change();
    void CheckBox1Click();
    // "开始上传[&A]".
    void BitBtn11Click();
    // "开始下载[&A]".
    void BitBtn21Click();
    // "数据库配置[&S]".
    void btSetupClick();
    // False when Con_DB is open; else the failure was reported (or the look-up stopped silently).
    bool ConnectSQLServerDB();

    Dataset SQL_TB_ZB;
    Connection Con_DB;
    QTabWidget* PageControl1 = nullptr;
    QLabel* PanelTs = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    QDateEdit* DateTimePicker_rq21 = nullptr;
    QDateEdit* DateTimePicker_rq22 = nullptr;
    QCheckBox* CheckBox_wldw_upload = nullptr;
    QCheckBox* CheckBox_tjd_download = nullptr;
    QPushButton* BitBtn11 = nullptr;
    QPushButton* BitBtn21 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QPushButton* btSetup = nullptr;
    QPushButton* btExit = nullptr;

public Q_SLOTS:
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

public:
    // Writes the list's pending ticks to the store's dictionary.
    void writeTicks();

private:
    void buildControls();
    bool closed_ = false;
};
