#pragma once

#include "platform/db/Dataset.h"
#include "shell/datamodule/HotKeyRows.h"

#include <QDialog>

class DBGrid;
class QComboBox;
class QPushButton;

// "热键(快捷键)定义": the keys of the commands of one bill range. Only the modifier flags and
// the key can change; saving needs the other right "SetupHotKey".
class TFormHotKeyDef : public QDialog {
    Q_OBJECT
public:
    TFormHotKeyDef(QWidget* owner, const QString& range);
    ~TFormHotKeyDef() override;

    // The range selector: shows the commands of the selected range.
    void ComboBox1Change(int index);
    // "保存[&S]", "导出[&O]", "打印[&P]", "退出[&E]".
    void tbSaveClick();
    void tbExportClick();
    void tbPrintClick();
    void tbExitClick();
    // Asks before unsaved changes are dropped.
    void FormCloseQuery(bool& canClose);

    void reject() override;

    QString currentRange() const;

    Dataset Query1;    // GG_KEY_HOT rows of the range
    Dataset QueryKeys; // GG_KEY_LIST
    QComboBox* ComboBox1 = nullptr;
    DBGrid* DBGrid1 = nullptr;
    QPushButton* tbSave = nullptr;
    QPushButton* tbExport = nullptr;
    QPushButton* tbPrint = nullptr;
    QPushButton* tbExit = nullptr;

private:
    QVector<HotKeyRows::Range> ranges_;
    bool rightPassed_ = false;
};
