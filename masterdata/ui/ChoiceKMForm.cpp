/*
 * Lets the user take one account from a tree or a grid, and edit the chart on the way if the menu
 * right allows it. AccountChart fills and drives the shared panel; this window adds the two ways
 * to choose. Both end in choose, which sets the result members and accepts, while leaving without
 * a choice goes through reject.
 */
#include "masterdata/ui/ChoiceKMForm.h"

#include "masterdata/AccountRules.h"
#include "masterdata/ui/AccountChart.h"
#include "platform/db/Connection.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>

TFormChoiceKM::TFormChoiceKM(QWidget* owner, const QString& classNumber, const QString& initialName)
    : MasterEditorHost(owner, MasterEditorPanel::Tree) {
    setObjectName(QStringLiteral("FormChoiceKM"));
    setWindowTitle(QStringLiteral("<<会计科目>>选择"));
    // The chart is edited here only with the right to the account window itself.
    const bool editable = !TFormDM::DenyMenu(QStringLiteral("ZL_KM"));
    QPushButton* save = panel->addToolButton("tbSave", "保存[&S]", [this] { tbSaveClick(); });
    save->setVisible(editable);
    panel->addToolButton("tbChoice", "选中[&O]", [this] { tbChoiceClick(); });
    panel->addToolButton("tbExit", "退出[&E]", [this] { tbExitClick(); });
    chart = new AccountChart(this, panel, true);
    chart->setEditable(editable);

    QTreeWidget* tree = panel->tv;
    tree->setToolTip(QStringLiteral("双击选中"));
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { chooseFromTree(); });
    DBGrid* grid = panel->DBGrid1;
    // Double-click is taken out of the edit triggers because it chooses the row here; the grid's
    // other triggers stay as they were.
    grid->setEditTriggers(grid->editTriggers() & ~QAbstractItemView::DoubleClicked);
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { chooseFromGrid(); });
    resize(820, 520);

    chart->selectClass(classNumber);
    chart->TabControl1Change();
    if (!initialName.isEmpty())
        chart->selectFirstLevel(initialName);
}

TFormChoiceKM::~TFormChoiceKM() = default;

void TFormChoiceKM::tbChoiceClick() {
    if (panel->tv->hasFocus())
        chooseFromTree();
    else
        chooseFromGrid();
}

void TFormChoiceKM::chooseFromTree() {
    const QString key = AccountChart::keyOf(panel->selectedNode());
    if (key.isEmpty() || AccountRules::classOf(key))
        return;
    // The node gives only its key, so the full name and the three auxiliary flags are read from
    // BM_KM. If the row is gone, nothing is chosen.
    QSqlQuery q = TFormDM::Instance().MainConnection.exec(
        QStringLiteral("select QC,FZ_DW,FZ_BM,FZ_YG from BM_KM where ID=?"), {key});
    if (!q.next())
        return;
    choose(
        key, q.value(0).toString(),
        AccountRules::auxKind(q.value(1).toString(), q.value(2).toString(), q.value(3).toString()));
}

void TFormChoiceKM::chooseFromGrid() {
    Dataset& rows = query();
    if (!rows.isOpen() || rows.isEmpty())
        return;
    // An open cell editor is committed first, so that the values read below include what was just
    // typed.
    panel->commitOpenEditor();
    const QString id = rows.asString(QStringLiteral("ID"));
    if (id.isEmpty())
        return;
    choose(id, rows.asString(QStringLiteral("QC")),
           AccountRules::auxKind(rows.asString(QStringLiteral("FZ_DW")),
                                 rows.asString(QStringLiteral("FZ_BM")),
                                 rows.asString(QStringLiteral("FZ_YG"))));
}

// The results are set before accept(), so they are in place when the modal call returns to the
// caller.
void TFormChoiceKM::choose(const QString& path, const QString& fullName, const QString& auxKind) {
    ChosenPath = path;
    ChosenFullName = fullName;
    ChosenAuxKind = auxKind;
    query().close();
    accept();
}

void TFormChoiceKM::reject() {
    // FormClose runs only after FormCloseQuery has agreed; a refusal skips the base reject and
    // keeps the window open.
    if (FormCloseQuery()) {
        FormClose();
        QDialog::reject();
    }
}
