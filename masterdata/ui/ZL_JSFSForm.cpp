/*
 * Edits the payment methods together with two things that are looked up: the name of the kind and
 * the default account. The constructor sets the columns and rules, and FormCreate then loads the
 * accounts for the lookup before it opens the methods. Later edits pass through fieldChanged,
 * which keeps the kind name and the account fields in step with the typed codes. A double-click
 * reaches the same account fields through the pick-list, with settingAccount_ keeping the two ways
 * apart.
 */
#include "masterdata/ui/ZL_JSFSForm.h"

#include "masterdata/PaymentMethodRules.h"
#include "masterdata/ui/ChoiceListDelegate.h"
#include "platform/db/Connection.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

namespace {

// Display field that FormCreate adds to the opened rows; its text is worked out from LX.
const QString kKindName = QStringLiteral("LXMC");

} // namespace

TFormZL_JSFS::TFormZL_JSFS(QWidget* owner)
    : MasterEditorHost(owner, MasterEditorPanel::FlatList),
      accounts_(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormZL_JSFS"));
    setWindowTitle(QStringLiteral("结算方式"));
    panel->addToolButton("tbSave", "保存[&S]", [this] { tbSaveClick(); });
    panel->addToolButton("tbDC", "导出[&O]", [this] { tbDCClick(); });
    panel->addToolButton("tbPrint", "打印[&P]", [this] { tbPrintClick(); });
    panel->addToolButton("tbBL", "表栏[&B]", [this] { tbBLClick(); });
    panel->addToolButton("tbExit", "退出[&E]", [this] { tbExitClick(); });

    DBGrid* grid = panel->DBGrid1;
    grid->beginUpdate();
    const struct {
        const char* field;
        const char* title;
        int width;
        bool editable;
    } columns[] = {{"BM", "编码", 50, true},
                   {"MC", "名称", 140, true},
                   {"KMBM", "默认结算帐户(会计科目)|科目编码", 90, true},
                   {"KMQC", "默认结算帐户(会计科目)|科目全称", 200, false},
                   {"LX", "结算方式类型|编码", 100, true},
                   {"LXMC", "结算方式类型|名称", 100, false},
                   {"QY_FLAG", "启用", 45, true}};
    for (const auto& c : columns) {
        DBGridColumn& column = grid->column(
            grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width));
        // One flag drives both the lock and the look: columns that can be typed in get a blue
        // title, looked-up names are read-only.
        column.readOnly = !c.editable;
        if (c.editable)
            column.titleColor = Qt::blue;
    }
    // Hidden but still part of the grid, because FormCreate finds the KMBM column by its field
    // name to fill its lookup.
    for (const char* hidden : {"KMBM", "KMQC"})
        grid->column(grid->indexOfField(QLatin1String(hidden))).visible = false;
    grid->column(grid->indexOfField(QStringLiteral("QY_FLAG"))).checkBox = true;
    grid->endUpdate();
    // The kinds in memory, code and name; the cell keeps the code.
    ChoiceListDelegate::Items kinds;
    for (const PayKind& k : PayKinds())
        kinds.append({k.code, QString::number(k.code) + QLatin1Char(' ') + k.name});
    grid->setItemDelegateForColumn(grid->indexOfField(QStringLiteral("LX")),
                                   new ChoiceListDelegate(kinds, false, grid));
    // A double-click chooses the default account instead of opening the cell.
    grid->setEditTriggers(grid->editTriggers() & ~QAbstractItemView::DoubleClicked);
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] {
        // Database errors are caught inside the slot, since an exception must not travel out
        // through Qt's event handling.
        try {
            DBGridEh1DblClick();
        } catch (const DbError& e) {
            warnOwner(this, e.text());
        }
    });

    MasterEditor& e = editor();
    e.table = QStringLiteral("BM_JSFS");
    e.seed = QStringLiteral("1");
    // The code is named when both are missing.
    e.addRequired(QStringLiteral("LX"), QStringLiteral("结算方式类型"));
    e.addRequired(QStringLiteral("BM"), QStringLiteral("编码"));
    e.insertDefaults = [](Dataset& rows) { rows.setValue(QStringLiteral("LX"), 0); };
    // A method of the multi-account kind keeps no single default account, so one left from an
    // earlier kind is cleared. The null test comes first so that a missing kind is not read as a
    // number, and a row without an account is left untouched.
    e.prepareRow = [](Dataset& rows) {
        if (!rows.isNull(QStringLiteral("LX")) &&
            rows.asInteger(QStringLiteral("LX")) == PaymentMethodRules::MultiAccountKind &&
            !rows.asString(QStringLiteral("KMBM")).isEmpty())
            PaymentMethodRules::clearAccount(rows);
    };
    e.deleteRefusal = [](const QString& code) {
        return PaymentMethodRules::inUseRefusal(TFormDM::Instance().MainConnection, code);
    };
    e.fieldChanged = [this](Dataset& rows, const QString& field) { fieldChanged(rows, field); };
    resize(820, 460);
}

