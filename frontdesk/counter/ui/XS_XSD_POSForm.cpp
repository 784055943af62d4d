/*
 * Turns the wide sales bill form into a till screen: it hides what the counter does without, adds
 * customer, recheck and balance fields, and replaces the buttons. CodebarEnter and EnterProduct
 * bring products in, and the line label and customer display follow the totals. PostBill then runs
 * checks, payment split, save, questions, audit, printing and the next bill, in that order.
 * Hanging and printing an open bill share its SaveCounterBill step. A prescription, held in two
 * datasets, supplies customer, department and lens presets, so it has to be loaded before the bill
 * is started.
 */
#include "frontdesk/counter/ui/XS_XSD_POSForm.h"

#include "frontdesk/counter/CounterParties.h"
#include "frontdesk/ui/BillDialog.h"
#include "masterdata/ui/Kc006Form.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_2.h"
#include "shell/business/SpeakAmount.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "shell/datamodule/PrintFormatFiles.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/LockScreenForm.h"
#include "trade/document/SaleNotice.h"
#include "trade/ui/AssignJE2Form.h"
#include "trade/ui/BillChoosers.h"
#include "trade/ui/CustomerRecordForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

using PromptCaption::kTip;
// Two ini sections are in use: [XSD_POS] holds the voice switch, which this window also writes
// back, while [POS] holds the counter switches, which are just read here.
const QString kSection = QStringLiteral("XSD_POS");
const QString kPos = QStringLiteral("POS");
// The title also serves as a mode marker: nextOrClose compares the window title with it and starts
// another sale on a match, but closes the window otherwise. A changed caption therefore changes
// what happens after posting or hanging.
const QString kTitle = QStringLiteral("前台销售");

void warn(QWidget* owner, const QString& text) {
    MsgBox(owner, text, kTip, MB::OK | MB::ICONWARNING);
}

// The second button, No, is the default, so a stray Enter declines the question. Any answer but
// Yes counts as a refusal.
bool ask(QWidget* owner, const QString& text) {
    return MsgBox(owner, text, QStringLiteral("提示"),
                  MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}

// Without a loaded ini file the fallback applies, so the counter runs on its defaults.
bool readPos(const char* key, bool fallback) {
    return IniDefault ? IniDefault->readBool(kPos, QLatin1String(key), fallback) : fallback;
}

using DecimalRounding::moneyText;

// The header label that shows exactly that text.
QLabel* labelOf(QWidget* form, const QString& text) {
    // The search goes by the visible text, so it finds a label only as long as the sales form uses
    // exactly this caption. The result is null when nothing matches, and the callers test for
    // that. A label that has been given a new text here can't be found by its old one afterwards.
    for (QLabel* l : form->findChildren<QLabel*>())
        if (l->text() == text)
            return l;
    return nullptr;
}

} // namespace

