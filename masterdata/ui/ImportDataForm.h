#pragma once

#include "masterdata/ImportMapping.h"
#include "platform/db/Dataset.h"
#include "platform/office/SheetReader.h"

#include <QDialog>

class DBGrid;
class QLineEdit;

// "导入外部数据": fills the caller's grid with rows of the first sheet of a workbook (.xlsx,
// .xls or .csv), by a column mapping kept per import key (GG_IMPORT). The rows land as pending
// rows of the caller's dataset; only the mapping is ever written here. Modal; the caller creates,
// runs and frees it.
class TFormImportData : public QDialog {
    Q_OBJECT
public:
    TFormImportData(QWidget* owner, const QString& importKey, DBGrid* grid);
    ~TFormImportData() override;

    // Opens the workbook of the file box (after "浏览..." chose it).
    void openWorkbook(const QString& fileName);
    void spBrowseClick();
    void spImportClick();
    void tbSaveClick();
    void tbDeleteClick();
    void btAllClick();
    void btNoneClick();

    Dataset& mapping() { return mapping_; }
    bool sheetOpen() const { return open_; }
    const Sheet& sheet() const { return sheet_; }

    QLineEdit* Edit_File = nullptr;
    DBGrid* DBGrid1 = nullptr;

private:
    void titleChosen(Dataset& rows);

    QString key_;
    DBGrid* target_;
    Dataset mapping_;
    Sheet sheet_;
    bool open_ = false;
    int next_ = 0;
};
