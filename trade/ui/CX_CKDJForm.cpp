/*
 * Lets the user find an earlier bill and keeps its number for the caller. The list is filled in
 * two ways, by tbHZClick for a date range and by Edit1Exit for a typed number; both build their
 * conditions with filter() and open list_ through show(). tbChoiceClick stores the current row's
 * number and accepts. Every ending passes through FormClose, which saves the partner setting and
 * closes the list once, guarded by closed_.
 */
#include "trade/ui/CX_CKDJForm.h"

#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kPublic = QStringLiteral("Public");
const QString kLimitPartner = QStringLiteral("LIMIT_WLDW");

QDateEdit* dateBox(QWidget* parent, const char* name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    // Both date boxes start at the server's date, so the first listing covers that single day.
    d->setDate(ServerDate);
    return d;
}

} // namespace

// The number, date and last four columns are common to all kinds. Only DBD_ZB, in upper or lower
// case, shows two departments and ZJE; any other table shows one department, the partner and ZHJ.
PickerColumns CX_CKDJColumns(const QString& headerTable) {
    PickerColumns columns = {{"ID", "单据编号"}, {"RQ", "单据日期"}};
    if (headerTable.compare(QLatin1String("DBD_ZB"), Qt::CaseInsensitive) == 0)
        columns << PickerColumns{
            {"DCBMMC", "调出部门"}, {"DRBMMC", "调入部门"}, {"ZSL", "总数量"}, {"ZJE", "总金额"}};
    else
        columns << PickerColumns{
            {"BMMC", "部门"}, {"DWMC", "往来单位"}, {"ZSL", "总数量"}, {"ZHJ", "总合计"}};
    columns << PickerColumns{
        {"JBRMC", "经办人"}, {"ZDR", "制单人"}, {"SHR", "审核人"}, {"BZ", "备注"}};
    return columns;
}

TFormCX_CKDJ::TFormCX_CKDJ(QWidget* owner, const QString& department, const QString& partner,
                           const QString& headerTable, const QString& captionSuffix,
                           const PickerColumns& columns, int mode)
    : QDialog(owner), list_(&TFormDM::Instance().MainConnection),
      depts_(&TFormDM::Instance().MainConnection), table_(headerTable), partner_(partner) {
    setObjectName(QStringLiteral("FormCX_CKDJ"));
    setWindowTitle(QStringLiteral("参考单据 - ") + captionSuffix);
    auto* root = new QVBoxLayout(this);

    auto* numberRow = new QWidget(this);
    auto* nr = new QHBoxLayout(numberRow);
    nr->setContentsMargins(0, 0, 0, 0);
    nr->addWidget(new QLabel(QStringLiteral("单据编号:"), numberRow));
    Edit1 = new QLineEdit(numberRow);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    nr->addWidget(Edit1);
    Label_Hint =
        new QLabel(QStringLiteral("提示：输入单据编号后，系统仅以单据编号为查询条件"), numberRow);
    nr->addWidget(Label_Hint, 1);
    CheckBox1 = new QCheckBox(QStringLiteral("限制往来单位"), numberRow);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    nr->addWidget(CheckBox1);
    root->addWidget(numberRow);

    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataset(&list_);
    DBGridEh1->beginUpdate();
    for (const auto& [field, caption] : columns)
        DBGridEh1->addColumn(field, caption, 90, false);
    DBGridEh1->endUpdate();
    root->addWidget(DBGridEh1, 1);

    auto* lower = new QWidget(this);
    auto* lr = new QHBoxLayout(lower);
    lr->setContentsMargins(0, 0, 0, 0);
    DateTimePicker1 = dateBox(lower, "DateTimePicker1");
    DateTimePicker2 = dateBox(lower, "DateTimePicker2");
    ComboBox_sd = new QComboBox(lower);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    DMWindows::FillPeriodCombo(ComboBox_sd);
    const bool transfer = ReferenceDepartmentColumn(headerTable) == QLatin1String("DCBMBM");
    Label_BM = new QLabel(transfer ? QStringLiteral("调出部门:") : QStringLiteral("部门:"), lower);
    ComboBox_BM = new QComboBox(lower);
    ComboBox_BM->setObjectName(QStringLiteral("ComboBox_BM"));
    tbHZ = new QPushButton(QStringLiteral("汇总[&H]"), lower);
    tbChoice = new QPushButton(QStringLiteral("选中[&O]"), lower);
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), lower);
    // Qt makes push buttons in a dialog auto-default, and Enter could then press one; here Enter
    // is meant to move the focus.
    for (QPushButton* b : {tbHZ, tbChoice, tbExit})
        b->setAutoDefault(false);
    lr->addWidget(new QLabel(QStringLiteral("日期:"), lower));
    lr->addWidget(DateTimePicker1);
    lr->addWidget(new QLabel(QStringLiteral("至"), lower));
    lr->addWidget(DateTimePicker2);
    lr->addWidget(ComboBox_sd);
    lr->addWidget(Label_BM);
    lr->addWidget(ComboBox_BM);
    lr->addStretch(1);
    lr->addWidget(tbHZ);
    lr->addWidget(tbChoice);
    lr->addWidget(tbExit);
    root->addWidget(lower);

    TFormDM::OpenDeptList(depts_, true, true, QString());
    for (int r = 0; r < depts_.recordCount(); ++r)
        ComboBox_BM->addItem(depts_.valueAt(r, "MC").toString(), depts_.valueAt(r, "BM"));
    // This entry has to stay last, because the preselection below falls back on the last index.
    ComboBox_BM->addItem(QStringLiteral("全部"), QStringLiteral("%"));
    // An empty department selects \"%\" directly; a code that is not in the list gives -1 from
    // findData and also ends on the last entry, so the dialog opens over all departments.
    const int pre = ComboBox_BM->findData(department.isEmpty() ? QStringLiteral("%") : department);
    ComboBox_BM->setCurrentIndex(pre >= 0 ? pre : ComboBox_BM->count() - 1);

    if (mode == 1)
        numberRow->setVisible(false);
    if (mode == 2) {
        Label_Hint->setVisible(false);
        lower->setVisible(false);
    }
    // Hiding the box does not untick it: filter() reads its checked state, which is restored below
    // from the settings in every mode.
    CheckBox1->setVisible(!partner_.isEmpty() && mode != 2);
    if (!partner_.isEmpty() && IniDefault)
        CheckBox1->setChecked(IniDefault->readBool(kPublic, kLimitPartner, false));

    // textEdited reports only the user's typing, so the clear() in tbHZClick does not lead to
    // Edit1Change.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { Edit1Change(); });
    // editingFinished comes on Enter and when the field loses the focus, so moving on to another
    // control is enough to run the number search.
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { Edit1Exit(); });
    connect(ComboBox_sd, &QComboBox::activated, this, [this] { ComboBox_sdChange(); });
    connect(tbHZ, &QPushButton::clicked, this, [this] { tbHZClick(); });
    connect(tbChoice, &QPushButton::clicked, this, [this] { tbChoiceClick(); });
    connect(tbExit, &QPushButton::clicked, this, [this] { tbExitClick(); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { tbChoiceClick(); });
    resize(860, 480);
    // The first listing reads the date boxes, the department and the partner box, so it must come
    // after they are all set.
    tbHZClick();
}

