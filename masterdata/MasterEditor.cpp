/*
 * Carries a master-data list from loading to saving: inserts, typed codes and deletes stay pending
 * in the dataset until save checks the rows and writes them as one batch. The constructor hooks
 * the dataset's events, so short codes and typed codes are handled while the user edits. Steps
 * that move the cursor or read row status first post an open edit, so they work on the stored
 * values. A refused step warns or returns false and leaves the pending rows for the user to
 * correct. The row filter is shared state: save lifts it for the walk and the write, then puts it
 * back.
 */
#include "masterdata/MasterEditor.h"

#include "platform/db/Connection.h"
#include "platform/db/DatasetFields.h"
#include "platform/db/TransactionScope.h"
#include "platform/ui/Prompt.h"
#include "shell/business/BLL_1.h"
#include "shell/business/Pinyin.h"
#include "shell/datamodule/DMForm.h"

namespace {

const QString kCode = QStringLiteral("BM");
const QString kName = QStringLiteral("MC");

} // namespace

void warnOwner(QWidget* owner, const QString& text) {
    Prompt::instance().message(owner, text, QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
}

// The dataset keeps lambdas that capture this, so the editor must live as long as the dataset can
// raise these events.
MasterEditor::MasterEditor(Dataset& rows) : rows_(rows) {
    rows_.onFieldChange = [this](Dataset& ds, const QString& field) { onFieldChange(ds, field); };
    DatasetFields::of(rows_).define(kCode).onSetText =
        [this](Dataset&, const QString&, const QString& text) { codeTyped(nullptr, text); };
    rows_.afterInsert = [this](Dataset& ds) {
        if (importing && importDefaults)
            importDefaults(ds);
    };
}

// The three tests run in rising priority and overwrite one another. Under parent "01" the code
// "0203" gets the prefix message, while an empty code first gets the prefix message and then the
// one for an empty code. Under "*" a prefix is not required.
QString hierarchyCodeFinding(const QString& parentCode, const QString& code) {
    QString finding;
    if (parentCode != QLatin1String("*") && !code.startsWith(parentCode))
        finding = QStringLiteral("当前行[编码]的前") + QString::number(parentCode.size()) +
                  QStringLiteral("位必须是[") + parentCode + QStringLiteral("]！");
    if (code.trimmed().isEmpty())
        finding = QStringLiteral("当前行[编码]还没有填呢！");
    if (code == QLatin1String("*"))
        finding = QStringLiteral("当前行[编码]不能为[*]！");
    return finding;
}

void MasterEditor::declareFields() {
    Connection* db = rows_.connection();
    // Without a connection or a dictionary table the dataset keeps the fields it already has.
    if (!db || !db->tableExists(QStringLiteral("GG_TB_MX")))
        return;
    QSqlQuery q = db->exec(QStringLiteral("select MC,LX,KD,XSW,Caption from GG_TB_MX where "
                                          "upper(TableName)=upper(?) order by XH"),
                           {table});
    DatasetFields& fields = DatasetFields::of(rows_);
    while (q.next()) {
        const QString type = q.value(1).toString().toLower();
        FieldKind kind = FieldKind::String;
        if (type == QLatin1String("numeric") || type == QLatin1String("decimal"))
            kind = FieldKind::BCD;
        else if (type == QLatin1String("int") || type == QLatin1String("integer"))
            kind = FieldKind::Integer;
        else if (type == QLatin1String("datetime"))
            kind = FieldKind::DateTime;
        else if (type == QLatin1String("date"))
            kind = FieldKind::Date;
        FieldDef& def = fields.define(q.value(0).toString(), kind);
        def.kindFromValues = false;
        // KD serves two purposes: it is the total precision of a decimal field, with XSW as its
        // decimals, but the length of a text field. Integer and date kinds need neither.
        if (kind == FieldKind::BCD) {
            def.precision = q.value(2).toInt();
            def.size = q.value(3).toInt();
        } else if (kind == FieldKind::String) {
            def.size = q.value(2).toInt();
        }
        // A caption the window set earlier wins over the one in the dictionary.
        if (def.displayLabel.isEmpty())
            def.displayLabel = q.value(4).toString();
    }
}

void MasterEditor::addRowCheck(RowCheck check) {
    checks_.append(std::move(check));
}

void MasterEditor::addRequired(const QString& field, const QString& caption, const QString& lead) {
    // The strings are captured by value because the check runs long after this call returns. A
    // value of blanks counts as not filled.
    addRowCheck([field, caption, lead](const Dataset& rows) {
        return rows.asString(field).trimmed().isEmpty()
                   ? lead + QStringLiteral("[") + caption + QStringLiteral("]还没有填呢！")
                   : QString();
    });
}

// The filter is also kept in rowFilter_, since save has to remove it and set it again. An empty
// function shows all rows.
void MasterEditor::setRowFilter(std::function<bool(const Dataset&, int)> filter) {
    rowFilter_ = std::move(filter);
    if (rowFilter_)
        rows_.setFilterFunction(rowFilter_);
    else
        rows_.clearFilter();
}

void MasterEditor::onFieldChange(Dataset& ds, const QString& field) {
    // The short code is set before fieldChanged runs, so the window's handler already sees the new
    // value.
    if (field.compare(kName, Qt::CaseInsensitive) == 0 && !shortCodeField.isEmpty())
        ds.setValue(shortCodeField, shortCode(ds.asString(kName)));
    if (fieldChanged)
        fieldChanged(ds, field);
}

QString MasterEditor::shortCode(const QString& name) const {
    const QString code = PinyinInitials(name);
    return shortCodeWidth > 0 ? code.left(shortCodeWidth) : code;
}

namespace {

// The code after last within the key: its digits after the key plus one at the same width; ""
// when last does not end in digits after the key or the width would grow.
QString codeAfter(const QString& last, const QString& key) {
    // With last "0109" and key "01" the prefix is "01" and the digits "09", giving "0110". Under
    // "*", or when last lies outside the key, the whole of last is counted.
    const QString prefix = key == QLatin1String("*") || !last.startsWith(key) ? QString() : key;
    const QString digits = last.mid(prefix.size());
    bool ok = false;
    const qulonglong n = digits.toULongLong(&ok);
    // Eighteen digits keep n + 1 well within 64 bits; letters fail the conversion.
    if (!ok || digits.isEmpty() || digits.size() > 18)
        return QString();
    const QString next = QString::number(n + 1).rightJustified(digits.size(), QLatin1Char('0'));
    // "0199" under "01" would become "01100", so the width test returns "" and insertRow turns to
    // GetNewCode.
    return next.size() == digits.size() ? prefix + next : QString();
}

} // namespace

bool MasterEditor::insertRow(QWidget* owner, bool followLast) {
    if (!rows_.isOpen())
        return false;
    if (insertRefusal) {
        const QString refusal = insertRefusal();
        if (!refusal.isEmpty()) {
            warnOwner(owner, refusal);
            return false;
        }
    }
    // An edit still open is posted first, so that the last row's code is read with the user's
    // latest input.
    if (rows_.state() != Dataset::Browse)
        rows_.post();
    // Counted from the last listed row, so rows not yet saved follow one another.
    QString code;
    if (!rows_.isEmpty()) {
        rows_.last();
        if (coded)
            code = rows_.asString(kCode);
    }
    // An empty quick means that followLast is off or the last code cannot be counted on.
    // GetNewCode then takes the last code in the same variable and leaves its proposal there.
    const QString quick = followLast && coded ? codeAfter(code, selectedKey) : QString();
    if (!quick.isEmpty())
        code = quick;
    else if (coded)
        GetNewCode(code, selectedKey, seed, table, filterKind);
    rows_.append();
    if (!code.isEmpty())
        rows_.setValue(kCode, code);
    if (!keyField.isEmpty())
        rows_.setValue(keyField, selectedKey);
    // Some coded lists (shifts) have no enabled flag.
    if (coded && rows_.hasField(QStringLiteral("QY_FLAG")))
        rows_.setValue(QStringLiteral("QY_FLAG"), QStringLiteral("T"));
    // Runs after the code, key and flag are set, so a window can override them here.
    if (insertDefaults)
        insertDefaults(rows_);
    rows_.post();
    return true;
}

bool MasterEditor::codeTyped(QWidget* owner, const QString& text) {
    if (!rows_.isOpen() || rows_.isEmpty() || text.isEmpty())
        return false;
    // Retyping the row's own code succeeds before the look-up, which would otherwise find this row
    // itself once it is saved.
    if (text == rows_.asString(kCode))
        return true;
    if (TFormDM::CodeExists(owner, table, text))
        return false;
    rows_.setValue(kCode, text);
    return true;
}

bool MasterEditor::deleteRow(QWidget* owner) {
    if (!rows_.isOpen() || rows_.isEmpty())
        return false;
    if (rows_.state() != Dataset::Browse)
        rows_.post();
    // A row that was never saved is used nowhere yet.
    if (rows_.rowStatus(rows_.recNo() - 1) != Dataset::Inserted) {
        const QString code = rows_.asString(kCode);
        if (deleteRefusal) {
            const QString refusal = deleteRefusal(code);
            if (!refusal.isEmpty()) {
                warnOwner(owner, refusal);
                return false;
            }
        }
        // Reached when deleteRefusal is absent or had no objection, so the window's own message
        // takes precedence over the usage check.
        if (usage.inUse(code))
            return false;
    }
    // The row leaves the list now, but the database delete waits for applyUpdates in save.
    rows_.remove();
    return true;
}

QString MasterEditor::checkCurrentRow() {
    // prepareRow may write derived values into the row, so it must come before the post and the
    // checks.
    if (prepareRow)
        prepareRow(rows_);
    if (rows_.state() != Dataset::Browse)
        rows_.post();
    QString finding;
    // The loop does not stop at the first finding, because the last one is to be returned.
    for (const RowCheck& check : std::as_const(checks_)) {
        const QString f = check(rows_);
        if (!f.isEmpty())
            finding = f;
    }
    return finding;
}

bool MasterEditor::save(QWidget* owner, bool announce) {
    if (!rows_.isOpen())
        return false;
    if (!guardRight.isEmpty() && TFormDM::DenyOther(owner, guardRight))
        return false;
    if (rows_.state() != Dataset::Browse)
        rows_.post();

    // A search hides rows in memory only: the walk and the login checks see every row.
    struct ShowAllRows {
        // Both members are references, so this guard must stay within save, where the dataset and
        // rowFilter_ outlive it.
        Dataset& rows;
        const std::function<bool(const Dataset&, int)>& filter;
        ShowAllRows(Dataset& r, const std::function<bool(const Dataset&, int)>& f)
            : rows(r), filter(f) {
            if (filter)
                rows.clearFilter();
        }
        // Restoring in the destructor brings the filter back even when an exception that is not
        // caught below leaves the block.
        ~ShowAllRows() {
            if (filter)
                rows.setFilterFunction(filter);
        }
    };
    // Starts as the user's current row, so a successful save returns there; a failed check or a
    // refusal replaces it.
    int stopAt = rows_.bookmark();
    QString finding;
    bool saved = false;
    {
        const ShowAllRows all(rows_, rowFilter_);
        {
            const ControlsDisabled walk(rows_);
            for (rows_.first(); !rows_.eof(); rows_.next()) {
                finding = checkCurrentRow();
                if (!finding.isEmpty()) {
                    // The first failing row ends the walk, and its bookmark lets the cursor land
                    // on it once the filter is back.
                    stopAt = rows_.bookmark();
                    break;
                }
            }
        }
        if (finding.isEmpty()) {
            Connection& db = *rows_.connection();
            // The bookmarks are collected before applyUpdates, while the row status still tells
            // changed rows from unchanged ones. beforeCommit receives them afterwards.
            QList<int> written;
            for (rows_.first(); !rows_.eof(); rows_.next())
                if (rows_.rowStatus(rows_.recNo() - 1) != Dataset::Unchanged)
                    written << rows_.bookmark();
            // The transaction lives inside the try block, so an exception destroys it uncommitted
            // before the handler runs. beforeCommit sees the written rows and can still undo the
            // whole batch by throwing.
            try {
                TransactionScope transaction(db);
                rows_.applyUpdates();
                if (beforeCommit)
                    beforeCommit(db, written);
                transaction.commit();
                saved = true;
            } catch (const SaveRefusal& refusal) {
                // Bookmark 0 leaves the cursor target at the row where the user started.
                if (refusal.bookmark)
                    stopAt = refusal.bookmark;
                finding = refusal.text;
            } catch (const DbError& e) {
                finding = QStringLiteral("保存失败！原因：") + e.text();
            }
        }
    }
    rows_.gotoBookmark(stopAt);
    if (!saved) {
        warnOwner(owner, finding);
        return false;
    }
    if (afterSave)
        afterSave();
    if (announce)
        Prompt::instance().message(owner, QStringLiteral("保存成功！"), QStringLiteral("提示："),
                                   MB::OK);
    return true;
}

bool MasterEditor::hasPendingChanges() {
    return TFormDM::HasPendingChanges(rows_);
}

bool MasterEditor::offerSave(QWidget* owner) {
    if (!hasPendingChanges())
        return true;
    // Answering no also returns true: the caller may go on, and the rows stay pending because
    // nothing is discarded here.
    if (Prompt::instance().message(owner, QStringLiteral("数据没有保存，现在保存吗？"),
                                   QStringLiteral("提示"), MB::YESNO | MB::ICONQUESTION) != ID::YES)
        return true;
    return save(owner);
}

bool MasterEditor::closeQuery(QWidget* owner) {
    if (!hasPendingChanges())
        return true;
    // The second button is the default, so pressing Enter by habit keeps the window open.
    return Prompt::instance().message(owner, closeQuestion, QStringLiteral("提示"),
                                      MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}