// The document handed to the base is a CounterSale, which is what lets the methods below use
// counter(). The prescription and options datasets work on the same main connection as the bill.
TFormXS_XSD_POS::TFormXS_XSD_POS(QWidget* owner, const QString& caption)
    : TCounterBillWindow(std::make_unique<CounterSale>(TFormDM::Instance().MainConnection), caption,
                         owner),
      prescription_(&TFormDM::Instance().MainConnection),
      prescriptionLines_(&TFormDM::Instance().MainConnection),
      options_(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormXS_XSD_POS"));
    // What the sales bill has and the counter does without.
    for (const char* name : {"tbADD", "tbSave", "tbDelete", "tbDC", "tbPrint", "tbExit", "tbCK"})
        if (auto* b = findChild<QWidget*>(QLatin1String(name)))
            b->hide();
    // These controls are hidden, not destroyed, because the sales form still holds pointers to
    // them. tbXF and tbYG need the class name in front: this class has members of the same names,
    // which at this point don't have their buttons yet.
    for (QWidget* w : std::initializer_list<QWidget*>{
             DBComboBox_LX, ComboBox_PJLX, DBEdit_SK, btAssignJE, CheckBox_Price, btOK, btNotOK,
             btJSLC, btDYPZ, DBLookupComboboxEh_JSFS, TFormXS_XSD::tbXF, TFormXS_XSD::tbYG, tbCL,
             tbBH})
        w->hide();
    for (const char* text : {"销售类型", "发票类型", "收款", "结算方式"})
        if (QLabel* l = labelOf(this, QString::fromUtf8(text)))
            l->hide();
    if (QLabel* l = labelOf(this, QStringLiteral("发票号码")))
        l->setText(QStringLiteral("手工单号："));
    if (QLabel* l = labelOf(this, QStringLiteral("经办人")))
        l->setText(QStringLiteral("营业员"));

    QHBoxLayout* tools = toolRow();
    // Inserting at count() - 1 puts each new button before the last item of the row, so whatever
    // ends the row stays at its end and the buttons keep the order of the calls.
    auto toolButton = [this, tools](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        // In a dialog, an auto-default button answers Enter while it has the focus or comes next
        // in line. Here Enter ends a barcode or a field, so it must not press a button as a side
        // effect.
        b->setAutoDefault(false);
        tools->insertWidget(tools->count() - 1, b);
        return b;
    };
    tbXF = toolButton("tbXF", "消费[&X]");
    tbYG = toolButton("tbYG", "验光[&Y]");
    btCL = toolButton("btCL", "拆零[&C]");
    btBH = toolButton("btBH", "补货[&H]");

    QGridLayout* h = headerLayout();
    // Each call fills two grid columns, the caption in the given one and the box in the next: row
    // 7, column 0 puts the label in column 0 and the box in column 1. That is why the callers step
    // by two.
    auto combo = [this, h](const char* name, const char* caption, const QStringList& items, int row,
                           int column) {
        h->addWidget(new QLabel(QString::fromUtf8(caption), this), row, column, Qt::AlignRight);
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        c->setProperty("Tag", ControlTag::HeaderEditor);
        h->addWidget(c, row, column + 1);
        return c;
    };
    DBComboBox_KHXB =
        combo("DBComboBox_KHXB", "性别", {QStringLiteral("男"), QStringLiteral("女")}, 7, 0);
    DBEdit_KHNL = addHeaderEdit(QStringLiteral("DBEdit_KHNL"), QStringLiteral("KHNL"),
                                QStringLiteral("年龄"), 7, 2);
    DBEdit_LXDH = addHeaderEdit(QStringLiteral("DBEdit_LXDH"), QStringLiteral("LXDH"),
                                QStringLiteral("电话"), 7, 4);
    DBComboBox_DWZY =
        combo("DBComboBox_DWZY", "职业",
              {QStringLiteral("学生"), QStringLiteral("教师"), QStringLiteral("工程师"),
               QStringLiteral("公务员"), QStringLiteral("其他")},
              8, 0);
    DBComboBox_DWZY->setEditable(true);
    DBComboBox_HFZQ = combo("DBComboBox_HFZQ", "回访周期",
                            {"0", "7", "15", "30", "60", "90", "180", "365"}, 8, 2);
    auto* recheck = new QHBoxLayout;
    recheck->addWidget(new QLabel(QStringLiteral("复查周期"), this));
    // The boxes join CheckBox_FC in the order of recheckChoices(). showRecheckPeriods and
    // takeRecheckPeriods match box and period by index alone, so the two lists must keep the same
    // order and length.
    for (int days : CounterSale::recheckChoices()) {
        auto* box = new QCheckBox(QString::number(days), this);
        box->setObjectName(QStringLiteral("CheckBox_FC%1").arg(days));
        box->setProperty("Tag", ControlTag::HeaderEditor);
        recheck->addWidget(box);
        CheckBox_FC << box;
        // clicked comes from the user, not from setChecked, so filling the boxes from a stored
        // bill doesn't mark that bill as changed.
        connect(box, &QCheckBox::clicked, this, [this] { changed(); });
    }
    recheck->addStretch(1);
    h->addLayout(recheck, 9, 0, 1, 6);

    auto* show = new QHBoxLayout;
    Label_SPMC = new QLabel(this);
    Label_SPMC->setObjectName(QStringLiteral("Label_SPMC"));
    QFont big = Label_SPMC->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    Label_SPMC->setFont(big);
    show->addWidget(Label_SPMC, 1);
    // The tooltip is more than a hint: showBalances puts it in front of the figure as the caption,
    // so a label without one would show a bare number.
    auto balance = [this, show](const char* name, const char* hint) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setToolTip(QString::fromUtf8(hint));
        show->addWidget(l);
        return l;
    };
    Label_YUSYE = balance("Label_YUSYE", "预收余额");
    Label_YINSYE = balance("Label_YINSYE", "应收余额");
    Label_LJJF = balance("Label_LJJF", "累计积分");
    Label_SYJF = balance("Label_SYJF", "剩余积分");
    h->addLayout(show, 10, 0, 1, 6);

    auto* buttons = new QHBoxLayout;
    CheckBox_Sound = new QCheckBox(QStringLiteral("语音报价"), this);
    CheckBox_Sound->setObjectName(QStringLiteral("CheckBox_Sound"));
    buttons->addWidget(CheckBox_Sound);
    buttons->addStretch(1);
    auto button = [this, buttons](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btDZ = button("btDZ", "定制(&D)");
    btLD = button("btLD", "落单(&L)");
    btGD = button("btGD", "挂单(&G)");
    btDY = button("btDY", "打印(&P)");
    btJS = button("btJS", "结算(&J)");
    btExit = button("btExit", "退出(&E)");
    if (auto* root = qobject_cast<QVBoxLayout*>(layout()))
        root->addLayout(buttons);

    // The barcode box answers Enter itself: an empty box moves on to the salesperson or post.
    disconnect(Edit_Codebar, &QLineEdit::returnPressed, this, nullptr);
    // The text is taken and the box cleared before the code is handled, so the next scan starts in
    // an empty box whether or not this one is accepted.
    connect(Edit_Codebar, &QLineEdit::returnPressed, this, [this] {
        const QString text = Edit_Codebar->text();
        Edit_Codebar->clear();
        guarded([&] { CodebarEnter(text); });
    });
    Edit_Codebar->setProperty("Tag", ControlTag::KeepsEnter);
    // Remembers the department the clerk picks, so that newBillShown can give it to the next sale
    // too. A cleared department is not remembered.
    connect(DBLookupComboboxEh_BM, &QComboBox::activated, this, [this] {
        if (isOpenUnaudited() && !SQL_ZB().asString(QStringLiteral("BMBM")).isEmpty())
            chosenDept = SQL_ZB().asString(QStringLiteral("BMBM"));
    });
    // With [POS] BX set, the keyboard path is barcode box, salesperson, post button: CodebarEnter
    // leads here on an empty box, and picking a name moves on to posting.
    connect(DBLookupComboboxEh_JBR, &QComboBox::activated, this, [this] {
        if (salespersonRequired)
            btLD->setFocus();
    });
    // This box isn't bound to the dataset, so the choice is written by hand. activated is sent for
    // user choices only, which lets showCustomerFields set the box without writing to the header.
    connect(DBComboBox_KHXB, &QComboBox::activated, this, [this] {
        if (isOpenUnaudited())
            SQL_ZB().setValue(QStringLiteral("KHXB"), DBComboBox_KHXB->currentText());
    });
    // The box is editable, so typed occupations must be caught as well as picked ones, and
    // activated would miss them while they are being typed. currentTextChanged also fires when
    // code sets the text, hence the comparison here and the signal blocker in showCustomerFields.
    connect(DBComboBox_DWZY, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (isOpenUnaudited() && SQL_ZB().asString(QStringLiteral("DWZY")) != text)
            SQL_ZB().setValue(QStringLiteral("DWZY"), text);
    });
    connect(DBComboBox_HFZQ, &QComboBox::activated, this, [this] {
        if (isOpenUnaudited())
            SQL_ZB().setValue(QStringLiteral("HFZQ"), DBComboBox_HFZQ->currentText().toInt());
    });
    const std::pair<QPushButton*, void (TFormXS_XSD_POS::*)()> handlers[] = {
        {btLD, &TFormXS_XSD_POS::btLDClick}, {btGD, &TFormXS_XSD_POS::btGDClick},
        {btDY, &TFormXS_XSD_POS::btDYClick}, {btJS, &TFormXS_XSD_POS::btJSClick},
        {btDZ, &TFormXS_XSD_POS::btDZClick}, {btCL, &TFormXS_XSD_POS::btCLClick},
        {btBH, &TFormXS_XSD_POS::btBHClick}, {tbXF, &TFormXS_XSD_POS::tbXFClick},
        {tbYG, &TFormXS_XSD_POS::tbYGClick}};
    // Every handler in the table runs inside guarded, so a new button gets the same error handling
    // by being added there. The init-capture copies fn into the lambda, which outlives the loop.
    for (const auto& [b, fn] : handlers)
        connect(b, &QPushButton::clicked, this,
                [this, fn = fn] { guarded([&] { (this->*fn)(); }); });
    connect(btExit, &QPushButton::clicked, this, [this] { close(); });
    setWindowState(Qt::WindowMaximized);
}

TFormXS_XSD_POS::~TFormXS_XSD_POS() = default;

// An empty number starts a new sale under the counter's own title. A given number opens that
// stored bill under another title, and through that title nextOrClose closes the window when the
// bill is done.
QDialog* TFormXS_XSD_POS::CreateForBill(QWidget* owner, const QString& billNo) {
    auto* form =
        new TFormXS_XSD_POS(nullptr, billNo.isEmpty() ? kTitle : QStringLiteral("销售出库单"));
    auto* dialog = new BillDialog(owner, form);
    dialog->setWindowState(Qt::WindowMaximized);
    if (billNo.isEmpty())
        form->guarded([form] { form->NewBill(); });
    else
        dialog->openBill(billNo);
    return dialog;
}