TFormZL_JSFS::~TFormZL_JSFS() = default;

void TFormZL_JSFS::FormCreate() {
    DBGrid* grid = panel->DBGrid1;
    DMWindows::ApplyGridLayout(grid, objectName(), QString());

    accounts_.close();
    // The condition on CC leaves out the class rows, and the order by code puts the accounts in
    // the sequence in which the lookup shows them.
    accounts_.setSql(QStringLiteral("select ID,BM,MC,QC,CC from BM_KM where CC>=0 order by BM"));
    accounts_.open();
    DBGridColumn& code = grid->column(grid->indexOfField(QStringLiteral("KMBM")));
    // Emptied first, so that running FormCreate again does not list every account twice.
    code.lookup.clear();
    for (accounts_.first(); !accounts_.eof(); accounts_.next()) {
        // Two spaces per level show the hierarchy in a flat list: CC 0 gets none and CC 2 gets
        // four.
        const QString indented =
            QString(accounts_.asInteger(QStringLiteral("CC")) * 2, QLatin1Char(' ')) +
            accounts_.asString(QStringLiteral("MC"));
        accounts_.setValue(QStringLiteral("MC"), indented);
        code.lookup.append({accounts_.asString(QStringLiteral("BM")), indented});
    }
    // The indented names are for display; accepting them here keeps them from counting as pending
    // edits of the accounts.
    accounts_.acceptChanges();
    // Comes after the lookup is filled, so that the grid takes over the new entries.
    grid->applyColumns();

    Dataset& rows = query();
    rows.close();
    rows.setSql(QStringLiteral("select * from BM_JSFS order by BM"));
    rows.open();
    // The field has to exist before the loop writes a kind name into each row.
    rows.addField(kKindName);
    for (rows.first(); !rows.eof(); rows.next())
        showKindName(rows);
    rows.first();
    panel->syncGrid();
}

void TFormZL_JSFS::FormClose() {
    accounts_.close();
    MasterEditorHost::FormClose();
}

void TFormZL_JSFS::showKindName(Dataset& rows) {
    rows.setValue(kKindName, PayKindName(rows.asString(QStringLiteral("LX"))));
    // Ends the edit that setting the name began, so the loop in FormCreate moves on from a
    // finished row.
    if (rows.state() == Dataset::Edit)
        rows.post();
}

void TFormZL_JSFS::fieldChanged(Dataset& rows, const QString& field) {
    if (field.compare(QLatin1String("LX"), Qt::CaseInsensitive) == 0) {
        // Unlike showKindName this does not post, because the user is still editing the row.
        rows.setValue(kKindName, PayKindName(rows.asString(QStringLiteral("LX"))));
        return;
    }
    // Setting the account writes the code field as well, which would bring the call back here; the
    // flag stops that second round.
    if (field.compare(QLatin1String("KMBM"), Qt::CaseInsensitive) != 0 || settingAccount_)
        return;
    settingAccount_ = true;
    const QString picked = rows.asString(QStringLiteral("KMBM"));
    // A code that matches no account clears the account fields, so a typed code never stays beside
    // the full name of another account.
    if (!PaymentMethodRules::setAccountByCode(TFormDM::Instance().MainConnection, rows, picked))
        PaymentMethodRules::setAccount(rows, {}, QString());
    settingAccount_ = false;
}

void TFormZL_JSFS::ChooseDefaultAccount() {
    Dataset& rows = query();
    if (!rows.isOpen() || rows.isEmpty())
        return;
    QStringList path;
    QString fullName;
    QString auxKind;
    // Leaving the pick-list without a choice returns here with the row unchanged.
    if (!TFormDM::ChooseAccountPath(QStringLiteral("1"), path, fullName, auxKind))
        return;
    // The pick-list's choice is taken as it is, without the account-code handler.
    settingAccount_ = true;
    PaymentMethodRules::setAccount(rows, path, fullName);
    settingAccount_ = false;
    // No cell is being edited on this path, so the row is posted at once.
    rows.post();
}

void TFormZL_JSFS::tbBLClick() {
    DMWindows::EditGridLayout(panel->DBGrid1, objectName(), QString());
}
