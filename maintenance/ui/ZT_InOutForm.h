#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TableTickGrid;

// The dialog "数据导入导出": ticked tables written to or read from one file per table.
class TFormZT_InOut : public QDialog {
    Q_OBJECT
public:
    explicit TFormZT_InOut(QWidget* owner = nullptr);

    // "开始[&K]": checks the folder, then exports or imports.
    void tbStartClick();
    void ExportData();
    void ImportData();
    // The folder picker "选择文件存放位置".
    void SpeedButton1Click();
    // Writes [Public] InOutPath.
    void FormClose();

    // The chosen item of "操作类型" (0 导入(添加), 1 导入(替换), 2 导出) and of "文件类型"
    // (0 DBF, 1 XLS, 2 Dat).
    int OperationIndex() const;
    int FileKindIndex() const;

    TableTickGrid* DBGrid1 = nullptr;
    // The class boxes 基础数据, 业务数据, 库存数据, 帐务数据, 系统数据, 资产数据, 工资数据,
    // 期初数据; each box's "IsType" property is its class.
    QList<QCheckBox*> ClassBoxes;
    QList<QRadioButton*> RadioGroup1; // 操作类型
    QList<QRadioButton*> RadioGroup2; // 文件类型
    QLineEdit* Edit1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* tbStart = nullptr;
    QPushButton* tbExit = nullptr;

protected:
    // Asks, then exports or imports the ticked tables with the bar following.
    void Transfer(bool exporting);
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
};