// The prescription is loaded before the bill is started or opened, because defaultPartner,
// newBillShown and SQL_ZBDWBMSetText read it while the bill is being set up. Loaded later, it
// would reach neither the customer nor the department.
QDialog* TFormXS_XSD_POS::CreateFromPrescription(QWidget* owner, const QString& caption,
                                                 const QString& prescriptionId,
                                                 const QString& billNo) {
    auto* form = new TFormXS_XSD_POS(nullptr, caption);
    auto* dialog = new BillDialog(owner, form);
    dialog->setWindowState(Qt::WindowMaximized);
    // Without its prescription no sale is started for it: the window opens empty.
    bool loaded = false;
    // The flag is set after LoadPrescription has returned, so a failure that guarded has dealt
    // with can still be told from success.
    form->guarded([&] {
        form->LoadPrescription(prescriptionId);
        loaded = true;
    });
    if (!loaded)
        return dialog;
    if (billNo.isEmpty())
        form->guarded([form] { form->NewBill(); });
    else
        dialog->openBill(billNo);
    return dialog;
}

// ---- creation and settings -------------------------------------------------------------------

void TFormXS_XSD_POS::FormCreate() {
    TFormXS_XSD::FormCreate();
    guarded([this] {
        Connection& c = document().connection();
        // One row of options is enough. Settle hands this dataset to the payment split, or a null
        // pointer when it is closed or empty.
        options_.open(c.dialect().limit(QStringLiteral("select * from GG_XTBL"), 1));
        // Every enabled method, cash to points: the split offers them all.
        methodList.open(QStringLiteral("select * from BM_JSFS where QY_FLAG='T' order by BM"));
    });
    loadReceiptLayout();
    openCustomerDisplay();
}

void TFormXS_XSD_POS::readSettings() {
    TFormXS_XSD::readSettings();
    // These values are set after the base has read its settings, so the counter's retail type and
    // its refusal of last prices win over what the sales bill uses.
    SalesBill& b = bill();
    b.salesType = QStringLiteral("零售");
    b.lastPrice = false;
    // The sales bill shows these by its own rights; the counter has its balance displays.
    CheckBox_Price->hide();
    Label_Balance->hide();
    autoNumber = readPos("DH", true);
    autoDrawer = readPos("QX", false);
    autoPrint = readPos("DY", false);
    accumulate = readPos("LJ", false);
    salespersonRequired = readPos("BX", false);
    CheckBox_Sound->setChecked(
        IniDefault ? IniDefault->readBool(kSection, QStringLiteral("Sound"), true) : true);
    auto deny = [](const char* right) {
        return TFormDM::DenyOther(nullptr, QLatin1String(right), false);
    };
    // Without this right the customer code can be neither typed nor reached with the keyboard. A
    // member can still be set by card, since InputMemberCard writes through SQL_ZBDWBMSetText and
    // not through this box.
    if (deny("HY_SG")) {
        DBEdit_DWBM->setReadOnly(true);
        DBEdit_DWBM->setFocusPolicy(Qt::NoFocus);
        btTS->setEnabled(false);
    }
    // The tag is cleared along with the disabling, so code that picks controls by their tag
    // doesn't take this box for a header editor.
    if (deny("POS_ChangeYYY")) {
        DBLookupComboboxEh_JBR->setEnabled(false);
        DBLookupComboboxEh_JBR->setProperty("Tag", ControlTag::None);
    }
    if (deny("JETJ"))
        DBEdit_TJE->setFocusPolicy(Qt::NoFocus);
    // The flags hold the permission, the reverse of deny(). counterHotKey tests canDeleteLine,
    // PrintBill tests canRepeatPrint, and postChecked passes allowArrears to the arrears check.
    canDeleteLine = !deny("POS_DeleteSP");
    canRepeatPrint = !deny("POS_RepeatPrint");
    allowArrears = !deny("POS_AllowArrears");
    b.canLowPrice = !deny("CanLowPrice");
    Edit_ID->setReadOnly(autoNumber);
}

void TFormXS_XSD_POS::writeSettings() {
    // The sales bill's own [XSD] settings stay as that window left them.
    if (IniDefault)
        IniDefault->writeBool(kSection, QStringLiteral("Sound"), CheckBox_Sound->isChecked());
}

void TFormXS_XSD_POS::FormClose() {
    TFormXS_XSD::FormClose();
    receiptLayout.reset();
    // Closing the display here gives its port back, so the next window that opens it can have it.
    display.close();
    prescription_.close();
    prescriptionLines_.close();
    options_.close();
}

// Decides between the two ways of printing. A format file that isn't a report layout is read as an
// ini file and kept in receiptLayout; for a report layout, or when no file is found, the pointer
// stays null and PrintBill turns to the report. The old layout is dropped first, so a failed
// reload doesn't leave a stale one in use.
void TFormXS_XSD_POS::loadReceiptLayout() {
    receiptLayout.reset();
    allRows = 7;
    allCopies = 1;
    guarded([this] {
        QString file;
        bool preview = true;
        TFormDM::PrintFormatRow row;
        TFormDM::ResolveBillFormat(file, preview, windowKind(), &row);
        // Zero or negative figures leave the defaults of 7 rows and 1 copy in place. allRows must
        // stay above zero, because frReport1GetValue divides by it to find the page.
        if (row.AllRows > 0)
            allRows = row.AllRows;
        if (row.AllCopies > 0)
            allCopies = row.AllCopies;
        if (!file.isEmpty() && !PrintFormatFiles::isReportLayout(file))
            receiptLayout = std::make_unique<IniFile>(file);
    });
}

// No type, the type "无顾显" or no port means that this counter has no display, and nothing is opened
// or reported. A display that fails to open gives a warning but doesn't stop the sale.
void TFormXS_XSD_POS::openCustomerDisplay() {
    if (CustomerDisplayType.isEmpty() || CustomerDisplayType == QStringLiteral("无顾显") ||
        CustomerDisplayPort.isEmpty())
        return;
    TFormDM::ApplyPortSettings();
    if (!display.open(CustomerDisplayType, CustomerDisplayPort))
        warn(this,
             QStringLiteral("打开") + CustomerDisplayPort + QStringLiteral("端口(顾显)失败！"));
}

void TFormXS_XSD_POS::ShowOnCustomerDisplay(int mode, double amount) {
    display.show(mode, amount);
}

// ---- prescription ----------------------------------------------------------------------------

