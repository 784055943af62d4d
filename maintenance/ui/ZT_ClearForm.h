#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TableTickGrid;

// The dialog "帐套数据清理": empties ticked tables of a set not yet enabled, and deletes the
// disabled products nothing refers to.
class TFormZT_Clear : public QDialog {
    Q_OBJECT
public:
    explicit TFormZT_Clear(QWidget* owner = nullptr);

    // "开始[&K]": empties the ticked tables.
    void tbStartClick();
    // "删除未启用且未在业务单据中使用的商品资料".
    void BitBtn1Click();
    // A class check box was clicked.
    void ClassBoxClick(QCheckBox* box);

    QLabel* Label1 = nullptr;
    TableTickGrid* DBGrid1 = nullptr;
    // The class boxes in the order 基础数据, 业务数据, 库存数据, 帐务数据, 资产数据, 工资数据,
    // 期初数据; each box's "IsType" property is its class.
    QList<QCheckBox*> ClassBoxes;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* tbStart = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* tbExit = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
