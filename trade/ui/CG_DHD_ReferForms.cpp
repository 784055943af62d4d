/*
 * Builds the order-suggestion dialogs: a base with department and category combos, a grid and
 * three buttons, and three subclasses that each pass the choices to one suggestion function. The
 * base constructor fills the combos, then the subclass constructor adds its own boxes below them
 * and calls buildColumns. Generating fills the dialog's rows through the subclass and declares the
 * grid columns again. The days and the factor are read from the settings when a dialog is made and
 * written back when it is destroyed.
 */
#include "trade/ui/CG_DHD_ReferForms.h"

#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/AttributeCaptions.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Days2 and XS are both kept under this one section, so their key names have to stay distinct.
const QString kSection = QStringLiteral("DHD");

} // namespace

// The department only preselects an entry in the combo, while the supplier is fixed for the life
// of the dialog and has no box. All three datasets work on the main connection.
TOrderSuggestionForm::TOrderSuggestionForm(QWidget* owner, const QString& caption,
                                           const QString& department, const QString& supplier)
    : QDialog(owner), rows(&TFormDM::Instance().MainConnection),
      depts_(&TFormDM::Instance().MainConnection), categories_(&TFormDM::Instance().MainConnection),
      supplier_(supplier) {
    setWindowTitle(caption);
    auto* root = new QVBoxLayout(this);
    // Row 0 is taken by the department and the category; subclasses place their boxes through
    // options() from row 1 down.
    options_ = new QGridLayout;
    options_->addWidget(new QLabel(QStringLiteral("部门："), this), 0, 0);
    ComboBox_BM = new QComboBox(this);
    ComboBox_BM->setObjectName(QStringLiteral("ComboBox_BM"));
    options_->addWidget(ComboBox_BM, 0, 1);
    options_->addWidget(new QLabel(QStringLiteral("商品类别："), this), 0, 2);
    ComboBox_LB = new QComboBox(this);
    ComboBox_LB->setObjectName(QStringLiteral("ComboBox_LB"));
    options_->addWidget(ComboBox_LB, 0, 3);
    root->addLayout(options_);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    root->addWidget(DBGridEh1, 1);
    auto* buttons = new QHBoxLayout;
    btGenerate = new QPushButton(QStringLiteral("生成[&G]"), this);
    btOK = new QPushButton(QStringLiteral("确定[&O]"), this);
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    buttons->addStretch(1);
    for (QPushButton* b : {btGenerate, btOK, btExit}) {
        // Qt makes push buttons in a dialog auto-default, so without this Enter in one of the edit
        // boxes would press a button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    connect(btGenerate, &QPushButton::clicked, this, &TOrderSuggestionForm::btGenerateClick);
    // OK computes nothing. It closes the dialog as accepted and leaves rows as the last generation
    // left them.
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);

    TFormDM::OpenDeptList(depts_, true, true, QString());
    // The name is only shown; the code travels as item data, which is what filter() reads.
    for (int r = 0; r < depts_.recordCount(); ++r)
        ComboBox_BM->addItem(depts_.valueAt(r, "MC").toString(), depts_.valueAt(r, "BM"));
    // The entry for all departments carries % in place of a code and is added last, which the
    // fallback below relies on.
    ComboBox_BM->addItem(QStringLiteral("全部"), QStringLiteral("%"));
    // A department that is not in the list falls back to the last entry: with 5 departments the
    // items run from 0 to 5 and index 5, all departments, is chosen.
    const int pre = ComboBox_BM->findData(department);
    ComboBox_BM->setCurrentIndex(pre >= 0 ? pre : ComboBox_BM->count() - 1);
    categories_.setSql(
        QStringLiteral("select BM,MC,CC from BM_SPLB where QY_FLAG='T' order by BM"));
    // The combo copies the MC texts in the loop below, so this call has to come before it.
    TFormDM::IndentLookup(categories_, QString());
    for (int r = 0; r < categories_.recordCount(); ++r)
        ComboBox_LB->addItem(categories_.valueAt(r, "MC").toString(), categories_.valueAt(r, "BM"));
    ComboBox_LB->addItem(QStringLiteral("全部"), QStringLiteral("%"));
    ComboBox_LB->setCurrentIndex(ComboBox_LB->count() - 1);
    resize(900, 520);
}

// Reads the combos at the moment of the call, so a changed choice counts from the next generation
// on. The % of an "all" entry is passed on unchanged.
SuggestionFilter TOrderSuggestionForm::filter() const {
    SuggestionFilter f;
    f.department = ComboBox_BM->currentData().toString();
    f.category = ComboBox_LB->currentData().toString();
    f.supplier = supplier_;
    return f;
}