// Covers a dialog destroyed without done() having run. The child widgets still exist at this
// point, so FormClose can read CheckBox1.
TFormCX_CKDJ::~TFormCX_CKDJ() {
    FormClose();
}

ReferenceFilter TFormCX_CKDJ::filter() const {
    ReferenceFilter f;
    f.headerTable = table_;
    f.department = ComboBox_BM->currentData().toString();
    if (!partner_.isEmpty() && CheckBox1->isChecked())
        f.partner = partner_;
    return f;
}

void TFormCX_CKDJ::show(const ReferenceQuery& q) {
    list_.open(q.sql, q.binds);
    list_.first();
}

// The number is emptied so that it does not stand beside a list it had no part in.
void TFormCX_CKDJ::tbHZClick() {
    Edit1->clear();
    show(ReferenceListing(filter(), DateTimePicker1->date(), DateTimePicker2->date()));
}

// Once typing starts the old rows no longer fit the number; with the list closed, tbChoiceClick
// refuses until a search has run again.
void TFormCX_CKDJ::Edit1Change() {
    list_.close();
}

// Blank text starts no search, so after the field has been emptied by hand the list stays closed
// until the summary button is pressed.
void TFormCX_CKDJ::Edit1Exit() {
    const QString text = Edit1->text().trimmed();
    if (!text.isEmpty())
        show(ReferenceByNumber(filter(), text));
}

// Changes the two dates only; the list keeps its rows until the next summary.
void TFormCX_CKDJ::ComboBox_sdChange() {
    DMWindows::ApplyPeriod(ComboBox_sd->currentText(), DateTimePicker1, DateTimePicker2);
}

void TFormCX_CKDJ::tbChoiceClick() {
    if (!list_.isOpen() || list_.isEmpty())
        return;
    const QString number = list_.asString(QStringLiteral("ID"));
    if (number.isEmpty())
        return;
    // The number is copied before accept(), which goes through done() and closes list_. After any
    // other ending chosen_ is still empty.
    chosen_ = number;
    accept();
}

void TFormCX_CKDJ::FormClose() {
    if (closed_)
        return;
    closed_ = true;
    // Saved on cancel as well as on choice, but only when a partner was given, since otherwise the
    // box was never offered. One key serves every bill kind.
    if (!partner_.isEmpty() && IniDefault)
        IniDefault->writeBool(kPublic, kLimitPartner, CheckBox1->isChecked());
    list_.close();
}

// accept() and reject() both arrive here, so the choice, the exit button and Esc share the same
// clean-up.
void TFormCX_CKDJ::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TFormCX_CKDJ::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Enter is tested first because the plain Enter test below would match it too. Enter
    // inside the grid is left to QDialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers().testFlag(Qt::ControlModifier)) {
        tbChoiceClick();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        focusWidget() != DBGridEh1) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
