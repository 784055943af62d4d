/*
 * Edits one product's settings per department, with the kind choosing the table, the captions and
 * the value columns. The constructor does all the loading: it opens the department list, builds
 * the grid from it, sets the editor rules and then opens the product's rows. New rows are
 * prefilled from the product's current record, and choosing a department fills in its name from
 * the same department list. The bulk buttons work on the rows in memory through the same editor.
 */
#include "masterdata/ui/ZL_InputDeptForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

namespace {

struct KindInfo {
    const char* table;
    const char* caption;
    const char* name;
};
// Indexed directly by Kind, so the entries must stay in the order of the enum: Price, ShelfCode,
// StockAlarm. The name is also the key under which the grid layout is applied and edited.
const KindInfo kKinds[] = {{"SP_Price", "分部门商品售价设置", "FormZL_InputPrice"},
                           {"SP_HWBH", "分部门货位编号设置", "FormZL_InputHWBH"},
                           {"SP_KCYJ", "分部门库存预警设置", "FormZL_InputKCYJ"}};

} // namespace

// The product is held by reference and read again for each new row, so the caller's query must
// outlive this dialog and stay on the same record. Only the product code is copied at the start.
TFormZL_InputDept::TFormZL_InputDept(QWidget* owner, Kind kind, Dataset& product)
    : MasterEditorHost(owner, MasterEditorPanel::FlatList), kind_(kind), product_(product),
      departments_(FormDM ? &FormDM->MainConnection : nullptr) {
    const KindInfo& info = kKinds[kind];
    setObjectName(QLatin1String(info.name));
    productCode_ = product_.asString(QStringLiteral("BM"));
    setWindowTitle(QString::fromUtf8(info.caption) + QStringLiteral(" - 品名:") +
                   product_.asString(QStringLiteral("MC")));
    panel->addToolButton("tbSave", "保存[&S]", [this] { tbSaveClick(); });
    if (kind == Price)
        panel->addToolButton("tbBL", "表栏[&B]", [this] { tbBLClick(); });
    panel->addToolButton("tbExit", "退出[&E]", [this] { tbExitClick(); });
    panel->addToolButton("BitBtn1", "添加全部部门(&A)", [this] { BitBtn1Click(); });
    panel->addToolButton("BitBtn2", "删除全部部门(&D)", [this] { BitBtn2Click(); });

    // Opened before the grid is built, because the loop below turns each department into a lookup
    // entry that stores the code and shows code and name.
    TFormDM::OpenDeptList(departments_, true, true, QString());
    DBGrid* grid = panel->DBGrid1;
    grid->beginUpdate();
    const int dept = grid->addColumn(QStringLiteral("BMBM"), QStringLiteral("部门|编码"), 160);
    for (departments_.first(); !departments_.eof(); departments_.next())
        grid->column(dept).lookup.append({departments_.asString(QStringLiteral("BM")),
                                          departments_.asString(QStringLiteral("BM")) +
                                              QLatin1Char(' ') +
                                              departments_.asString(QStringLiteral("MZ"))});
    const int name = grid->addColumn(QStringLiteral("BMMC"), QStringLiteral("部门|名称"), 120);
    grid->column(name).readOnly = true;
    const QStringList values = valueFields();
    // Titles are matched to valueFields() by position, so both lists need the same length and
    // order for each kind: eight prices, one shelf code or two stock limits. A field added there
    // needs its title here.
    const QStringList titles =
        kind == Price ? QStringList{QStringLiteral("批发价"), QStringLiteral("零售价"),
                                    QStringLiteral("会员价"), QStringLiteral("售价一"),
                                    QStringLiteral("售价二"), QStringLiteral("售价三"),
                                    QStringLiteral("售价四"), QStringLiteral("售价五")}
        : kind == ShelfCode
            ? QStringList{QStringLiteral("货位编号")}
            : QStringList{QStringLiteral("最低库存数量"), QStringLiteral("最高库存数量")};
    for (int i = 0; i < values.size(); ++i)
        grid->addColumn(values.at(i), titles.at(i), 80);
    grid->endUpdate();

    MasterEditor& e = editor();
    e.table = QLatin1String(info.table);
    e.coded = false;
    e.closeQuestion = QStringLiteral("数据没有保存，您确信要退出吗");
    e.addRequired(QStringLiteral("BMBM"), QStringLiteral("部门"));
    // Runs for rows added by hand and by BitBtn1Click alike; the values are only a starting point
    // and can be changed in the grid.
    e.insertDefaults = [this](Dataset& rows) {
        rows.setValue(QStringLiteral("SPBM"), productCode_);
        for (const QString& f : valueFields())
            rows.setValue(f, product_.value(f));
    };
    e.fieldChanged = [this](Dataset& rows, const QString& field) {
        if (field.compare(QLatin1String("BMBM"), Qt::CaseInsensitive) == 0)
            departmentChosen(rows);
    };
    e.declareFields();

    Dataset& rows = query();
    // The department filter is joined on as text after the product condition, hence its "and"
    // argument, while the product code is bound to the question mark.
    rows.setSql(QStringLiteral("select * from ") + e.table + QStringLiteral(" where SPBM=?") +
                TFormDM::DeptFilter(QStringLiteral("BMBM"), QStringLiteral("and")) +
                QStringLiteral(" order by BMBM"));
    rows.addParam(productCode_);
    rows.open();
    TFormDM::ApplyFieldFormats(rows);
    if (kind == Price)
        DMWindows::ApplyGridLayout(grid, objectName(), QString());
    panel->syncGrid();
    resize(720, 420);
}

