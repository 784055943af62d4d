#pragma once

#include "platform/db/Dataset.h"

#include <QDialog>

class Connection;
class DBGrid;
class QComboBox;

// The product categories BM_SPLB into combo, after "全部" (code "%"), which is chosen.
void FillCategoryCombo(QComboBox* combo, Connection& conn);
class QLineEdit;

// "漏盘商品明细表": the store's stocked products a count lacks, against the stored preparation
// sheet or the stored lines of a stock-taking bill, by category and shelf code; computed on
// "汇总[&H]" only. Read-only; exported or printed (portrait) as shown.
class TFormKC_LPMX : public QDialog {
    Q_OBJECT
public:
    enum Source { Bill = 0, Sheet = 1 };
    TFormKC_LPMX(QWidget* owner, Source source, const QString& store, const QString& billNo);
    ~TFormKC_LPMX() override;
    static TFormKC_LPMX* CreateForCount(QWidget* owner, Source source, const QString& store,
                                        const QString& billNo);

    void tbHZClick();
    void tbExportClick();
    void tbPrintClick();

    Dataset SQL_LP;
    QComboBox* cbLB = nullptr;
    QLineEdit* edHWBH = nullptr;
    DBGrid* DBGridEh1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    template <class Fn> void guarded(Fn&& fn);

    Source source_;
    QString store_;
    QString billNo_;
};