void TFormXS_XSD_POS::LoadPrescription(const QString& prescriptionId) {
    counter().prescriptionId = prescriptionId;
    prescription_.open(QStringLiteral("select * from YGD_ZB where ID=?"), {prescriptionId});
    prescriptionLines_.open(QStringLiteral("select * from YGD_MX where ID=?"), {prescriptionId});
    // The presets are emptied before the prescription is tested, so one that isn't found can't
    // leave the values of an earlier one behind.
    lensPresetRight.clear();
    lensPresetLeft.clear();
    if (prescription_.isEmpty())
        return;
    // A preset is two fields joined by a slash: QJ1 of -2.00 and ZJ1 of -0.50 give "-2.00/-0.50".
    // When both sides come out the same, the left one is cleared, and stockChooserItems then
    // filters for the first line only.
    lensPresetRight = prescription_.asString(QStringLiteral("QJ1")) + QLatin1Char('/') +
                      prescription_.asString(QStringLiteral("ZJ1"));
    lensPresetLeft = prescription_.asString(QStringLiteral("QJ2")) + QLatin1Char('/') +
                     prescription_.asString(QStringLiteral("ZJ2"));
    if (lensPresetLeft == lensPresetRight)
        lensPresetLeft.clear();
}

// Serves the print format, which names table and field as text. YGD_MX in any letter case reads
// the lines, and every other table name reads the header. A closed or empty dataset or an unknown
// field gives an empty text, so the form prints a blank instead of failing.
QString TFormXS_XSD_POS::prescriptionValue(const QString& table, const QString& field) const {
    const Dataset& rows = table.compare(QLatin1String("YGD_MX"), Qt::CaseInsensitive) == 0
                              ? prescriptionLines_
                              : prescription_;
    if (!rows.isOpen() || rows.isEmpty() || !rows.hasField(field))
        return {};
    return rows.asString(field);
}

// A loaded prescription decides the customer of a new sale. Without one the sales form's own
// default applies.
QString TFormXS_XSD_POS::defaultPartner() const {
    if (prescription_.isOpen() && !prescription_.isEmpty())
        return prescription_.asString(QStringLiteral("DWBM"));
    return TFormXS_XSD::defaultPartner();
}

// ---- new and opened bills --------------------------------------------------------------------

void TFormXS_XSD_POS::NewBill() {
    newCounterBill(autoNumber);
}

void TFormXS_XSD_POS::newBillShown() {
    TFormXS_XSD::newBillShown();
    Dataset& h = SQL_ZB();
    const bool fromPrescription = prescription_.isOpen() && !prescription_.isEmpty();
    // The prescription's department comes first, then the one last chosen at this counter, then
    // the user's own.
    const QString dept = fromPrescription       ? prescription_.asString(QStringLiteral("BMBM"))
                         : chosenDept.isEmpty() ? UserDept
                                                : chosenDept;
    h.setValue(QStringLiteral("BMBM"), dept);
    deptSelected(dept);
    if (fromPrescription) {
        const QString kind = prescription_.asString(QStringLiteral("LX"));
        // The test asks whether kind is part of the constant, so "远用", "近用" and the whole text all
        // match. Every string contains the empty one, so without the isEmpty test a prescription
        // of no kind would get the default periods too.
        if (!kind.isEmpty() && QStringLiteral("远用近用").contains(kind))
            h.setValue(QStringLiteral("FCZQ"), DefaultRecheckPeriods);
    }
    // When a salesperson is required the field starts empty, so that the clerk has to choose one
    // for each sale instead of passing on the signed-in user unnoticed.
    h.setValue(QStringLiteral("JBRBM"), salespersonRequired ? QVariant() : QVariant(UserCode));
    DBLookupComboboxEh_JBRKeyValueChanged();
    showRecheckPeriods(CounterSale::periodsOf(h.asString(QStringLiteral("FCZQ"))));
    Label_SPMC->clear();
}

void TFormXS_XSD_POS::billShown() {
    // The opening recompute keeps the promotions and reductions the bill was saved with.
    openingTotals_ = true;
    // This has to be read before the base call, which can add a settlement line of its own. Lines
    // that were stored with the bill are a real split and must stay.
    const bool hadLines = !SQL_JS().isEmpty();
    TFormXS_XSD::billShown();
    // The split builds the settlement lines; the sales bill's single mirrored line goes.
    if (!hadLines && !bill().isAudited())
        while (!SQL_JS().isEmpty()) {
            SQL_JS().first();
            SQL_JS().remove();
        }
    // Opening an unaudited bill also makes its department the one for the next new sale. An
    // audited bill is just being looked at and leaves the choice alone.
    if (!SQL_ZB().asString(QStringLiteral("BMBM")).isEmpty() && !bill().isAudited())
        chosenDept = SQL_ZB().asString(QStringLiteral("BMBM"));
    showRecheckPeriods(CounterSale::periodsOf(SQL_ZB().asString(QStringLiteral("FCZQ"))));
}

// openingTotals_ works once: it is read and cleared before the base recomputes. The first
// recompute after billShown thus keeps the saved promotions and reductions, and later ones work
// them out afresh.
void TFormXS_XSD_POS::CalcTotals() {
    const bool opening = openingTotals_;
    openingTotals_ = false;
    TFormXS_XSD::CalcTotals(opening);
}

void TFormXS_XSD_POS::kindAuditStateChanged(bool audited) {
    TFormXS_XSD::kindAuditStateChanged(audited);
    // Drops an opening mark that no recompute has used up. Otherwise the first edit after the
    // change of state would be treated as part of opening the bill.
    openingTotals_ = false;
    const bool open = bill().isOpen();
    if (!open)
        Label_SPMC->clear();
    // The settlement button is for audited bills, where it shows the split; an unaudited bill gets
    // its split inside PostBill. With no bill open, these buttons are all off.
    btJS->setEnabled(open && audited);
    btLD->setEnabled(open && !audited);
    btGD->setEnabled(open && !audited);
    btDZ->setEnabled(open && !audited);
    btCL->setEnabled(open && !audited);
    showCustomerFields();
    showBalances();
}

void TFormXS_XSD_POS::showRecheckPeriods(const QList<int>& periods) {
    const QList<int>& choices = CounterSale::recheckChoices();
    for (int i = 0; i < CheckBox_FC.size(); ++i)
        CheckBox_FC[i]->setChecked(periods.contains(choices.at(i)));
}

// The boxes are not bound to the document, so their state has to be carried over before it is
// checked or saved; SaveCounterBill and PostBill both do so. The list is emptied first, so an
// unticked period goes away.
void TFormXS_XSD_POS::takeRecheckPeriods() {
    CounterSale& b = counter();
    b.recheckPeriods.clear();
    const QList<int>& choices = CounterSale::recheckChoices();
    for (int i = 0; i < CheckBox_FC.size(); ++i)
        if (CheckBox_FC[i]->isChecked())
            b.recheckPeriods << choices.at(i);
}

