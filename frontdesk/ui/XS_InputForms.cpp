/*
 * Builds the four dialogs the spectacle-job list raises: choose the lens maker, enter the final
 * inspection, ask for a date, ask for a state. The first two copy the job's ID when they are
 * built, collect the user's entries in members and hand them to SpectacleJobs on OK; accept()
 * comes after that call, so Accepted means the write did not throw. The other two write nothing:
 * the caller reads date() or value() once the dialog is accepted. Each takes its OK and Cancel
 * from addButtons, and the staff combos are filled by fillStaff from the job's department.
 */
#include "frontdesk/ui/XS_InputForms.h"

#include "frontdesk/SpectacleJobs.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;

Connection& db() {
    return TFormDM::Instance().MainConnection;
}

// OK and Cancel at the foot of a dialog; OK runs ok, Cancel rejects. A failed write is shown
// and the dialog stays open.
std::pair<QPushButton*, QPushButton*>
addButtons(QDialog* dialog, QVBoxLayout* root, const QString& okCaption, std::function<void()> ok) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* okButton = new QPushButton(okCaption, dialog);
    okButton->setObjectName(QStringLiteral("btOK"));
    // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter in a
    // line edit would press OK and write a half-filled form.
    okButton->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), dialog);
    cancel->setObjectName(QStringLiteral("btCancel"));
    cancel->setAutoDefault(false);
    row->addWidget(okButton);
    row->addWidget(cancel);
    root->addLayout(row);
    // The handler runs long after addButtons has returned, so it holds its own copies of the
    // dialog pointer and of ok. With the dialog as context object the connection ends when the
    // dialog is destroyed.
    QObject::connect(okButton, &QPushButton::clicked, dialog, [dialog, ok] {
        try {
            // ok() both writes and accepts. A DbError from the write skips its accept(), which is
            // what keeps the dialog open with the entries intact.
            ok();
        } catch (const DbError& e) {
            MsgBoxWithReason(dialog, QStringLiteral("保存失败！"), e.text(), kTip,
                             MB::OK | MB::ICONWARNING);
        }
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return {okButton, cancel};
}

// The enabled staff of a department as (name, code) items of a combo.
void fillStaff(QComboBox* box, const QString& dept, const QString& current) {
    Dataset staff(&db());
    TFormDM::OpenEmployeeList(staff, dept, QString());
    box->clear();
    for (int r = 0; r < staff.recordCount(); ++r)
        box->addItem(staff.valueAt(r, "MC").toString(), staff.valueAt(r, "BM"));
    // Adding the first item selects it, so the selection is always set afterwards. A code that is
    // not among the items gives -1 and a blank combo, not the first person of the list.
    box->setCurrentIndex(box->findData(current));
}

} // namespace

// ---- start processing -------------------------------------------------------------------------

TFormXS_InputZJS::TFormXS_InputZJS(QWidget* owner, const Dataset& job)
    : QDialog(owner), id_(job.asString(QStringLiteral("ID"))),
      code_(job.asString(QStringLiteral("ZJSBM"))), name_(job.asString(QStringLiteral("ZJSMC"))) {
    setObjectName(QStringLiteral("FormXS_InputZJS"));
    setWindowTitle(QStringLiteral("开始加工"));
    auto* root = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("制镜师："), this));
    DBLookupComboboxEh_ZJS = new QComboBox(this);
    DBLookupComboboxEh_ZJS->setObjectName(QStringLiteral("DBLookupComboboxEh_ZJS"));
    row->addWidget(DBLookupComboboxEh_ZJS, 1);
    // Shows the name stored in the job even when that person is missing from the combo. code_ and
    // name_ keep the stored pair too, so OK without a new choice passes the same lens maker on.
    DBText_ZJSMC = new QLabel(name_, this);
    DBText_ZJSMC->setObjectName(QStringLiteral("DBText_ZJSMC"));
    row->addWidget(DBText_ZJSMC);
    root->addLayout(row);
    std::tie(btOK, btCancel) =
        addButtons(this, root, QStringLiteral("开始加工(&O)"), [this] { btOKClick(); });
    fillStaff(DBLookupComboboxEh_ZJS, job.asString(QStringLiteral("BMBM")), code_);
    // activated fires on a choice by the user, not on the filling above, so the preselection
    // cannot overwrite code_ and name_.
    connect(DBLookupComboboxEh_ZJS, &QComboBox::activated, this,
            [this] { DBLookupComboboxEh_ZJSKeyValueChanged(); });
}