// Runs once for the still empty grid and again after each generation; clearing first keeps the
// columns from being added twice.
void TOrderSuggestionForm::buildColumns() {
    DBGridEh1->setDataset(&rows);
    DBGridEh1->beginUpdate();
    DBGridEh1->clearColumns();
    DBGridEh1->addColumn(QStringLiteral("SPBM"), QStringLiteral("商品编码"), 100, false);
    DBGridEh1->addColumn(QStringLiteral("SPMC"), QStringLiteral("商品名称"), 140, false);
    // Gives SX01 to SX04: i = 3 makes the field SX03 with the title attributeTitle(3).
    for (int i = 1; i <= 4; ++i)
        DBGridEh1->addColumn(QStringLiteral("SX0%1").arg(i), attributeTitle(i), 60, false);
    DBGridEh1->addColumn(QStringLiteral("JLDW"), QStringLiteral("单位"), 40, false);
    declareColumns(DBGridEh1);
    DBGridEh1->addColumn(QStringLiteral("DHSL"), QStringLiteral("建议订货|数量"), 70, false);
    // The returned index is needed to reach the column below. Hiding affects the grid only; DHDJ
    // remains a field of the rows.
    const int price =
        DBGridEh1->addColumn(QStringLiteral("DHDJ"), QStringLiteral("建议订货|单价"), 70, false);
    // Nobody without the cost right sees a suggested purchase price.
    DBGridEh1->column(price).visible = !HideCost;
    DBGridEh1->endUpdate();
}

// Runs the subclass's rule on the dialog's own rows. generateInto runs the same rule on a caller's
// dataset and leaves the grid alone.
void TOrderSuggestionForm::btGenerateClick() {
    generate(rows);
    buildColumns();
    rows.first();
}

// ---- minimum and maximum stock ----------------------------------------------------------------

TFormCG_DHD_ReferKC::TFormCG_DHD_ReferKC(QWidget* owner, const QString& department,
                                         const QString& supplier)
    : TOrderSuggestionForm(owner, QStringLiteral("根据最高与最低库存设置生成订单"), department,
                           supplier) {
    setObjectName(QStringLiteral("FormCG_DHD_ReferKC"));
    // Called here because during the base constructor the virtual call would reach the empty base
    // declareColumns, and the three stock columns would be missing.
    buildColumns();
}

void TFormCG_DHD_ReferKC::declareColumns(DBGrid* grid) {
    grid->addColumn(QStringLiteral("MAXSL"), QStringLiteral("库存数量|最高"), 60, false);
    grid->addColumn(QStringLiteral("MINSL"), QStringLiteral("库存数量|最低"), 60, false);
    grid->addColumn(QStringLiteral("KCSL"), QStringLiteral("库存数量|当前"), 60, false);
}

// This rule has no boxes of its own, so the common filter is its whole input.
void TFormCG_DHD_ReferKC::generate(Dataset& target) {
    SuggestByStockLimits(TFormDM::Instance().MainConnection, filter(), target);
}

// ---- sales of the last days -------------------------------------------------------------------

TFormCG_DHD_ReferXS::TFormCG_DHD_ReferXS(QWidget* owner, const QString& department,
                                         const QString& supplier)
    : TOrderSuggestionForm(owner, QStringLiteral("根据期间销售数量生成订单"), department,
                           supplier) {
    setObjectName(QStringLiteral("FormCG_DHD_ReferXS"));
    options()->addWidget(new QLabel(QStringLiteral("根 据 近"), this), 1, 0);
    Edit_Days = new QLineEdit(this);
    Edit_Days->setObjectName(QStringLiteral("Edit_Days"));
    // The saved text is shown as it is; generate() checks whether it is a number.
    Edit_Days->setText(
        IniDefault ? IniDefault->readString(kSection, QStringLiteral("Days2"), QStringLiteral("30"))
                   : QStringLiteral("30"));
    options()->addWidget(Edit_Days, 1, 1);
    options()->addWidget(new QLabel(QStringLiteral("天销售数量生成"), this), 1, 2);
    options()->addWidget(new QLabel(QStringLiteral("库存数量<"), this), 2, 0);
    // Starts empty, meaning no stock limit, and unlike the days it is not saved.
    Edit_KCSL = new QLineEdit(this);
    Edit_KCSL->setObjectName(QStringLiteral("Edit_KCSL"));
    options()->addWidget(Edit_KCSL, 2, 1);
    options()->addWidget(new QLabel(QStringLiteral("值为空时不限制"), this), 2, 2);
    buildColumns();
}

// Saves the days however the dialog was closed, by OK or by exit. The edit box still exists here,
// since Qt deletes child widgets only in the base destructor.
TFormCG_DHD_ReferXS::~TFormCG_DHD_ReferXS() {
    if (IniDefault)
        IniDefault->writeString(kSection, QStringLiteral("Days2"), Edit_Days->text());
}

