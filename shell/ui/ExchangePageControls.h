#pragma once

#include <QString>

#include <initializer_list>

class Dataset;
class DBGrid;
class QBoxLayout;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// The controls the head-office exchange windows share: the list of tables to send with its
// heading and "选中" box, the business date range, the information memos and their buttons.
namespace ExchangePageControls {

struct TableList {
    QLabel* heading = nullptr; // PanelTs
    QCheckBox* all = nullptr;  // CheckBox1 "选中"
    DBGrid* grid = nullptr;    // DBGridEh1: "表名", "说明", the tick "选中"
};
// Adds the heading row and the grid over list (GG_TB_ZB rows) to layout; the grid gets the
// layout's spare height.
TableList addTableList(QWidget* owner, QBoxLayout* layout, Dataset* list);
// "<<" + the current page's caption + ">>功能相关表：".
void showPageHeading(const TableList& list, const QTabWidget* pages);

struct DateRange {
    QDateEdit* from = nullptr;
    QDateEdit* to = nullptr;
};
// "业务日期范围：" from "至" to, in one row of layout.
DateRange addDateRange(QWidget* page, QBoxLayout* layout, const char* fromName, const char* toName);

// caption's label, then a read-only memo that takes the page's spare height.
QPlainTextEdit* addMemo(QWidget* page, QBoxLayout* layout, const QString& caption,
                        const char* name);

// One row of layout: left's controls, the spare width, then right's.
void addRow(QBoxLayout* layout, std::initializer_list<QWidget*> left,
            std::initializer_list<QWidget*> right);

// A push button that is never the default, named name.
QPushButton* button(QWidget* parent, const char* name, const QString& caption);
QCheckBox* check(QWidget* parent, const char* name, const QString& caption);

} // namespace ExchangePageControls