void TFormXS_InputZJS::DBLookupComboboxEh_ZJSKeyValueChanged() {
    if (DBLookupComboboxEh_ZJS->currentIndex() < 0)
        return;
    // Code and name are taken from the same item and must change together, since both go to
    // StartProcessing as a pair.
    code_ = DBLookupComboboxEh_ZJS->currentData().toString();
    name_ = DBLookupComboboxEh_ZJS->currentText();
    DBText_ZJSMC->setText(name_);
}

void TFormXS_InputZJS::btOKClick() {
    SpectacleJobs::StartProcessing(db(), id_, code_, name_);
    accept();
}

// ---- final inspection -------------------------------------------------------------------------

TFormXS_InputZJJG::TFormXS_InputZJJG(QWidget* owner, int mode, const Dataset& job)
    : QDialog(owner), SQL_MX(&db()), mode_(mode), id_(job.asString(QStringLiteral("ID"))) {
    setObjectName(QStringLiteral("FormXS_InputZJJG"));
    setWindowTitle(mode == 0 ? QStringLiteral("加工完成(终检结果录入)")
                             : QStringLiteral("终检结果"));
    // A job inspected before has its row here and the boxes start from it, in either mode.
    SQL_MX.open(QStringLiteral("select * from YGD_MX where ID=?"), {id_});
    SQL_MX.setKeyFields({QStringLiteral("ID")});
    // First inspection of this job: a row is begun with the job's ID, the quality preset to 合格 and
    // the logged-in operator as inspector. A stored row keeps its own values.
    if (SQL_MX.isEmpty()) {
        SQL_MX.append();
        SQL_MX.setValue(QStringLiteral("ID"), id_);
        SQL_MX.setValue(QStringLiteral("ZBZL"), QStringLiteral("合格"));
        SQL_MX.setValue(QStringLiteral("YGBM"), UserCode);
        SQL_MX.setValue(QStringLiteral("YGMC"), OperatorName);
    }

    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    static const std::pair<const char*, const char*> kItems[] = {{"N01", "右屈光度"},
                                                                 {"N02", "左屈光度"},
                                                                 {"N03", "光学中心水平偏差"},
                                                                 {"N04", "光学中心水平互差"},
                                                                 {"N05", "子镜片几何中心水平"},
                                                                 {"N06", "光学中心高度"},
                                                                 {"N07", "子镜片顶点位置"},
                                                                 {"N08", "子镜片顶点垂直互差"},
                                                                 {"N09", "镜片色泽互差"},
                                                                 {"N10", "整形要求"},
                                                                 {"N11", "右ADD"},
                                                                 {"N12", "左ADD"},
                                                                 {"N13", "瞳距"},
                                                                 {"N14", "散光"},
                                                                 {"N15", "轴向"}};
    int at = 0;
    // Lays caption and editor side by side, two pairs to a grid row, counting in at. For at = 3
    // that is row 1, columns 2 and 3. The fifteen items take 0 to 14, so the quality combo lands
    // in row 7 on the right and the inspector in row 8 on the left.
    auto place = [&](const QString& caption, QWidget* editor) {
        grid->addWidget(new QLabel(caption + QStringLiteral("："), this), at / 2, (at % 2) * 2,
                        Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(editor, at / 2, (at % 2) * 2 + 1);
        ++at;
    };
    // Ties a line edit to one column: each edit by the user goes straight into SQL_MX, so
    // btOKClick has nothing to gather. field is captured by value because the handler outlives the
    // loop that passes it.
    auto bindEdit = [&](const QString& field, const QString& caption) {
        auto* edit = new QLineEdit(SQL_MX.asString(field), this);
        edit->setObjectName(QStringLiteral("DBEdit_") + field);
        connect(edit, &QLineEdit::textEdited, this,
                [this, field](const QString& text) { SQL_MX.setValue(field, text); });
        edits_.append({field, edit});
        place(caption, edit);
    };
    for (const auto& [field, caption] : kItems)
        bindEdit(QLatin1String(field), QString::fromUtf8(caption));
    DBComboBox_ZBZL = new QComboBox(this);
    DBComboBox_ZBZL->setObjectName(QStringLiteral("DBComboBox_ZBZL"));
    DBComboBox_ZBZL->addItems({QStringLiteral("合格"), QStringLiteral("不合格")});
    // A stored value that is neither of the two leaves the combo blank, and SQL_MX keeps it until
    // the user picks one.
    DBComboBox_ZBZL->setCurrentIndex(DBComboBox_ZBZL->findText(SQL_MX.asString("ZBZL")));
    connect(DBComboBox_ZBZL, &QComboBox::activated, this,
            [this] { SQL_MX.setValue(QStringLiteral("ZBZL"), DBComboBox_ZBZL->currentText()); });
    place(QStringLiteral("装配质量"), DBComboBox_ZBZL);
    DBLookupComboboxEh_YG = new QComboBox(this);
    DBLookupComboboxEh_YG->setObjectName(QStringLiteral("DBLookupComboboxEh_YG"));
    fillStaff(DBLookupComboboxEh_YG, job.asString(QStringLiteral("BMBM")),
              SQL_MX.asString(QStringLiteral("YGBM")));
    connect(DBLookupComboboxEh_YG, &QComboBox::activated, this, [this] {
        // The inspector is stored as code and name; both come from the chosen item so they cannot
        // drift apart.
        SQL_MX.setValue(QStringLiteral("YGBM"), DBLookupComboboxEh_YG->currentData());
        SQL_MX.setValue(QStringLiteral("YGMC"), DBLookupComboboxEh_YG->currentText());
    });
    place(QStringLiteral("检验员"), DBLookupComboboxEh_YG);
    root->addLayout(grid);
    auto* remark = new QHBoxLayout;
    remark->addWidget(new QLabel(QStringLiteral("备注："), this));
    auto* bz = new QLineEdit(SQL_MX.asString(QStringLiteral("BZ")), this);
    bz->setObjectName(QStringLiteral("DBEdit_BZ"));
    connect(bz, &QLineEdit::textEdited, this,
            [this](const QString& text) { SQL_MX.setValue(QStringLiteral("BZ"), text); });
    // The remark sits outside the grid but joins the list, so edit("BZ") finds it like the
    // numbered boxes.
    edits_.append({QStringLiteral("BZ"), bz});
    remark->addWidget(bz, 1);
    root->addLayout(remark);
    std::tie(btOK, btCancel) =
        addButtons(this, root, mode == 0 ? QStringLiteral("确定(&O)") : QStringLiteral("保存(&S)"),
                   [this] { btOKClick(); });
}

QLineEdit* TFormXS_InputZJJG::edit(const QString& field) const {
    // Compares names exactly, case included. Null comes back for a column without a line edit,
    // such as ZBZL, which is a combo; callers have to allow for that.
    for (const auto& [name, edit] : edits_)
        if (name == field)
            return edit;
    return nullptr;
}

void TFormXS_InputZJJG::btOKClick() {
    // In mode 0 the last argument is true. Elsewhere mode_ only chooses the captions, so this flag
    // is what makes the two uses differ in effect.
    SpectacleJobs::SaveInspection(db(), id_, SQL_MX, mode_ == 0);
    accept();
}

// ---- a date, a state --------------------------------------------------------------------------

namespace {

// Shared body of the date and state dialogs. It installs the dialog's top layout, so it may be
// called once per dialog and after the editor has been created; OK accepts without checking the
// entry.
QVBoxLayout* askRow(QDialog* dialog, const QString& item, QWidget* editor) {
    dialog->setWindowTitle(QStringLiteral("请输入") + item);
    auto* root = new QVBoxLayout(dialog);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(item + QStringLiteral("："), dialog));
    row->addWidget(editor, 1);
    root->addLayout(row);
    addButtons(dialog, root, QStringLiteral("确定(&O)"), [dialog] { dialog->accept(); });
    return root;
}

} // namespace

TFormXS_InputDate::TFormXS_InputDate(QWidget* owner, const QString& item) : QDialog(owner) {
    setObjectName(QStringLiteral("FormXS_InputDate"));
    // The preset is ServerDate, not the workstation's own clock.
    DateTimePicker1 = new QDateEdit(ServerDate, this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    askRow(this, item, DateTimePicker1);
}

QDate TFormXS_InputDate::date() const {
    // Returns the preset after Cancel as well, so the caller must look at the dialog's result
    // before using the date.
    return DateTimePicker1->date();
}

TFormXS_InputState::TFormXS_InputState(QWidget* owner, const QString& current,
                                       const QString& values, const QString& item)
    : QDialog(owner) {
    setObjectName(QStringLiteral("FormXS_InputState"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Empty parts are dropped: "A,,B," gives the two items A and B. Spaces around a comma stay
    // part of the item.
    ComboBox1->addItems(values.split(QLatin1Char(','), Qt::SkipEmptyParts));
    // When current is not one of the values nothing is selected, and value() returns an empty
    // string until the user picks an item.
    ComboBox1->setCurrentIndex(ComboBox1->findText(current));
    askRow(this, item, ComboBox1);
}

QString TFormXS_InputState::value() const {
    return ComboBox1->currentText();
}
