#pragma once

class QDate;
class QWidget;

// The ledger windows' year rule: true, after the warning "日期范围不能跨年度！", when the dates lie
// in two calendar years.
bool LedgerYearRefused(QWidget* window, const QDate& from, const QDate& to);
