#pragma once

#include "masterdata/CodeUsage.h"
#include "platform/db/Dataset.h"

#include <QList>
#include <QString>
#include <functional>

class Connection;
class QWidget;

// A refusal raised inside the save's transaction (a rule that needs the written rows): the
// transaction is rolled back, the cursor goes to the row of bookmark (0 none) and text is shown.
struct SaveRefusal {
    QString text;
    int bookmark = 0;
};

// The batch-edit cycle every master-data window shares, without its widgets: one dataset of
// listed rows whose inserts, changes and deletes stay pending until the save writes them in one
// transaction. A window declares its table and rules here and calls the steps from its handlers;
// every message goes through Prompt.
class MasterEditor {
public:
    explicit MasterEditor(Dataset& rows);
    MasterEditor(const MasterEditor&) = delete;
    MasterEditor& operator=(const MasterEditor&) = delete;

    Dataset& rows() { return rows_; }

    // ---- declarations ---------------------------------------------------------------------
    QString table;                       // the edited table (BM_BM)
    QString seed = QStringLiteral("01"); // first code under a key
    QString filterKind;                  // GetNewCode filter kind: "" flat, "fl", "bmbm", "lb"
    QString keyField;                    // takes the selected key on insert (FL, BMBM, LB)
    QString shortCodeField;              // set from the name on every change (JP); "" none
    int shortCodeWidth = 0;              // the short code is cut to it; 0 no limit
    QString guardRight;                  // other right a save needs ("SPTZ"); "" none
    bool coded = true;                   // rows carry BM and QY_FLAG (false: per-department rows)
    QString closeQuestion = QStringLiteral("数据还没有保存，您确信要退出吗？");
    CodeUsage usage; // where a code is used (refuses its delete)

    // The selected key: parent code of a hierarchy, category of a list, department of staff.
    QString selectedKey;

    // While a list import appends rows (the dataset's import flag): the insert checks and the
    // code proposal are skipped and only importDefaults apply to each appended row.
    bool importing = false;
    std::function<void(Dataset&)> importDefaults;

    // A search that hides rows in memory; the save walk checks the hidden rows too.
    void setRowFilter(std::function<bool(const Dataset&, int rawRow)> filter);

    // Row checks of the save walk, in order; each returns a finding or "". A later finding
    // replaces an earlier one, so the message names the last of them.
    using RowCheck = std::function<QString(const Dataset& rows)>;
    void addRowCheck(RowCheck check);
    // A field that must be filled: lead + "[" + caption + "]还没有填呢！" (some windows say
    // "当前行的").
    void addRequired(const QString& field, const QString& caption,
                     const QString& lead = QStringLiteral("当前行"));

    // Hooks. Each is optional.
    std::function<QString()> insertRefusal;       // message refusing an insert, or ""
    std::function<void(Dataset&)> insertDefaults; // after code, key and QY_FLAG
    std::function<void(Dataset&)> prepareRow;     // before a row's checks (CC of hierarchies)
    std::function<QString(const QString& code)> deleteRefusal; // message refusing a delete, or ""
    // Inside the transaction after the batch was written, with the bookmarks of the rows it
    // inserted or changed; may throw SaveRefusal.
    std::function<void(Connection&, const QList<int>& written)> beforeCommit;
    std::function<void()> afterSave; // after the commit, before the message
    std::function<void(Dataset&, const QString& field)> fieldChanged;

    // Declares the fields of the edited table from the account set's data dictionary (kind,
    // size, decimals, caption), so an empty list knows its number fields.
    void declareFields();

    // ---- the steps --------------------------------------------------------------------------
    // A new row at the end: the next code after the last listed row, the key, enabled and the
    // editor's defaults. False (after a message when refused) when no row was added.
    // With followLast the code is the last listed row's code plus one within the key, without
    // asking the database again (a grid of new rows in one go; the save's key check still
    // guards against a code another workstation took meanwhile).
    bool insertRow(QWidget* owner, bool followLast = false);
    // The code the user typed into the current row; false when refused or empty (code kept).
    bool codeTyped(QWidget* owner, const QString& text);
    // Deletes the current row (pending) unless a refusal or the in-use check stops it.
    bool deleteRow(QWidget* owner);
    // The save walk: rights, checks from the first row, then one transaction for the batch.
    // True after "保存成功！" (left out when announce is off).
    bool save(QWidget* owner, bool announce = true);
    // Before a reload: offers to save pending rows. False when the save was chosen and failed.
    bool offerSave(QWidget* owner);
    // Before closing: true when nothing is pending or the user agrees to drop it.
    bool closeQuery(QWidget* owner);
    bool hasPendingChanges();

    // The finding of the save walk for the current row, "" when it passes.
    QString checkCurrentRow();
    // The short code of a name, cut to shortCodeWidth.
    QString shortCode(const QString& name) const;

private:
    void onFieldChange(Dataset& ds, const QString& field);

    Dataset& rows_;
    QList<RowCheck> checks_;
    std::function<bool(const Dataset&, int)> rowFilter_;
};

// The short warning every step shows (caption "提示：", warning icon).
void warnOwner(QWidget* owner, const QString& text);

// The code finding of a row of a coded hierarchy under parentCode ("*" the root), "" when it
// passes; a later finding replaces an earlier one: wrong prefix, empty, "*".
QString hierarchyCodeFinding(const QString& parentCode, const QString& code);