void TFormXS_XSD_POS::showCustomerFields() {
    const bool open = bill().isOpen();
    const Dataset& h = SQL_ZB();
    // findText gives -1 for a value that isn't in the list, and index -1 leaves the box blank
    // instead of showing a wrong choice.
    DBComboBox_KHXB->setCurrentIndex(
        open ? DBComboBox_KHXB->findText(h.asString(QStringLiteral("KHXB"))) : -1);
    // Setting the text fires currentTextChanged, whose handler writes into the header. The blocker
    // keeps a mere display refresh from editing the bill.
    const QSignalBlocker block(DBComboBox_DWZY);
    DBComboBox_DWZY->setCurrentText(open ? h.asString(QStringLiteral("DWZY")) : QString());
    // A period outside the list gives -1, which qMax turns into 0, the first entry. The header
    // keeps its stored value, since setCurrentIndex doesn't send activated.
    DBComboBox_HFZQ->setCurrentIndex(
        open ? qMax(0, DBComboBox_HFZQ->findText(h.asString(QStringLiteral("HFZQ")))) : 0);
}

void TFormXS_XSD_POS::showBalances() {
    const bool known = bill().isOpen() && partnerRow.isOpen() && !partnerRow.isEmpty();
    const std::pair<QLabel*, const char*> shown[] = {{Label_YUSYE, "YUSYE"},
                                                     {Label_YINSYE, "YINSYE"},
                                                     {Label_LJJF, "LJJF"},
                                                     {Label_SYJF, "SYJF"}};
    // Each figure says what it is, as the clerk reads it at a glance.
    for (const auto& [label, field] : shown) {
        // Without a known customer the value is 0, and a zero balance hides its label. The labels
        // of the previous customer therefore vanish without being cleared one by one.
        const double v = known ? partnerRow.asFloat(QLatin1String(field)) : 0;
        label->setText(v != 0 ? label->toolTip() + QStringLiteral("：") + moneyText(v) : QString());
        label->setVisible(v != 0);
    }
}

// ---- customer --------------------------------------------------------------------------------

void TFormXS_XSD_POS::SQL_ZBDWBMSetText(const QString& text, bool typed) {
    if (text.isEmpty() || !bill().isOpen())
        return;
    // The counter keeps its department and salesperson whoever the customer is.
    Dataset& h = SQL_ZB();
    // These are read before the base call, which may bring in the new customer's own department
    // and salesperson; keepCounterStaff then gets the old values to put back.
    const QVariant dept = h.value(QStringLiteral("BMBM"));
    const QVariant person = h.value(QStringLiteral("JBRBM"));
    const QVariant before = h.value(QStringLiteral("DWBM"));
    TFormXS_XSD::SQL_ZBDWBMSetText(text, typed);
    keepCounterStaff(dept, person, bill().storeCode);
    // Typing the same code again keeps the contact data that was edited by hand, while a code set
    // by the program refreshes it in any case. The prescription's fields are written after this,
    // so they win over those from the customer record.
    if (h.value(QStringLiteral("DWBM")) != before || !typed)
        takeCustomerExtras();
    // A sale for a prescription takes the names and contact written on it.
    if (!typed && bill().isNew() && prescription_.isOpen() && !prescription_.isEmpty() &&
        h.asString(QStringLiteral("DWBM")) == prescription_.asString(QStringLiteral("DWBM")))
        for (const char* f : {"DWMC", "KHXB", "KHNL", "LXDH", "DWZY"})
            h.setValue(QLatin1String(f), prescription_.value(QLatin1String(f)));
    showHeader();
    showCustomerFields();
    showBalances();
}

void TFormXS_XSD_POS::takeCustomerExtras() {
    Dataset& h = SQL_ZB();
    // partnerRow may still hold another customer when the code was not accepted. The comparison
    // keeps that person's contact data out of this sale.
    if (!partnerRow.isOpen() || partnerRow.isEmpty() ||
        partnerRow.asString(QStringLiteral("BM")) != h.asString(QStringLiteral("DWBM")))
        return;
    const QString sex = partnerRow.asString(QStringLiteral("XB"));
    // An empty sex becomes "男" and the age is set to "成人" for every customer; the clerk corrects
    // them where needed. LXDH takes DH and SJ, separated by a space.
    h.setValue(QStringLiteral("KHXB"), sex.isEmpty() ? QStringLiteral("男") : sex);
    h.setValue(QStringLiteral("KHNL"), QStringLiteral("成人"));
    h.setValue(QStringLiteral("LXDH"), partnerRow.asString(QStringLiteral("DH")) +
                                           QLatin1Char(' ') +
                                           partnerRow.asString(QStringLiteral("SJ")));
    h.setValue(QStringLiteral("DWZY"), partnerRow.value(QStringLiteral("DWZY")));
}

void TFormXS_XSD_POS::InputMemberCard() {
    QString member, card;
    if (!TFormDM::InputMemberCard(member, card))
        return;
    SQL_ZBDWBMSetText(member, false);
    // The card number is attached only when the header really took the member. If the change of
    // customer was refused, the bill keeps its old customer and must not carry a foreign card,
    // which would later reach the receipt and the notice.
    if (SQL_ZB().asString(QStringLiteral("DWBM")) == member) {
        bill().cardNumber = card;
        Label_Card->setText(QStringLiteral("会员卡号：") + card);
    }
}

// ---- lines -----------------------------------------------------------------------------------

void TFormXS_XSD_POS::CodebarEnter(const QString& text) {
    if (!isOpenUnaudited())
        return;
    if (text.trimmed().isEmpty()) {
        if (salespersonRequired)
            DBLookupComboboxEh_JBR->setFocus();
        else
            btLD->setFocus();
        return;
    }
    Edit_CodebarKeyPress(text);
}

// With [POS] LJ on, a code in mode 3 that is already on the bill adds to that line instead of
// making a new one. Everything else goes to the sales form's own entry. False means that no
// product was entered.
bool TFormXS_XSD_POS::EnterProduct(const QString& code, int mode) {
    SalesBill& b = bill();
    Dataset& line = b.SQL_MX;
    if (mode == 3 && accumulate && isOpenUnaudited() &&
        !b.SQL_ZB.asString(QStringLiteral("BMBM")).isEmpty()) {
        b.storeCode = StoreOfDepartment(b.connection(), b.SQL_ZB.asString(QStringLiteral("BMBM")));
        Dataset product(&b.connection());
        b.findProducts(product, code, mode);
        // A true answer from the picker ends the entry with nothing added. After any other answer,
        // the current row of product is the one that gets read.
        if (product.recordCount() > 1 &&
            BillChoosers::instance().PickProductRow(product, b.priceColumn))
            return false;
        if (product.isEmpty()) {
            warn(this, QStringLiteral("无符合条件的商品！"));
            return false;
        }
        const QString found = product.asString(QStringLiteral("BM"));
        // Record numbers count from 1 and valueAt counts from 0, hence r - 1. The first line with
        // this product gets one more: a quantity of 2 becomes 3, and no further line is touched.
        for (int r = 1; r <= line.recordCount(); ++r)
            if (line.valueAt(r - 1, QStringLiteral("SPBM")).toString() == found) {
                line.setRecNo(r);
                line.setValue(QStringLiteral("SL"), line.asFloat(QStringLiteral("SL")) + 1);
                line.post();
                return true;
            }
        // A blank last line is used again; a new one is appended only when the last line already
        // has a product.
        if (!line.isEmpty()) {
            line.last();
            if (!line.asString(QStringLiteral("SPBM")).isEmpty())
                line.append();
        }
        // The product is settled by now, so its own code is entered in mode 1. That mode skips the
        // branch above, which keeps the recursion to a single step.
        return EnterProduct(found, 1);
    }
    if (!TFormXS_XSD::EnterProduct(code, mode))
        return false;
    // A contact lens of a wearing term is re-checked after that term, and only then.
    const int days = CounterSale::lensPeriod(line.asString(QStringLiteral("SX01")));
    // The list replaces all ticks, so a term of 30 days clears any others. A result of 0 leaves
    // the boxes as they are.
    if (days > 0)
        showRecheckPeriods({days});
    // The cursor may still be on the same line, so the name and price label is refreshed by hand.
    currentLineChanged();
    return true;
}