void TFormCG_DHD_ReferXS::generate(Dataset& target) {
    bool ok = false;
    // Blank or non-numeric text becomes 30 and is also put in the box, so the user sees the value
    // that was used.
    int days = Edit_Days->text().trimmed().toInt(&ok);
    if (!ok) {
        Edit_Days->setText(QStringLiteral("30"));
        days = 30;
    }
    bool limited = false;
    // Only text that reads as a number sets a limit: "0" passes a limit of 0, while a blank passes
    // an empty QVariant. Unreadable text is cleared so that the box does not show a limit that was
    // not applied.
    const double limit = Edit_KCSL->text().trimmed().toDouble(&limited);
    if (!limited)
        Edit_KCSL->clear();
    SuggestBySales(TFormDM::Instance().MainConnection, filter(), days,
                   limited ? QVariant(limit) : QVariant(), target);
}

// ---- sales model ------------------------------------------------------------------------------

TFormCG_DHD_ReferMX::TFormCG_DHD_ReferMX(QWidget* owner, const QString& department,
                                         const QString& supplier)
    : TOrderSuggestionForm(owner, QStringLiteral("根据数学模型生成订单"), department, supplier) {
    setObjectName(QStringLiteral("FormCG_DHD_ReferMX"));
    // The period starts as the current month so far by the server's date: on the 17th it runs from
    // the 1st to the 17th.
    DateTimePicker1 = new QDateEdit(QDate(ServerDate.year(), ServerDate.month(), 1), this);
    DateTimePicker2 = new QDateEdit(ServerDate, this);
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    ComboBox_sd = new QComboBox(this);
    DMWindows::FillPeriodCombo(ComboBox_sd);
    // activated is emitted only for a choice by the user, so filling the combo does not overwrite
    // the dates.
    connect(ComboBox_sd, &QComboBox::activated, this, [this] {
        DMWindows::ApplyPeriod(ComboBox_sd->currentText(), DateTimePicker1, DateTimePicker2);
    });
    options()->addWidget(new QLabel(QStringLiteral("日期："), this), 1, 0);
    options()->addWidget(DateTimePicker1, 1, 1);
    options()->addWidget(DateTimePicker2, 1, 2);
    options()->addWidget(ComboBox_sd, 1, 3);
    options()->addWidget(new QLabel(QStringLiteral("系数："), this), 2, 0);
    Edit_XS = new QLineEdit(this);
    Edit_XS->setObjectName(QStringLiteral("Edit_XS"));
    Edit_XS->setText(
        IniDefault ? IniDefault->readString(kSection, QStringLiteral("XS"), QStringLiteral("0.75"))
                   : QStringLiteral("0.75"));
    options()->addWidget(Edit_XS, 2, 1);
    // By this formula, sales orders of 20 and deliveries of 60 with the factor 0.75, a stock of 15
    // and 10 on order give (20 + 60) × 0.75 - 15 - 10 = 35.
    options()->addWidget(
        new QLabel(QStringLiteral("数学模型：建议订货数量=(期间销售订货数量+期间销售出库数量)×"
                                  "系数-当前实际库存数量-在途采购订货数量"),
                   this),
        3, 0, 1, 4);
    buildColumns();
}

// Written on every close, accepted or not, and without checking the text.
TFormCG_DHD_ReferMX::~TFormCG_DHD_ReferMX() {
    if (IniDefault)
        IniDefault->writeString(kSection, QStringLiteral("XS"), Edit_XS->text());
}

// The four quantities of the formula on the label, in the same order, so that a suggested quantity
// can be followed by hand.
void TFormCG_DHD_ReferMX::declareColumns(DBGrid* grid) {
    grid->addColumn(QStringLiteral("XSDHSL"), QStringLiteral("期间销售订货数量"), 70, false);
    grid->addColumn(QStringLiteral("XSCKSL"), QStringLiteral("期间销售出库数量"), 70, false);
    grid->addColumn(QStringLiteral("SJKCSL"), QStringLiteral("当前实际库存数量"), 70, false);
    grid->addColumn(QStringLiteral("CGDHSL"), QStringLiteral("在途采购订货数量"), 70, false);
}

void TFormCG_DHD_ReferMX::generate(Dataset& target) {
    bool ok = false;
    // Text that is not a number counts as a factor of 0, and unlike the days box this one keeps
    // what was typed.
    double k = Edit_XS->text().trimmed().toDouble(&ok);
    if (!ok)
        k = 0;
    SuggestByModel(TFormDM::Instance().MainConnection, filter(), DateTimePicker1->date(),
                   DateTimePicker2->date(), k, target);
}
