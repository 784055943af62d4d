#pragma once

#include "reports/ui/ReportForm.h"

#include <QStyledItemDelegate>

class QDate;
class QWidget;

// What the ledger windows share on the report frame.

// The spec of a ledger window: no department or condition, the start at the month's first day,
// the dates as print variables, and the plain print of the ledgers and the balance table (title
// centred, "日期:" range, "打印日期：" footer, portrait).
ReportSpec LedgerReportSpec(const QString& caption, const QString& reportCode);

// The year rule: true, after the warning "日期范围不能跨年度！", when the dates lie in two
// calendar years.
bool LedgerYearRefused(QWidget* window, const QDate& from, const QDate& to);

// A grid column whose cells show centred (the direction, the line number).
class CentredCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