QStringList TFormXS_XSD_POS::stockChooserItems() const {
    auto* self = const_cast<TFormXS_XSD_POS*>(this);
    QStringList items = {self->bill().storeCode, self->bill().priceColumn, QStringLiteral("XSD")};
    const int line = self->SQL_MX().isEmpty() ? 1 : self->SQL_MX().recNo();
    if (line == 1 && !lensPresetRight.isEmpty())
        items << QStringLiteral("1") << lensPresetRight;
    else if (line == 2 && !lensPresetLeft.isEmpty())
        items << QStringLiteral("1") << lensPresetLeft;
    return items;
}

void TFormXS_XSD_POS::DBGridEh1Columns1EditButtonClick() {
    if (!isOpenUnaudited())
        return;
    // CheckFilled answers true when the value is empty. The department has to be known first
    // because the store is derived from it.
    if (CheckFilled(this, SQL_ZB().asString(QStringLiteral("BMBM")), QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return;
    }
    bill().storeCode =
        StoreOfDepartment(bill().connection(), SQL_ZB().asString(QStringLiteral("BMBM")));
    // The same list goes both ways: it carries the filters in and comes back with the chosen
    // product codes.
    QStringList list = stockChooserItems();
    if (!BillChoosers::instance().ChooseStockProduct(list))
        return;
    // The first code goes to the current line and each further one to a new line, so three codes
    // append two lines.
    for (int i = 0; i < list.size(); ++i) {
        if (i > 0)
            SQL_MX().append();
        EnterProduct(list.at(i), 1);
    }
}

void TFormXS_XSD_POS::btDZClick() {
    if (!isOpenUnaudited())
        return;
    QStringList list = {QStringLiteral("@@Customize@@"), QStringLiteral("0")};
    if (!BillChoosers::instance().ChooseProduct(list) || list.isEmpty())
        return;
    // The chosen code comes back as the first item of the list. A current line that has no product
    // yet takes it; otherwise a line is appended, so the existing product isn't replaced.
    Dataset& line = SQL_MX();
    if (!line.isEmpty() && !line.asString(QStringLiteral("SPBM")).isEmpty())
        line.append();
    EnterProduct(list.first(), 1);
}

void TFormXS_XSD_POS::currentLineChanged() {
    TFormXS_XSD::currentLineChanged();
    const Dataset& line = SQL_MX();
    if (!bill().isOpen() || line.isEmpty() || line.asString(QStringLiteral("SPBM")).isEmpty()) {
        Label_SPMC->clear();
        return;
    }
    Label_SPMC->setText(
        line.asString(QStringLiteral("SPMC")) + QStringLiteral("  ￥") +
        TFormDM::FormatNumber(0, PriceDecimals, false, line.asFloat(QStringLiteral("DJ"))));
}

// A recompute may change the price of the current line without moving the cursor, so the label is
// written again after the totals.
void TFormXS_XSD_POS::kindTotals() {
    TFormXS_XSD::kindTotals();
    currentLineChanged();
}

// The name is put in upper case so that the comparison doesn't depend on how the caller spells it.
// Looking at an audited bill sends nothing to the customer display.
void TFormXS_XSD_POS::headerFieldChanged(const QString& field) {
    TFormXS_XSD::headerFieldChanged(field);
    const QString f = field.toUpper();
    // YJS follows ZHJ and TJE.
    if (f == QLatin1String("YJS") && isOpenUnaudited())
        ShowOnCustomerDisplay(CustomerDisplay::Due, SQL_ZB().asFloat(QStringLiteral("YJS")));
}

// ---- unpacking and replenishment -------------------------------------------------------------

void TFormXS_XSD_POS::btCLClick() {
    if (!isOpenUnaudited())
        return;
    Dataset& line = SQL_MX();
    // A lens type comes from the account set's own line field JPLX, where it has one; the sale
    // stays open with its lines whatever the answer.
    if (!line.isEmpty() && line.hasField(QStringLiteral("JPLX")) &&
        !line.asString(QStringLiteral("JPLX")).trimmed().isEmpty()) {
        warn(this, QStringLiteral("镜片类商品不能进行拆零操作！"));
        return;
    }
    tbCLClick();
}

void TFormXS_XSD_POS::btBHClick() {
    tbBHClick();
}

void TFormXS_XSD_POS::tbXFClick() {
    if (!bill().isOpen() || TFormDM::DenyOther(this, QStringLiteral("POS_SEE_XFJL")))
        return;
    TFormCX_XFJL history(this, SQL_ZB().asString(QStringLiteral("DWBM")));
    Prompt::instance().runModal(&history);
}

void TFormXS_XSD_POS::tbYGClick() {
    if (!bill().isOpen())
        return;
    TFormCX_YGJL records(this, SQL_ZB().asString(QStringLiteral("DWBM")));
    Prompt::instance().runModal(&records);
}

// ---- saving, settling, hanging and posting ---------------------------------------------------

bool TFormXS_XSD_POS::SaveCounterBill(bool skipChecks) {
    CounterSale& b = counter();
    if (!b.isOpen())
        return false;
    // A line still being edited is posted first, so that the totals, the checks and the save all
    // see its final values.
    if (SQL_MX().state() != Dataset::Browse)
        SQL_MX().post();
    takeRecheckPeriods();
    CalcTotals(true);
    ready = false;
    const BillRefusal refusal = b.checks(skipChecks);
    ready = true;
    // A refusal comes in two forms: a field name, where the empty field is named and gets the
    // focus, or a ready message, which is shown as it is.
    if (!refusal.field.isEmpty()) {
        focusMissingParty(refusal.field);
        return false;
    }
    if (!refusal.message.isEmpty()) {
        warn(this, refusal.message);
        return false;
    }
    return SaveBill(true);
}

// Shows the payment split and answers whether it was confirmed. For an audited bill it is a view:
// no amount is spoken, the bill isn't marked as changed and no change amount goes to the display.
bool TFormXS_XSD_POS::Settle() {
    SalesBill& b = bill();
    if (!b.isOpen())
        return false;
    const bool voice = CheckBox_Sound->isChecked();
    if (voice && !b.isAudited())
        SpeakAmount(QStringLiteral("总计"), b.SQL_ZB.asFloat(QStringLiteral("YJS")));
    // The split works on the bill's own settlement lines and header, which is why the header is
    // shown again afterwards. The callback lets it drive the customer display without knowing this
    // window.
    std::unique_ptr<TFormAssignJE2> form(TFormAssignJE2::CreateForBill(
        [this](int mode, double amount) { ShowOnCustomerDisplay(mode, amount); }, this,
        options_.isOpen() && !options_.isEmpty() ? &options_ : nullptr, methodList, b.SQL_JS,
        b.SQL_ZB));
    form->setMember(b.member);
    double nonDiscountable = 0;
    // Adds up JE for the lines whose DZ is anything but "T", an empty value included: 100 with
    // "T", 40 with "F" and 10 with nothing give 50. Reading by row number leaves the grid's cursor
    // where it is.
    for (int r = 0; r < b.SQL_MX.recordCount(); ++r)
        if (b.SQL_MX.valueAt(r, QStringLiteral("DZ")).toString() != QLatin1String("T"))
            nonDiscountable += b.SQL_MX.valueAt(r, QStringLiteral("JE")).toDouble();
    form->setNonDiscountableAmount(nonDiscountable);
    if (b.member && partnerRow.isOpen() && !partnerRow.isEmpty())
        form->setRemainingPoints(partnerRow.asFloat(QStringLiteral("SYJF")));
    Prompt::instance().runModal(form.get());
    // The answer is copied out before the form is destroyed.
    const bool ok = form->okPressed;
    form.reset();
    showHeader();
    if (!ok || b.isAudited())
        return ok;
    changed();
    ShowOnCustomerDisplay(CustomerDisplay::Change, b.SQL_ZB.asFloat(QStringLiteral("ZL")));
    if (voice) {
        SpeakAmount(QStringLiteral("收款"), b.SQL_ZB.asFloat(QStringLiteral("SK")));
        SpeakAmount(QStringLiteral("找零"), b.SQL_ZB.asFloat(QStringLiteral("ZL")));
    }
    return true;
}

void TFormXS_XSD_POS::btJSClick() {
    if (bill().isOpen() && bill().isAudited())
        Settle();
}

void TFormXS_XSD_POS::nextOrClose() {
    if (windowTitle() == kTitle)
        NewBill();
    else
        close();
}

void TFormXS_XSD_POS::btGDClick() {
    // A hung bill is saved with all checks but without payment or audit, so it stays unaudited and
    // can be opened again. If the save is refused, the window stays on the bill.
    if (!isOpenUnaudited() || !SaveCounterBill(false))
        return;
    nextOrClose();
}

// The questions and refusals of a post that come before its transaction; the bill is saved.
bool TFormXS_XSD_POS::postChecked() {
    CounterSale& b = counter();
    switch (b.arrears(allowArrears)) {
    case CounterSale::Arrears::Refused:
        warn(this, QStringLiteral("有欠款，不能销售！！"));
        return false;
    case CounterSale::Arrears::Ask:
        if (!ask(this, QStringLiteral("有欠款，您确信要落单吗？")))
            return false;
        break;
    case CounterSale::Arrears::None:
        break;
    }
    // A failed card check stops the post after the save, so the bill remains stored and unaudited
    // and can be posted again.
    const SalesBill::CardCheck card = b.checkMemberCard();
    if (!memberCardPassed(card.refusal, card.checked, card.passwordDigest))
        return false;
    // The confirmation is cleared on each attempt, so a Yes from an earlier try doesn't cover
    // lines that were changed since.
    b.belowCostConfirmed = false;
    if (b.canLowPrice && WarnBelowCost && b.sellsBelowCost()) {
        if (!ask(this, QStringLiteral("当前行商品的售价低于成本均价，您确信要落单吗？")))
            return false;
        b.belowCostConfirmed = true;
    }
    return true;
}

// Posts the sale in a fixed order: checks, payment, save, questions, audit, then notice, drawer,
// printing and the next bill. Each step that refuses returns at once, so nothing after the audit
// happens for a bill that wasn't audited.
void TFormXS_XSD_POS::PostBill() {
    CounterSale& b = counter();
    if (!isOpenUnaudited() || TFormDM::DenyBill(windowKind(), QStringLiteral("OK")))
        return;
    if (SQL_MX().state() != Dataset::Browse)
        SQL_MX().post();
    // Header and line checks first, so the payment is asked for a bill that can be saved.
    takeRecheckPeriods();
    ready = false;
    const QString missing = b.checkHeader();
    const QString lines = missing.isEmpty() ? b.checkLines() : QString();
    ready = true;
    if (!missing.isEmpty()) {
        // The same header check fails again inside, before anything is written, so this call
        // serves for its message and focus only.
        SaveCounterBill(false); // names and focuses the empty field
        return;
    }
    if (!lines.isEmpty()) {
        warn(this, lines);
        return;
    }
    CalcTotals(true);
    // The split is confirmed before the save, so that the saved bill includes its settlement
    // lines. Cancelling the payment leaves the bill open, unaudited and not saved by this call.
    if (!Settle() || !SaveCounterBill(true))
        return;
    if (!postChecked())
        return;
    try {
        const WaitCursor wait;
        // A database error is reported with its reason, and the bill stays on the screen. The
        // drawer, the receipt and the next bill are reached only when this call returns normally.
        b.audit();
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("落单失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    // The customer is read again because the audit can change the balances and points; the row in
    // memory dates from before it.
    partnerRow.open(QStringLiteral("select * from BM_WLDW where BM=?"),
                    {b.SQL_ZB.asString(QStringLiteral("DWBM"))});
    showHeader();
    UpdateAuditState();
    btLD->setEnabled(false);
    if (b.member && partnerRow.isOpen() && !partnerRow.isEmpty())
        SaleNotice::instance().SendSaleSMS(partnerRow, b.cardNumber,
                                           b.SQL_ZB.asFloat(QStringLiteral("ZJE")),
                                           b.SQL_ZB.asFloat(QStringLiteral("BCJF")));
    if (autoDrawer)
        TFormDM::OpenCashDrawer();
    // The sale is already posted at this point, so a printing failure is kept inside guarded and
    // the counter still moves on to the next bill.
    if (autoPrint)
        guarded([this] { PrintBill(); });
    ShowOnCustomerDisplay(CustomerDisplay::Posted, 0);
    nextOrClose();
}

// ---- printing --------------------------------------------------------------------------------

void TFormXS_XSD_POS::PrintBill() {
    SalesBill& b = bill();
    if (!b.isOpen() || (!receiptLayout && !printFormatLoaded))
        return;
    // DY is "T" once the bill has been printed. Printing it again needs the right that
    // readSettings stored in canRepeatPrint.
    if (b.SQL_ZB.asString(QStringLiteral("DY")) == QLatin1String("T") && !canRepeatPrint) {
        warn(this, QStringLiteral("该销售单已经打印过,您无权重复打印！"));
        return;
    }
    // A receipt layout comes before the report format. The bill is marked once, after all copies:
    // with allCopies at 2 it prints twice and is marked as printed a single time.
    if (receiptLayout) {
        for (int i = 0; i < allCopies; ++i)
            TFormDM::PrintReceipt(b.SQL_ZB, b.SQL_MX, *receiptLayout);
        b.markPrinted();
        return;
    }
    printReport();
}

void TFormXS_XSD_POS::btDYClick() {
    SalesBill& b = bill();
    if (!b.isOpen() || TFormDM::DenyBill(windowKind(), QStringLiteral("Print")))
        return;
    // An unaudited bill needs its own right and is saved first, so the paper matches what is
    // stored. A refused save prints nothing.
    if (!b.isAudited()) {
        if (TFormDM::DenyOther(this, QStringLiteral("POS_PrePrint")) || !SaveCounterBill(false))
            return;
    }
    if (!TFormDM::CheckCompanyInfo(false))
        return;
    PrintBill();
    MsgBox(this, QStringLiteral("打印完成！"), kTip, MB::OK | MB::ICONINFORMATION);
}

void TFormXS_XSD_POS::frReport1GetValue(const QString& name, QString& value) {
    SalesBill& b = bill();
    if (name == QLatin1String("AllRows")) {
        value = QString::number(allRows);
        return;
    }
    if (name == QLatin1String("CurrentXJ")) {
        // The subtotal of the page the current line prints on: AllRows lines to a page.
        const Dataset& lines = b.SQL_MX;
        const int row = qMax(0, lines.recNo() - 1);
        // Integer division finds the first row of the page: with 7 rows to a page, record 10 is
        // row 9, 9 / 7 * 7 is 7, and rows 7 to 13 are added up, or fewer when the bill ends
        // earlier. The qMax above covers a bill without a current line.
        const int first = row / allRows * allRows;
        double sum = 0;
        for (int r = first; r < qMin(first + allRows, lines.recordCount()); ++r)
            sum += lines.valueAt(r, QStringLiteral("JE")).toDouble();
        value = TFormDM::FormatNumber(0, 2, true, sum);
        return;
    }
    if (name == QLatin1String("HYKH")) {
        value = CounterParties::cardToPrint(b.connection(), b.cardNumber,
                                            b.SQL_ZB.asString(QStringLiteral("DWBM")));
        return;
    }
    if (name.startsWith(QLatin1String("YGD"))) {
        // table."FIELD"
        const int dot = name.indexOf(QLatin1Char('.'));
        // YGD_ZB."QJ1" becomes table YGD_ZB and field QJ1 with its quotes removed. A name without
        // a dot names no field and prints as blank.
        value = dot < 0
                    ? QString()
                    : prescriptionValue(name.left(dot), name.mid(dot + 1).remove(QLatin1Char('"')));
        return;
    }
    if (name.startsWith(QLatin1String("JSFS#"))) {
        // The two characters after the # are the method's code, so JSFS#01 prints the amount of
        // method 01. A method that wasn't used prints as zero.
        const QString code = name.mid(5, 2);
        double amount = 0;
        for (int r = 0; r < b.SQL_JS.recordCount(); ++r)
            if (b.SQL_JS.valueAt(r, QStringLiteral("BM")).toString() == code)
                amount = b.SQL_JS.valueAt(r, QStringLiteral("JSJE")).toDouble();
        value = TFormDM::FormatNumber(0, 2, true, amount);
        return;
    }
    TFormXS_XSD::frReport1GetValue(name, value);
}

// ---- hot keys --------------------------------------------------------------------------------

int TFormXS_XSD_POS::FormKeyDown(QKeyEvent* event) {
    // The result is the action that was carried out, or 0 when the key meant nothing here or its
    // action was turned down. If the action fails with an error, the number stays, so the key
    // still counts as used.
    int action = 0;
    guarded([&] {
        if (!hotKeys.isOpen())
            return;
        action = findHotKey(event, hotKeys);
        if (action > 0 && !counterHotKey(action))
            action = 0;
    });
    return action;
}

// Handles the counter's own actions and passes the rest to runHotKey. False tells FormKeyDown that
// the key did nothing.
bool TFormXS_XSD_POS::counterHotKey(int action) {
    switch (action) {
    case 421:
        DMWindows::EditPrintFormat(QStringLiteral("DJ"), windowKind());
        // Both are reloaded because the edited format may have changed from a report to a receipt
        // layout or back, and PrintBill chooses by what is loaded.
        LoadPrintFormat();
        loadReceiptLayout();
        return true;
    case 490: {
        TFormLockScreen lock(this);
        Prompt::instance().runModal(&lock);
        return true;
    }
    case 491:
        TFormDM::OpenCashDrawer();
        return true;
    case 801:
        // Without POS_DeleteSP only empty lines go.
        if (!isOpenUnaudited() || (!canDeleteLine && !SQL_MX().isEmpty() &&
                                   !SQL_MX().asString(QStringLiteral("SPBM")).isEmpty()))
            return false;
        break;
    default:
        break;
    }
    return runHotKey(action);
}

bool TFormXS_XSD_POS::kindHotKey(int action) {
    switch (action) {
    case 162:
        DBLookupComboboxEh_JBR->setFocus();
        return true;
    case 192:
    case 301:
    case 311:
    case 409:
    case 430:
        // Action 430 needs a saved bill. A refused save has already told the clerk why, so the key
        // counts as handled and the sales form's action doesn't run.
        if (action == 430 && !SaveCounterBill(false))
            return true;
        TFormXS_XSD::kindHotKey(action);
        // The sales form's action may have set the opening mark without using it; the next
        // recompute must be an ordinary one.
        openingTotals_ = false;
        return true;
    case 408:
        InputMemberCard();
        return true;
    case 410: {
        const Dataset& line = SQL_MX();
        // Without a product on the line, or without the right to see stock, the key counts as not
        // handled and no message is shown.
        if (line.isEmpty() || line.asString(QStringLiteral("SPBM")).isEmpty() ||
            TFormDM::DenyOther(nullptr, QStringLiteral("POS_SEE_KCSL"), false))
            return false;
        TFormKc006 stock(this, line.asString(QStringLiteral("SPBM")));
        Prompt::instance().runModal(&stock);
        return true;
    }
    case 600:
        // Takes the exact amount as paid before posting: with YJS at 85.50, SK becomes 85.50.
        // Action 601 posts the same way but leaves SK as it is.
        SQL_ZB().setValue(QStringLiteral("SK"), SQL_ZB().asFloat(QStringLiteral("YJS")));
        PostBill();
        return true;
    case 601:
        PostBill();
        return true;
    case 602:
        btGDClick();
        return true;
    case 603:
        btDYClick();
        return true;
    default:
        return false;
    }
}