TFormZL_InputDept::~TFormZL_InputDept() = default;

// Single source for the value columns: the grid, its titles and the defaults of a new row all
// follow this order.
QStringList TFormZL_InputDept::valueFields() const {
    switch (kind_) {
    case Price:
        return {QStringLiteral("PFJ"), QStringLiteral("LSJ"), QStringLiteral("HYJ"),
                QStringLiteral("P1"),  QStringLiteral("P2"),  QStringLiteral("P3"),
                QStringLiteral("P4"),  QStringLiteral("P5")};
    case ShelfCode:
        return {QStringLiteral("HWBH")};
    case StockAlarm:
        return {QStringLiteral("MIN_KC"), QStringLiteral("MAX_KC")};
    }
    return {};
}

void TFormZL_InputDept::departmentChosen(Dataset& rows) {
    const QString code = rows.asString(QStringLiteral("BMBM"));
    QString name;
    // Moves the cursor of the shared department list. A code that is not in the list leaves the
    // name empty, which clears a name left from an earlier choice.
    if (departments_.locate(QStringLiteral("BM"), code))
        name = departments_.asString(QStringLiteral("MZ"));
    // Writes only a real difference, so choosing the same department again does not change the
    // row.
    if (name != rows.asString(QStringLiteral("BMMC")))
        rows.setValue(QStringLiteral("BMMC"), name);
}

void TFormZL_InputDept::BitBtn1Click() {
    Dataset& rows = query();
    panel->commitOpenEditor();
    // A half-entered row is posted first, so that its department counts as present and is not
    // added a second time.
    if (rows.state() != Dataset::Browse)
        rows.post();
    QStringList present;
    // Codes are compared in upper case, so a row with "a01" already covers department "A01".
    for (rows.first(); !rows.eof(); rows.next())
        present << rows.asString(QStringLiteral("BMBM")).toUpper();
    // The missing codes are gathered before any row is inserted. Setting BMBM can lead to
    // departmentChosen, whose locate moves departments_, and a loop still walking that list would
    // lose its place.
    QStringList missing;
    for (departments_.first(); !departments_.eof(); departments_.next()) {
        const QString code = departments_.asString(QStringLiteral("BM"));
        if (!present.contains(code.toUpper()))
            missing << code;
    }
    {
        const ControlsDisabled walk(rows);
        for (const QString& code : std::as_const(missing)) {
            // A refused insert ends the loop, and the rows added up to then remain. The controls
            // are enabled again at the end of this block, before the grid is synchronised.
            if (!editor().insertRow(this))
                break;
            rows.setValue(QStringLiteral("BMBM"), code);
            rows.post();
        }
    }
    rows.first();
    panel->syncGrid();
}

void TFormZL_InputDept::BitBtn2Click() {
    Dataset& rows = query();
    panel->commitOpenEditor();
    if (rows.state() != Dataset::Browse)
        rows.post();
    const ControlsDisabled walk(rows);
    // Runs from the last record to the first, because a removal shifts the numbers of the records
    // behind it. With three rows it takes 3, 2, 1; counting up, the old row 2 would become row 1
    // and be passed over.
    for (int recNo = rows.recordCount(); recNo >= 1; --recNo) {
        rows.setRecNo(recNo);
        rows.remove();
    }
}

void TFormZL_InputDept::tbBLClick() {
    DMWindows::EditGridLayout(panel->DBGrid1, objectName(), QString());
}

void TFormZL_InputDept::reject() {
    if (FormCloseQuery()) {
        FormClose();
        // The department list is given up only once closing is certain, as a dialog that stays
        // open still needs it to look up names.
        departments_.close();
        QDialog::reject();
    }
}
