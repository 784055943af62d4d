/*
 * Specialises the bill form for the optometry and lens-making order, a bill that consists of a
 * header alone. The constructor hides the base form's line and settlement controls and adds boxes,
 * each tied to a column of the header dataset SQL_ZB(). User edits flow from a box into the
 * dataset while the bill is open and unaudited; showBox and showBoxes carry values the other way,
 * with showingBoxes_ raised so that filling a box does not count as an edit. Approving saves
 * first, then audits, then closes, and modalOk_ tells the surrounding dialog whether to report
 * Accepted.
 */
#include "frontdesk/ui/XS_YGDForm.h"

#include "platform/core/IniFile.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "trade/ui/BillChoosers.h"
#include "trade/ui/CustomerRecordForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

namespace {

using PromptCaption::kTip;
const QString kSection = QStringLiteral("YGD");

// The hot-key actions of the range; the bill base knows more that this kind has no use for.
const QList<int>& ownActions() {
    // 408 is carried out by kindHotKey below. 502 is not in the list because FormKeyDown deals
    // with it before looking here.
    static const QList<int> actions = {101, 421, 701, 702, 102, 121, 352, 401, 408, 501};
    return actions;
}

// One column of the prescription grid. The prefix plus the eye number names the dataset column, so
// "QJ" serves QJ1 and QJ2; items is a function, called when the form is built, that supplies the
// choices for both eyes.
struct EyeColumn {
    const char* prefix;
    const char* caption;
    QStringList (*items)();
};

// For columns that offer no choices; their boxes are still editable, so any text can be typed.
QStringList none() {
    return {};
}

// The prescription grid: one row per eye, the columns end in "1" (right) and "2" (left).
const EyeColumn kEyeColumns[] = {
    {"QJ", "球镜", &OpticalLists::sphere},
    {"ZJ", "柱镜", &OpticalLists::cylinder},
    {"ZX", "轴向", &OpticalLists::axis},
    {"LJ", "棱镜", &none},
    {"DX", "底向", &OpticalLists::baseDirection},
    {"XJG", "下加光", &OpticalLists::addition},
    {"TJ", "瞳距", &none},
    {"TG", "瞳高", &none},
    {"LYSL", "裸眼视力", &OpticalLists::acuity},
    {"JZSL", "矫正视力", &OpticalLists::acuity},
    {"JJ", "+/-", &OpticalLists::sign},
    {"YXHS", "隐形换算", &none},
    {"JH", "基弧", &OpticalLists::baseCurve},
};

const std::pair<const char*, const char*> kFindings[] = {
    {"YL", "眼睑"}, {"LQ", "泪器"},   {"GM", "角膜"},   {"JM", "结膜"}, {"QF", "前房"},
    {"HM", "虹膜"}, {"JT", "晶状体"}, {"BT", "玻璃体"}, {"YD", "眼底"}, {"YY", "眼压"}};

// Marks a control as an editor of the bill's header. The form's own option boxes, CheckBox1 and
// CheckBox2, do not get the mark because they are settings and not bill data.
void tag(QWidget* w) {
    w->setProperty("Tag", ControlTag::HeaderEditor);
}

} // namespace

