/*
 * Edits the permission groups of BM_QXZ in a grid, with new rows numbered automatically. Text
 * typed into the BM column goes from GroupModel to the form's SQL_QXZBMSetText, which can refuse
 * it; the other columns go straight to the dataset. The edits stay in query_ until tbSaveClick has
 * found a code in each row and applied them in one transaction. FormCreate must run before the
 * window is used, because the save, insert and code methods do nothing on a closed query.
 */
#include "shell/ui/ZL_QXZForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/TransactionScope.h"
#include "platform/ui/Prompt.h"
#include "shell/business/BLL_1.h"
#include "shell/datamodule/DMForm.h"

#include <QTableView>

namespace {

const QString kTable = QStringLiteral("BM_QXZ");

// Codes typed into the grid pass the window's check first.
class GroupModel : public DatasetModel {
public:
    // The form is both the QObject parent of the model and the target of form_, so the pointer
    // stays valid while the grid is in use.
    GroupModel(Dataset* dataset, TFormZL_QXZ* form) : DatasetModel(dataset, form), form_(form) {}
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role == Qt::EditRole &&
            fieldAt(index.column()).compare(QLatin1String("BM"), Qt::CaseInsensitive) == 0) {
            // Model rows count from 0 and record numbers from 1. The form's check works on the
            // current record, so the dataset has to stand on the edited row first.
            dataset()->setRecNo(index.row() + 1);
            return form_->SQL_QXZBMSetText(value.toString());
        }
        return DatasetModel::setData(index, value, role);
    }

private:
    TFormZL_QXZ* form_;
};

void warn(QWidget* owner, const QString& text) {
    Prompt::instance().message(owner, text, QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
}

} // namespace

TFormZL_QXZ::TFormZL_QXZ(QWidget* parent) : ModalListForm(parent) {
    setObjectName(QStringLiteral("FormZL_QXZ"));
    setWindowTitle(QStringLiteral("权限组定义"));
    auto* model = new GroupModel(&query_, this);
    model->setColumns({QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("QY_FLAG")});
    model->setCaption(QStringLiteral("BM"), QStringLiteral("编码"));
    model->setCaption(QStringLiteral("MC"), QStringLiteral("名称"));
    model->setCaption(QStringLiteral("QY_FLAG"), QStringLiteral("启用"));
    model->setCheckField(QStringLiteral("QY_FLAG"));
    buildControls(model,
                  {QStringLiteral("首行"), QStringLiteral("上行"), QStringLiteral("下行"),
                   QStringLiteral("尾行"), QStringLiteral("增加"), QStringLiteral("删除")},
                  QSize(420, 420));
    if (!InputMethod.isEmpty())
        DBGrid1->setProperty("InputMethod", InputMethod);
}

TFormZL_QXZ::~TFormZL_QXZ() = default;

int TFormZL_QXZ::open(QWidget* owner) {
    auto* form = new TFormZL_QXZ(owner);
    // Stays 0 when loading fails. The message then belongs to the owner because this window was
    // never shown, and the clean-up below runs in both cases.
    int result = 0;
    try {
        form->FormCreate();
        result = Prompt::instance().runModal(form);
    } catch (const DbError& e) {
        warn(owner, e.text());
    }
    form->FormClose();
    delete form;
    return result;
}

void TFormZL_QXZ::FormCreate() {
    query_.close();
    query_.setSql(QStringLiteral("select * from BM_QXZ order by BM"));
    query_.open();
    // Export and print show the grid's three columns under its titles.
    DatasetFields& fields = DatasetFields::of(query_);
    // Hides all fields first; the three wanted ones are switched on at the end, so further columns
    // of the table stay out of export and print.
    for (const QString& name : query_.fieldNames())
        if (FieldDef* def = fields.field(name))
            def->visible = false;
    fields.define(QStringLiteral("BM"), FieldKind::String).displayLabel = QStringLiteral("编码");
    fields.define(QStringLiteral("MC"), FieldKind::String).displayLabel = QStringLiteral("名称");
    fields.define(QStringLiteral("QY_FLAG"), FieldKind::String).displayLabel =
        QStringLiteral("启用");
    // field() is used without a null check because define() has just been called for these three
    // names.
    for (const char* name : {"BM", "MC", "QY_FLAG"})
        fields.field(QString::fromLatin1(name))->visible = true;
    syncGrid();
}

// Returns true when the code may stand and false when it is refused, which GroupModel hands back
// to the grid as the result of the edit.
bool TFormZL_QXZ::SQL_QXZBMSetText(const QString& code) {
    if (!query_.isOpen() || query_.isEmpty())
        return false;
    // Leaving a cell without a change must pass before the lookup, which could otherwise find the
    // group's own saved row and report its code as taken.
    if (code == query_.asString(QStringLiteral("BM")))
        return true;
    if (TFormDM::CodeExists(this, kTable, code))
        return false;
    query_.setValue(QStringLiteral("BM"), code);
    return true;
}

void TFormZL_QXZ::tbSaveClick() {
    if (!query_.isOpen())
        return;
    // Posting comes before the scan so that the row being edited is checked with its new values.
    if (query_.state() == Dataset::Edit || query_.state() == Dataset::Insert)
        query_.post();
    // One blank code, spaces included, stops the whole save before anything is written. With row
    // index 2 blank, record 3 becomes current, so the user lands on the row the message speaks of.
    for (int row = 0; row < query_.recordCount(); ++row) {
        if (query_.valueAt(row, QStringLiteral("BM")).toString().trimmed().isEmpty()) {
            query_.setRecNo(row + 1);
            warn(this, QStringLiteral("当前行[编码]还没有填呢！"));
            return;
        }
    }
    try {
        TransactionScope transaction(*query_.connection());
        query_.applyUpdates();
        transaction.commit();
    } catch (const DbError& e) {
        warn(this, QStringLiteral("保存失败！原因：") + e.text());
        return;
    }
    Prompt::instance().message(this, QStringLiteral("保存成功！"), QStringLiteral("提示："),
                               MB::OK);
}

void TFormZL_QXZ::navInsert() {
    if (!query_.isOpen())
        return;
    // The next code after the highest one, rows not yet saved included.
    QString highest;
    // A longer code counts as higher and equal lengths are compared as text, so "10" beats "9" and
    // "12" beats "11". An empty table leaves the highest code empty.
    for (int row = 0; row < query_.recordCount(); ++row) {
        const QString c = query_.valueAt(row, QStringLiteral("BM")).toString();
        if (c.size() > highest.size() || (c.size() == highest.size() && c > highest))
            highest = c;
    }
    QString code = highest;
    // code goes in as the highest code found and is used below as the code of the new row.
    GetNewCode(code, QString(), QStringLiteral("01"), kTable, QString());
    query_.append();
    query_.setValue(QStringLiteral("BM"), code);
    query_.setValue(QStringLiteral("QY_FLAG"), QStringLiteral("T"));
    syncGrid();
    DBGrid1->setFocus();
}
