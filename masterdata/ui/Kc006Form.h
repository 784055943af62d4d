#pragma once

#include "platform/db/Dataset.h"

#include <QDialog>

class DBGrid;
class QLineEdit;
class QToolButton;

// "商品库存分布": the stock of one product in every department that holds a stock row of it,
// with the total. An operator without SEE_ALL_KC sees only the departments of his rights.
class TFormKc006 : public QDialog {
    Q_OBJECT
public:
    TFormKc006(QWidget* owner, const QString& productCode);
    ~TFormKc006() override;

    // Leaving the code box with text in it.
    void Edit_SPBMExit();
    // The product pick-list in single choice.
    void btTSClick();
    void done(int result) override;

    QLineEdit* Edit_SPBM = nullptr;
    QLineEdit* Edit_SPMC = nullptr;
    QToolButton* btTS = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    Dataset SQL_ZB;

private:
    void lookup(bool typed);
    void openStock(const QString& code);

    QString shown_;
};
