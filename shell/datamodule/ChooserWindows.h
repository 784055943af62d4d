#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class Dataset;

// What a chooser routine of the data module hands to its pick-list window and reads back. Each
// window reads the members its routine fills; code and name come back after OK.
struct ChooserCall {
    QStringList* list = nullptr; // the product pick-lists' parameters in, chosen codes out
    Dataset* dataSet = nullptr;  // the caller's rows (row pickers, line search)
    QString kind;                // partner kind word ("GHS", "KH"), account class, auxiliary kind
    QString caption;
    QString table;
    QString filter; // initial search text
    QString deptCode;
    QString productCode;
    int mode = 0;
    QString code;    // an account's path ("1001,100101")
    QString name;    // an account's full name
    QString auxKind; // an account's auxiliary kind ("DW", "BM", "YG" or "")
};

// The pick-list windows belong to the master-data window library, which the data module must
// not depend on: that library registers one runner per window at start-up, and the choosers
// find it here by the window's class name ("TFormChoiceSP"). A runner creates the window,
// shows it modally, frees it in every case and answers whether it closed with OK; errors
// reach the chooser's caller.
namespace ChooserWindows {

using Runner = std::function<bool(ChooserCall& call)>;

// A later registration under the same name replaces the earlier one; an empty runner removes it.
void Register(const QString& window, Runner runner);
bool IsRegistered(const QString& window);
// False, and nothing shown, when no runner is registered under that name.
bool Run(const QString& window, ChooserCall& call);

} // namespace ChooserWindows