TFormXS_YGD::TFormXS_YGD(QWidget* owner)
    : TBillForm(std::make_unique<OptometryBill>(TFormDM::Instance().MainConnection),
                QStringLiteral("验光制镜单"), owner) {
    setObjectName(QStringLiteral("FormXS_YGD"));
    // A header-only kind: no lines, no settlement, no handler, no balances, no voucher.
    DBGridEh1->hide();
    // findChild returns null when the base form has no button of that name, hence the test before
    // hiding.
    for (QWidget* w : std::initializer_list<QWidget*>{
             btJSLC, btDYPZ, Label_Balance, DBLookupComboboxEh_JBR, DBLookupComboboxEh_JSFS,
             findChild<QPushButton*>(QStringLiteral("tbDC")),
             findChild<QPushButton*>(QStringLiteral("tbSZBL"))})
        if (w)
            w->hide();
    // These captions are found by their exact text, since no member points to them. The loop runs
    // before this form adds its own labels.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->text() == QStringLiteral("经办人") ||
            label->text() == QStringLiteral("结算方式"))
            label->hide();
    // The department's own handler: the base one clears a handler this kind does not have.
    disconnect(DBLookupComboboxEh_BM, &QComboBox::activated, this, nullptr);
    // The disconnect above drops every connection from this signal to the form, so the form's own
    // handler has to be connected after it.
    connect(DBLookupComboboxEh_BM, &QComboBox::activated, this,
            [this] { guarded([this] { DBLookupComboboxEh_BMKeyValueChanged(); }); });

    // at is the position in the base form's tool row. Inserting at 5 and then at 6 puts the two
    // buttons next to each other; swapping the calls would change that.
    auto addTool = [this](const char* name, const char* caption, int at) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        toolRow()->insertWidget(at, b);
        return b;
    };
    tbYG = addTool("tbYG", "验光[&Y]", 5);
    tbXF = addTool("tbXF", "消费[&X]", 6);
    connect(tbYG, &QPushButton::clicked, this, [this] { guarded([this] { tbYGClick(); }); });
    connect(tbXF, &QPushButton::clicked, this, [this] { guarded([this] { tbXFClick(); }); });

    // The new fields go into rows 3 to 5 of the grid that the base form lays out for the header.
    QGridLayout* h = headerLayout();
    auto label = [this, h](const char* text, int row, int column) {
        h->addWidget(new QLabel(QString::fromUtf8(text), this), row, column,
                     Qt::AlignRight | Qt::AlignVCenter);
    };
    label("性别", 3, 0);
    DBComboBox_KHXB = addBox(QStringLiteral("KHXB"), {QStringLiteral("男"), QStringLiteral("女")});
    h->addWidget(DBComboBox_KHXB, 3, 1);
    label("年龄", 3, 2);
    DBComboBox_KHNL =
        addBox(QStringLiteral("KHNL"), {QStringLiteral("成人"), QStringLiteral("学生")});
    h->addWidget(DBComboBox_KHNL, 3, 3);
    DBEdit_LXDH = addHeaderEdit(QStringLiteral("DBEdit_LXDH"), QStringLiteral("LXDH"),
                                QStringLiteral("电话"), 3, 4);
    label("单位职业", 4, 0);
    DBComboBox_DWZY = addBox(QStringLiteral("DWZY"), OpticalLists::occupations());
    h->addWidget(DBComboBox_DWZY, 4, 1);
    label("验光师", 4, 2);
    // The staff combos hold a code behind each name and fill two columns, so they bypass addBox
    // and have their own handlers.
    DBLookupComboboxEh_YGS = new QComboBox(this);
    DBLookupComboboxEh_YGS->setObjectName(QStringLiteral("DBLookupComboboxEh_YGS"));
    tag(DBLookupComboboxEh_YGS);
    h->addWidget(DBLookupComboboxEh_YGS, 4, 3);
    label("制镜师", 4, 4);
    DBLookupComboboxEh_ZJS = new QComboBox(this);
    DBLookupComboboxEh_ZJS->setObjectName(QStringLiteral("DBLookupComboboxEh_ZJS"));
    tag(DBLookupComboboxEh_ZJS);
    h->addWidget(DBLookupComboboxEh_ZJS, 4, 5);
    label("眼镜类型", 5, 0);
    // Not editable, so only listed types can be chosen. The list is empty here and filled in
    // FormCreate from the enabled types in the database.
    DBComboBox_LX = addBox(QStringLiteral("LX"), {}, false);
    h->addWidget(DBComboBox_LX, 5, 1);
    connect(DBLookupComboboxEh_YGS, &QComboBox::activated, this,
            [this] { guarded([this] { DBLookupComboboxEh_YGSKeyValueChanged(); }); });
    connect(DBLookupComboboxEh_ZJS, &QComboBox::activated, this,
            [this] { guarded([this] { DBLookupComboboxEh_ZJSKeyValueChanged(); }); });

    // Relies on the base form using a vertical box as its top layout. The fixed positions 3 and 4
    // used below depend on the order in which the base form filled it.
    auto* root = static_cast<QVBoxLayout*>(layout());
    auto* prescription = new QGroupBox(QStringLiteral("验光处方"), this);
    auto* eyes = new QGridLayout(prescription);
    eyes->addWidget(new QLabel(QStringLiteral("OD(右)"), this), 1, 0);
    eyes->addWidget(new QLabel(QStringLiteral("OS(左)"), this), 2, 0);
    int column = 1;
    // Row 0 holds the captions, row 1 the right eye, row 2 the left. "QJ" in column 1 yields the
    // boxes QJ1 and QJ2; the thirteen entries end with "JH" in column 13.
    for (const EyeColumn& c : kEyeColumns) {
        eyes->addWidget(new QLabel(QString::fromUtf8(c.caption), this), 0, column, Qt::AlignCenter);
        const QStringList items = c.items();
        for (int eye = 1; eye <= 2; ++eye)
            eyes->addWidget(addBox(QLatin1String(c.prefix) + QString::number(eye), items), eye,
                            column);
        ++column;
    }
    root->insertWidget(3, prescription);

    Panel_Findings = new QGroupBox(QStringLiteral("其它验光指标"), this);
    Panel_Findings->setObjectName(QStringLiteral("Panel_Findings"));
    auto* findings = new QGridLayout(Panel_Findings);
    int at = 0;
    // Five pairs of caption and box to a row. For the eighth entry at is 7, which gives row 1 with
    // the caption in column 4 and the box in column 5.
    for (const auto& [field, caption] : kFindings) {
        findings->addWidget(new QLabel(QString::fromUtf8(caption), this), at / 5, (at % 5) * 2,
                            Qt::AlignRight | Qt::AlignVCenter);
        findings->addWidget(addBox(QLatin1String(field), {}), at / 5, (at % 5) * 2 + 1);
        ++at;
    }
    findings->addWidget(new QLabel(QStringLiteral("其他"), this), 2, 0,
                        Qt::AlignRight | Qt::AlignVCenter);
    // Spans columns 1 to 5, which leaves columns 6 and 7 of the same row for the two check boxes.
    findings->addWidget(addBox(QStringLiteral("QT"), {}), 2, 1, 1, 5);
    const std::tuple<QCheckBox**, const char*, const char*> colourChecks[] = {
        {&DBCheckBox_SR, "SR", "色弱"}, {&DBCheckBox_SM, "SM", "色盲"}};
    int checkColumn = 6;
    for (const auto& [target, field, caption] : colourChecks) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), this);
        box->setObjectName(QStringLiteral("DBCheckBox_") + QLatin1String(field));
        tag(box);
        findings->addWidget(box, 2, checkColumn++);
        const QString column = QLatin1String(field);
        // clicked comes from the user, not from setChecked(). The state is stored as the letter T
        // or F; showBoxes() ticks the box for T alone.
        connect(box, &QCheckBox::clicked, this, [this, column](bool on) {
            if (showingBoxes_ || !isOpenUnaudited())
                return;
            guarded(
                [&] { SQL_ZB().setValue(column, on ? QStringLiteral("T") : QStringLiteral("F")); });
        });
        *target = box;
    }
    root->insertWidget(4, Panel_Findings);

    auto* options = new QHBoxLayout;
    CheckBox1 = new QCheckBox(QStringLiteral("显示全部验光指标(包括眼睑、泪器及结膜等)"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("点击[审核通过]按钮后启动[选镜收款]业务流程"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    options->addWidget(CheckBox1);
    options->addWidget(CheckBox2);
    options->addStretch(1);
    // Inserting before the last item keeps whatever the base form placed at the bottom below these
    // options.
    root->insertLayout(root->count() - 1, options);
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    resize(1000, 560);
}

TFormXS_YGD::~TFormXS_YGD() = default;

BillDialog* TFormXS_YGD::Create(QWidget* owner) {
    auto* dialog = new TFormXS_YGDDialog(owner, new TFormXS_YGD);
    // A new bill when the window opens, with the focus on the customer.
    if (!IniDefault || IniDefault->readBool(QStringLiteral("POS"), QStringLiteral("DH"), true)) {
        // An empty number starts a new bill. This happens unless the ini file switches it off;
        // with no ini file, or no such entry, the answer is yes.
        dialog->openBill(QString());
        dialog->bill()->DBEdit_DWBM->setFocus();
    }
    return dialog;
}

BillDialog* TFormXS_YGD::CreateForBill(QWidget* owner, const QString& billNo) {
    auto* dialog = new TFormXS_YGDDialog(owner, new TFormXS_YGD);
    // With an empty number the window opens without a bill, unlike in Create().
    if (!billNo.isEmpty())
        dialog->openBill(billNo);
    return dialog;
}

void TFormXS_YGDDialog::done(int result) {
    // Closing after an audit would otherwise pass on the plain close result. modalOk() turns it
    // into Accepted, which btOKClick requests when CheckBox2 is ticked.
    BillDialog::done(bill()->modalOk() ? QDialog::Accepted : result);
}

QString TFormXS_YGD::defaultPartner() const {
    return DefaultCustomer;
}

// Creates a box for one header column and files it in boxes_ under the column name, which is how
// showBox() finds it again. New boxes of this kind need nothing else to be shown and stored.
QComboBox* TFormXS_YGD::addBox(const QString& field, const QStringList& items, bool editable) {
    auto* box = new QComboBox(this);
    box->setObjectName(QStringLiteral("DBComboBox_") + field);
    box->setEditable(editable);
    box->addItems(items);
    // addItems() selects the first item; without this a fresh box would display a value the bill
    // does not hold. The signal is connected only after this, so neither step reaches the handler.
    box->setCurrentIndex(-1);
    tag(box);
    boxes_.insert(field, box);
    connect(box, &QComboBox::currentTextChanged, this, [this, field](const QString& text) {
        // Three cases write nothing: the code itself is filling the box, the bill is closed or
        // audited, or the text equals the stored value. The last one keeps an unchanged field from
        // being written again.
        if (showingBoxes_ || !isOpenUnaudited() || SQL_ZB().asString(field) == text)
            return;
        // While the flag is up headerFieldChanged() does nothing, so the box is not refilled under
        // the user's cursor in the middle of typing.
        showingBoxes_ = true;
        guarded([&] { SQL_ZB().setValue(field, text); });
        showingBoxes_ = false;
    });
    return box;
}

void TFormXS_YGD::showBox(const QString& field) {
    // Columns without a box here are normal, since headerFieldChanged() passes on whatever column
    // has changed.
    QComboBox* box = boxes_.value(field);
    if (!box)
        return;
    // The earlier state is kept and put back at the end, so a call made while the flag is already
    // up does not lower it too soon.
    const bool was = showingBoxes_;
    showingBoxes_ = true;
    const QString text = document().isOpen() ? SQL_ZB().asString(field) : QString();
    if (box->isEditable()) {
        // The text is set after the index because changing the index rewrites the edit line. A
        // stored value outside the list, say a typed one, gives index -1 and still appears through
        // setEditText().
        box->setCurrentIndex(box->findText(text));
        box->setEditText(text);
    } else {
        // A box that cannot be typed in shows nothing for a stored value missing from its list;
        // the bill keeps that value.
        box->setCurrentIndex(box->findText(text));
    }
    showingBoxes_ = was;
}

void TFormXS_YGD::showBoxes() {
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it)
        showBox(it.key());
    const bool open = document().isOpen();
    // Each showBox() call above restores the flag it found, so it has to be raised again for the
    // check boxes and staff combos. The end of this method lowers it outright, whatever it was
    // before the call.
    showingBoxes_ = true;
    DBCheckBox_SR->setChecked(open &&
                              SQL_ZB().asString(QStringLiteral("SR")) == QLatin1String("T"));
    DBCheckBox_SM->setChecked(open &&
                              SQL_ZB().asString(QStringLiteral("SM")) == QLatin1String("T"));
    // Staff are selected by code, not by name. With no bill, or a code that is not in the list,
    // the combo is left blank.
    auto select = [&](QComboBox* box, const char* code) {
        box->setCurrentIndex(open ? box->findData(SQL_ZB().asString(QLatin1String(code))) : -1);
    };
    select(DBLookupComboboxEh_YGS, "YGSBM");
    select(DBLookupComboboxEh_ZJS, "ZJSBM");
    showingBoxes_ = false;
}

void TFormXS_YGD::headerFieldChanged(const QString& field) {
    // boxes_ is keyed by column names in capitals, so the incoming name is brought to the same
    // form before the search.
    if (!showingBoxes_)
        showBox(field.toUpper());
}

// Clearing the combos loses their selection, so showBoxes() runs last to select the bill's staff
// again. staffList must already belong to the right department; both callers run deptSelected()
// beforehand when a bill is open.
void TFormXS_YGD::fillStaffBoxes() {
    showingBoxes_ = true;
    for (QComboBox* box : {DBLookupComboboxEh_YGS, DBLookupComboboxEh_ZJS}) {
        box->clear();
        for (int r = 0; r < staffList.recordCount(); ++r)
            box->addItem(staffList.valueAt(r, "MC").toString(), staffList.valueAt(r, "BM"));
    }
    showingBoxes_ = false;
    showBoxes();
}

// ---- creation and closing ---------------------------------------------------------------------

void TFormXS_YGD::FormCreate() {
    guarded([this] {
        Dataset types(&document().connection());
        types.open(QStringLiteral("select MC from BM_YJLX where QY_FLAG=? order by BM"),
                   {QStringLiteral("T")});
        for (types.first(); !types.eof(); types.next())
            glassesTypes_ << types.asString(QStringLiteral("MC"));
    });
    DBComboBox_LX->addItems(glassesTypes_);
    if (!InputMethod.isEmpty())
        DBComboBox_DWZY->setProperty("InputMethod", InputMethod);
    TBillForm::FormCreate();
    // readSettings() ticks CheckBox1 with setChecked(), which does not raise clicked, so the panel
    // is matched to the box explicitly.
    applyFindings();
}

void TFormXS_YGD::readSettings() {
    if (!IniDefault)
        return;
    // The two staff codes live on the bill object, not in a widget. writeSettings() stores them
    // under the same keys; a key changed in one method only would lose the saved setting.
    bill().optometristCode = IniDefault->readString(kSection, QStringLiteral("YGS"));
    bill().lensMakerCode = IniDefault->readString(kSection, QStringLiteral("ZJS"));
    CheckBox1->setChecked(IniDefault->readBool(kSection, QStringLiteral("ShowAll"), false));
    CheckBox2->setChecked(IniDefault->readBool(kSection, QStringLiteral("ExcuteXJSK"), true));
}

void TFormXS_YGD::writeSettings() {
    if (!IniDefault)
        return;
    IniDefault->writeString(kSection, QStringLiteral("YGS"), bill().optometristCode);
    IniDefault->writeString(kSection, QStringLiteral("ZJS"), bill().lensMakerCode);
    IniDefault->writeBool(kSection, QStringLiteral("ShowAll"), CheckBox1->isChecked());
    IniDefault->writeBool(kSection, QStringLiteral("ExcuteXJSK"), CheckBox2->isChecked());
}

bool TFormXS_YGD::FormCloseQuery() {
    if (document().isOpen()) {
        // Copied while the bill is still open, ahead of the base form's closing step, so the
        // numbers of the order and of its sale do not depend on the dataset afterwards.
        capturedId_ = SQL_ZB().asString(QStringLiteral("ID"));
        capturedSaleId_ = SQL_ZB().asString(QStringLiteral("ID_XSD"));
    }
    return TBillForm::FormCloseQuery();
}

void TFormXS_YGD::CheckBox1Click() {
    applyFindings();
}

void TFormXS_YGD::applyFindings() {
    Panel_Findings->setVisible(CheckBox1->isChecked());
    // Keeps the width and gives back the height of the hidden panel: with a size hint of 140 the
    // window goes from 560 to 420.
    resize(width(), CheckBox1->isChecked() ? 560 : 560 - Panel_Findings->sizeHint().height());
}

// ---- opening a bill ---------------------------------------------------------------------------

void TFormXS_YGD::newBillShown() {
    Dataset& h = SQL_ZB();
    // The header may start with staff codes already in it. For each code the name is looked up, so
    // YGSBM gives YGSMC; an empty code leaves its name alone.
    for (const char* code : {"YGS", "ZJS"}) {
        const QString field = QLatin1String(code) + QStringLiteral("BM");
        const QString staff = h.asString(field);
        if (!staff.isEmpty())
            h.setValue(QLatin1String(code) + QStringLiteral("MC"),
                       TFormDM::LookupName(QStringLiteral("BM_YG"), staff));
    }
    // The header gets the server's date and time, while the picker shows the date part of the same
    // reading, so the two cannot disagree around midnight.
    const QDateTime now = TFormDM::GetServerDate();
    h.setValue(QStringLiteral("RQ"), now);
    DateTimePicker1->setDate(now.date());
}

void TFormXS_YGD::kindAuditStateChanged(bool audited) {
    Q_UNUSED(audited);
    // The department comes first because it decides which staff fillStaffBoxes() can offer.
    if (document().isOpen())
        deptSelected(SQL_ZB().asString(QStringLiteral("BMBM")));
    fillStaffBoxes();
    const bool open = document().isOpen();
    // Both history windows need a customer from the bill, and an audited bill has one too, so
    // being open is enough.
    tbYG->setEnabled(open);
    tbXF->setEnabled(open);
}

void TFormXS_YGD::afterSave() {
    bill().rememberStaff();
    showBoxes();
}

// ---- header entry -----------------------------------------------------------------------------

void TFormXS_YGD::SQL_ZBDWBMSetText(const QString& text, bool typed) {
    // Empty text changes nothing; it does not clear the customer already on the bill.
    if (text.isEmpty() || !document().isOpen())
        return;
    Dataset rows(&document().connection());
    if (typed) {
        // Typed text may be an exact code or any part of JP, DH or SJ. Typing 138 finds the
        // customer with code 138 and everyone with 138 inside one of those columns. The bound
        // values follow the placeholders: the code once, then the pattern three times.
        const QString like = Dialect::likeValue(text, Dialect::Match::Contains);
        rows.open(QStringLiteral("select * from BM_WLDW where BM=? or %1 or %2 or %3 order by BM")
                      .arg(Dialect::like(QStringLiteral("JP")), Dialect::like(QStringLiteral("DH")),
                           Dialect::like(QStringLiteral("SJ"))),
                  {text, like, like, like});
    } else {
        rows.open(QStringLiteral("select * from BM_WLDW where BM=?"), {text});
    }
    // The two callers differ here. A code passed in by the program that is not found leaves the
    // bill untouched; typed text that is not found is reported and then runs on, so the customer
    // fields below are cleared.
    if (rows.isEmpty()) {
        if (!typed)
            return;
        MsgBox(this, partnerNotFound(), kTip, MB::OK | MB::ICONWARNING);
        DBEdit_DWBM->setFocus();
    } else if (rows.recordCount() > 1 && BillChoosers::instance().PickPartnerRow(rows)) {
        DBEdit_DWBM->setFocus();
    }
    const bool found = !rows.isEmpty();
    // Reads the current row of the search, or gives an empty string when nothing was found, so the
    // details of the former customer do not linger on the bill.
    auto partner = [&](const char* field) {
        return found ? rows.asString(QLatin1String(field)) : QString();
    };
    Dataset& h = SQL_ZB();
    h.edit();
    h.setValue(QStringLiteral("DWBM"), found ? rows.value(QStringLiteral("BM")) : QVariant());
    h.setValue(QStringLiteral("DWMC"), found ? rows.value(QStringLiteral("MC")) : QVariant());
    const QString sex = partner("XB");
    // A customer without a recorded sex gets 男, and the age group goes back to 成人 each time,
    // replacing what was entered before the customer was chosen.
    h.setValue(QStringLiteral("KHXB"), sex.isEmpty() ? QStringLiteral("男") : sex);
    h.setValue(QStringLiteral("KHNL"), QStringLiteral("成人"));
    // Joins the two numbers with a space and strips the space that a missing one leaves: "1" and
    // "2" give "1 2", and a missing first number gives just "2".
    QString phone = partner("DH") + QLatin1Char(' ') + partner("SJ");
    while (phone.startsWith(QLatin1Char(' ')))
        phone.remove(0, 1);
    h.setValue(QStringLiteral("LXDH"), phone.trimmed());
    h.setValue(QStringLiteral("DWZY"), partner("DWZY"));
    // rows may hold several matches, so partnerRow is opened afresh by code and contains the
    // chosen customer alone.
    if (found)
        partnerRow.open(QStringLiteral("select * from BM_WLDW where BM=?"),
                        {rows.value(QStringLiteral("BM"))});
    else
        partnerRow.close();
    // Both refreshes are needed: showBoxes() covers the boxes added by this form, showHeader()
    // belongs to the base form.
    showHeader();
    showBoxes();
}

void TFormXS_YGD::DBLookupComboboxEh_BMKeyValueChanged() {
    if (!document().isOpen())
        return;
    // On an audited bill the choice is not stored. The steps below work from the department in the
    // header, not from the combo, so the staff lists stay with the stored one.
    if (!document().isAudited()) {
        const QString code = DBLookupComboboxEh_BM->currentIndex() < 0
                                 ? QString()
                                 : DBLookupComboboxEh_BM->currentData().toString();
        if (code.isEmpty())
            return;
        // Storing only a different code avoids marking the header as changed when the same
        // department is picked again.
        if (SQL_ZB().asString(QStringLiteral("BMBM")) != code)
            SQL_ZB().setValue(QStringLiteral("BMBM"), code);
    }
    deptSelected(SQL_ZB().asString(QStringLiteral("BMBM")));
    fillStaffBoxes();
    showHeader();
}

void TFormXS_YGD::DBLookupComboboxEh_YGSKeyValueChanged() {
    if (!isOpenUnaudited() || DBLookupComboboxEh_YGS->currentIndex() < 0)
        return;
    // Code and name go in together from one item; kindCheckHeader() tests the code only, so a name
    // written alone would not count as filled.
    SQL_ZB().setValue(QStringLiteral("YGSBM"), DBLookupComboboxEh_YGS->currentData());
    SQL_ZB().setValue(QStringLiteral("YGSMC"), DBLookupComboboxEh_YGS->currentText());
}

void TFormXS_YGD::DBLookupComboboxEh_ZJSKeyValueChanged() {
    if (!isOpenUnaudited() || DBLookupComboboxEh_ZJS->currentIndex() < 0)
        return;
    SQL_ZB().setValue(QStringLiteral("ZJSBM"), DBLookupComboboxEh_ZJS->currentData());
    SQL_ZB().setValue(QStringLiteral("ZJSMC"), DBLookupComboboxEh_ZJS->currentText());
}

void TFormXS_YGD::tbYGClick() {
    if (!document().isOpen())
        return;
    const QString customer = SQL_ZB().asString(QStringLiteral("DWBM"));
    // CheckFilled returns true when the value is missing, so this branch is the refusal; the
    // cursor goes to the customer box.
    if (CheckFilled(this, customer, partnerCaption())) {
        DBEdit_DWBM->setFocus();
        return;
    }
    TFormCX_YGJL record(this, customer);
    Prompt::instance().runModal(&record);
}

void TFormXS_YGD::tbXFClick() {
    // Past purchases need a right of their own, which the optometry records above do not ask for.
    if (!document().isOpen() || TFormDM::DenyOther(this, QStringLiteral("POS_SEE_XFJL")))
        return;
    const QString customer = SQL_ZB().asString(QStringLiteral("DWBM"));
    if (CheckFilled(this, customer, partnerCaption())) {
        DBEdit_DWBM->setFocus();
        return;
    }
    TFormCX_XFJL record(this, customer);
    Prompt::instance().runModal(&record);
}

// ---- save, audit ------------------------------------------------------------------------------

bool TFormXS_YGD::kindCheckHeader() {
    Dataset& h = SQL_ZB();
    const struct {
        const char* field;
        const char* caption;
        QWidget* box;
    } staff[] = {{"YGSBM", "验光师", DBLookupComboboxEh_YGS},
                 {"ZJSBM", "制镜师", DBLookupComboboxEh_ZJS}};
    // Both staff codes are required on audited bills as well, because this loop runs before the
    // audited case returns. The first gap stops the save and puts the cursor in its combo.
    for (const auto& s : staff)
        if (CheckFilled(this, h.asString(QLatin1String(s.field)), QString::fromUtf8(s.caption))) {
            s.box->setFocus();
            return false;
        }
    // An audited bill keeps what it stores.
    if (document().isAudited())
        return true;
    // NormaliseSignedField works on the header itself, and true means that the entry was refused.
    // Fields without a box here are still checked; only the focus step is left out.
    for (const auto& [field, caption] : OptometryBill::SignedFields())
        if (TFormDM::NormaliseSignedField(h, field, caption)) {
            if (QComboBox* b = box(field))
                b->setFocus();
            return false;
        }
    return true;
}

void TFormXS_YGD::btOKClick() {
    // The tests run left to right: the bill is saved before the right to approve is asked. A user
    // without that right therefore still has the edits saved.
    if (!document().isOpen() || !SaveBill(true) || TFormDM::DenyBill(kind(), QStringLiteral("OK")))
        return;
    try {
        // On failure the window stays open with the bill saved but not approved, and modalOk_ is
        // not touched.
        document().audit();
    } catch (const DbError& e) {
        MsgBoxWithReason(this, BusinessDocument::actionWord(true) + QStringLiteral("失败！"),
                         e.text(), kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    // Has to be set before close(), since the dialog's done() reads it to choose its result.
    modalOk_ = CheckBox2->isChecked();
    close();
}

void TFormXS_YGD::btNotOKClick() {
    if (!document().isOpen() || TFormDM::DenyBill(kind(), QStringLiteral("Not OK")))
        return;
    // The job list and the counter sale move the states while this window is open: the
    // refusal follows what is stored.
    Dataset stored(&document().connection());
    // The three states are read from the table and not from SQL_ZB(), whose copy dates from when
    // the bill was loaded.
    stored.open(QStringLiteral("select XJZT,JGZT,QJZT from YGD_ZB where ID=?"),
                {document().billNo()});
    // A bill with no stored row has no states to refuse on and goes straight to the base form, as
    // does one whose refusal text is empty.
    if (!stored.isEmpty()) {
        const QString refusal = OptometryBill::JobStateRefusal(
            stored.asString(QStringLiteral("XJZT")), stored.asString(QStringLiteral("JGZT")),
            stored.asString(QStringLiteral("QJZT")));
        if (!refusal.isEmpty()) {
            MsgBox(this, refusal, kTip, MB::OK | MB::ICONWARNING);
            return;
        }
    }
    TBillForm::btNotOKClick();
}

// ---- print, hot keys --------------------------------------------------------------------------

void TFormXS_YGD::frReport1GetValue(const QString& name, QString& value) {
    // The lines dataset is null because this kind of bill has none; each layout variable is
    // answered from the header.
    TFormDM::GetReportValue(&SQL_ZB(), nullptr, name, printTitle(), 0, value);
}

// Returns the action that was carried out, or 0 when the key was not used.
int TFormXS_YGD::FormKeyDown(QKeyEvent* event) {
    int action = 0;
    guarded([&] {
        if (!hotKeys.isOpen())
            return;
        action = findHotKey(event, hotKeys);
        if (action <= 0)
            return;
        // Un-audit is offered only on an audited bill, which the base keys leave alone.
        if (action == 502) {
            // Follows the button: when un-audit is disabled the key is reported as unused instead
            // of acting behind the button's back.
            if (btNotOK->isEnabled())
                btNotOKClick();
            else
                action = 0;
            return;
        }
        // The list is tested first, so an action outside it never reaches runHotKey(), even if the
        // base form could perform it.
        if (!ownActions().contains(action) || !runHotKey(action))
            action = 0;
    });
    return action;
}

bool TFormXS_YGD::kindHotKey(int action) {
    switch (action) {
    case 408: {
        QString member, card;
        // Cancelling the card prompt still counts as handled, so the key does not go on to mean
        // something else.
        if (!TFormDM::InputMemberCard(member, card) || member.isEmpty())
            return true;
        // A card yields an exact customer code, hence false: no search by fragments, and an
        // unknown code leaves the bill as it is.
        SQL_ZBDWBMSetText(member, false);
        return true;
    }
    default:
        return false;
    }
}
