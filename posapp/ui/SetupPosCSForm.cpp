/*
 * Shows and edits this workstation's counter options, and lets the cash drawer be tried before
 * anything is saved. The constructor builds the controls and then fills them from the settlement
 * method table and the ini file. From there the controls hold the working state: shownValues()
 * gathers them into one WorkstationOptions, which the save button has checked and then written.
 * Trying the drawer copies screen values into the drawer variables that the rest of the program
 * uses, so closing reloads the options to bring back the saved ones. Every way out goes through
 * done(), which runs the closing work once.
 */
#include "posapp/ui/SetupPosCSForm.h"

#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "posapp/PosSettings.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/SystemOptions.h"
#include "shell/ui/DMFormWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString& kCaption = PromptCaption::kTip;

// Builds an editable combo, so a value that is not in the list can still be shown and typed.
// NoInsert keeps typed text out of the list when Enter is pressed. Saving relies on this for the
// input methods: BitBtn1Click passes the combo's items as the known ones, and inserted text would
// then count as known.
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    return box;
}

// The caption is decoded as UTF-8 because the callers pass Chinese text in plain char literals;
// the object name is plain ASCII, so Latin-1 is enough for it.
QCheckBox* check(QWidget* parent, const char* name, const char* caption) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

// The controls must exist before FormCreate() runs, because it fills them through the member
// pointers that buildControls() sets.
TFormSetupPosCS::TFormSetupPosCS(QWidget* owner)
    : QDialog(owner), SQL_JSFS(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormSetupPosCS"));
    setWindowTitle(QStringLiteral("参数配置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildControls();
    FormCreate();
}

TFormSetupPosCS::~TFormSetupPosCS() = default;

void TFormSetupPosCS::buildControls() {
    auto* root = new QVBoxLayout(this);
    // Ties the dialog to the size its layout asks for, so it cannot be resized by hand and follows
    // its contents.
    root->setSizeConstraint(QLayout::SetFixedSize);

    auto* top = new QFormLayout;
    ComboBox_srf = combo(this, "ComboBox_srf", {});
    top->addRow(QStringLiteral("汉字输入法："), ComboBox_srf);
    DBLookupComboboxEh_JSFS = combo(this, "DBLookupComboboxEh_JSFS", {});
    DBLookupComboboxEh_JSFS->setMaxVisibleItems(12);
    // Column 0 holds the method's code (BM) and column 1 its name (MC). The combo keeps its
    // default model column 0, so its text is the code alone while the drop-down table shows both
    // columns.
    methods_ = new QStandardItemModel(0, 2, this);
    DBLookupComboboxEh_JSFS->setModel(methods_);
    auto* view = new QTableView(DBLookupComboboxEh_JSFS);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setStretchLastSection(true);
    DBLookupComboboxEh_JSFS->setView(view);
    st_jsfsmc = new QLabel(this);
    st_jsfsmc->setObjectName(QStringLiteral("st_jsfsmc"));
    st_jsfsmc->setFrameShape(QFrame::Panel);
    st_jsfsmc->setFrameShadow(QFrame::Sunken);
    st_jsfsmc->setMinimumWidth(120);
    auto* methodRow = new QHBoxLayout;
    methodRow->addWidget(DBLookupComboboxEh_JSFS, 1);
    methodRow->addWidget(st_jsfsmc, 1);
    top->addRow(QStringLiteral("结算方式："), methodRow);
    root->addLayout(top);
    // editTextChanged fires for typing as well as for a choice from the list, so the name label
    // follows both.
    connect(DBLookupComboboxEh_JSFS, &QComboBox::editTextChanged, this,
            &TFormSetupPosCS::DBLookupComboboxEh_JSFSKeyValueChanged);

    auto* groups = new QGridLayout;
    auto* own = new QGroupBox(QStringLiteral("个性配置"), this);
    auto* ownLayout = new QVBoxLayout(own);
    CheckBox1 = check(own, "CheckBox1", "自动新增单号");
    CheckBox2 = check(own, "CheckBox2", "自动弹出钱箱");
    CheckBox3 = check(own, "CheckBox3", "自动打印小票");
    CheckBox4 = check(own, "CheckBox4", "相同商品自动累加");
    CheckBox5 = check(own, "CheckBox5", "营业员必选");
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5})
        ownLayout->addWidget(box);
    groups->addWidget(own, 0, 0);

    auto* drawer = new QGroupBox(QStringLiteral("钱箱配置"), this);
    auto* drawerLayout = new QFormLayout(drawer);
    ComboBox_QX_FS = combo(drawer, "ComboBox_QX_FS", WorkstationOptions::DrawerPorts());
    ComboBox_QX_BTL = combo(drawer, "ComboBox_QX_BTL", WorkstationOptions::DrawerBaudRates());
    ComboBox_QX_KZF = combo(drawer, "ComboBox_QX_KZF", WorkstationOptions::DrawerCommands());
    ComboBox_QX_KZF->setMinimumWidth(260);
    drawerLayout->addRow(QStringLiteral("弹出方式(端口)："), ComboBox_QX_FS);
    drawerLayout->addRow(QStringLiteral("波特率："), ComboBox_QX_BTL);
    drawerLayout->addRow(QStringLiteral("控 制 符(指令)："), ComboBox_QX_KZF);
    BitBtn_Test = new QPushButton(QStringLiteral("测试钱箱"), drawer);
    BitBtn_Test->setObjectName(QStringLiteral("BitBtn_Test"));
    drawerLayout->addRow(BitBtn_Test);
    groups->addWidget(drawer, 0, 1);

    auto* display = new QGroupBox(QStringLiteral("顾显配置"), this);
    auto* displayLayout = new QFormLayout(display);
    ComboBox_GX_XH = combo(display, "ComboBox_GX_XH", WorkstationOptions::DisplayModels());
    ComboBox_GX_DK = combo(display, "ComboBox_GX_DK", WorkstationOptions::DisplayPorts());
    displayLayout->addRow(QStringLiteral("型号："), ComboBox_GX_XH);
    displayLayout->addRow(QStringLiteral("端口："), ComboBox_GX_DK);
    groups->addWidget(display, 1, 0);

    auto* card = new QGroupBox(QStringLiteral("磁卡.IC卡读写器配置"), this);
    auto* cardLayout = new QFormLayout(card);
    ComboBox_Card_XH = combo(card, "ComboBox_Card_XH", WorkstationOptions::CardReaderModels());
    ComboBox_Card_DK = combo(card, "ComboBox_Card_DK", WorkstationOptions::CardReaderPorts());
    cardLayout->addRow(QStringLiteral("型号："), ComboBox_Card_XH);
    cardLayout->addRow(QStringLiteral("端口："), ComboBox_Card_DK);
    groups->addWidget(card, 1, 1);
    root->addLayout(groups);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("保存[&O]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Without this, a push button in a dialog becomes an auto-default button, and Enter in an
    // input field could press it instead of moving on. BitBtn_Test was created further up with the
    // drawer group and is included here.
    for (QPushButton* b : {BitBtn_Test, BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setProperty("Tag", ControlTag::KeepsEnter); // Enter on a button presses it
    }
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    root->addLayout(buttons);

    connect(BitBtn_Test, &QPushButton::clicked, this, &TFormSetupPosCS::BitBtn_TestClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormSetupPosCS::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// Loads the lists first and the saved values after them. A database error while reading the
// settlement methods is reported but does not stop the form: the other settings can still be seen,
// and the method list keeps whatever rows were added before the error.
void TFormSetupPosCS::FormCreate() {
    try {
        SQL_JSFS.open(QStringLiteral("select * from BM_JSFS where QY_FLAG='T' order by BM"));
        for (SQL_JSFS.first(); !SQL_JSFS.eof(); SQL_JSFS.next())
            methods_->appendRow({new QStandardItem(SQL_JSFS.asString(QStringLiteral("BM"))),
                                 new QStandardItem(SQL_JSFS.asString(QStringLiteral("MC")))});
    } catch (const DbError& e) {
        Prompt::instance().message(this, e.text(), kCaption, MB::OK | MB::ICONWARNING);
    }
    // This has to come before the saved texts are set: adding items to an empty combo selects the
    // first one, which would replace a text that was already there.
    ComboBox_srf->addItems(PosSettings::installedInputMethods());

    const WorkstationOptions o = WorkstationOptions::read(IniDefault);
    // The table holds references into o, so it must not outlive it. Since these combos are
    // editable, setCurrentText shows a saved value even when the list does not contain it.
    const struct {
        QComboBox* box;
        const QString& value;
    } shown[] = {{ComboBox_srf, o.SRF},
                 {ComboBox_QX_FS, o.QXFS},
                 {ComboBox_QX_KZF, o.QXSTR},
                 {ComboBox_QX_BTL, o.QXBTL},
                 {ComboBox_GX_XH, o.GXType},
                 {ComboBox_GX_DK, o.GXPort},
                 {ComboBox_Card_XH, o.CardType},
                 {ComboBox_Card_DK, o.CardPort},
                 {DBLookupComboboxEh_JSFS, o.JSFS}};
    for (const auto& s : shown)
        s.box->setCurrentText(s.value);
    // Called directly because the signal comes only when the text changes. If the saved code
    // equals what the combo already shows, setCurrentText emits nothing.
    DBLookupComboboxEh_JSFSKeyValueChanged();
    CheckBox1->setChecked(o.DH);
    CheckBox2->setChecked(o.QX);
    CheckBox3->setChecked(o.DY);
    CheckBox4->setChecked(o.LJ);
    CheckBox5->setChecked(o.BX);
}

// Takes the texts exactly as shown, without trimming or checking them. A new option needs a line
// here and one in FormCreate(), or it is shown but not saved, or the reverse.
WorkstationOptions TFormSetupPosCS::shownValues() const {
    WorkstationOptions o;
    o.SRF = ComboBox_srf->currentText();
    o.JSFS = DBLookupComboboxEh_JSFS->currentText();
    o.QXFS = ComboBox_QX_FS->currentText();
    o.QXBTL = ComboBox_QX_BTL->currentText();
    o.QXSTR = ComboBox_QX_KZF->currentText();
    o.GXType = ComboBox_GX_XH->currentText();
    o.GXPort = ComboBox_GX_DK->currentText();
    o.CardType = ComboBox_Card_XH->currentText();
    o.CardPort = ComboBox_Card_DK->currentText();
    o.DH = CheckBox1->isChecked();
    o.QX = CheckBox2->isChecked();
    o.DY = CheckBox3->isChecked();
    o.LJ = CheckBox4->isChecked();
    o.BX = CheckBox5->isChecked();
    return o;
}

// Looks for a row whose code equals the whole text. With a code 01 in the list, typing 0 leaves
// the label empty and the following 1 brings up the name. No match clears the label, and if a code
// occurs twice the last row's name is shown.
void TFormSetupPosCS::DBLookupComboboxEh_JSFSKeyValueChanged() {
    const QString code = DBLookupComboboxEh_JSFS->currentText();
    QString name;
    for (int row = 0; row < methods_->rowCount(); ++row)
        if (methods_->item(row, 0)->text() == code)
            name = methods_->item(row, 1)->text();
    st_jsfsmc->setText(name);
}

// Checks and writes the same snapshot of the controls, so what was checked is what gets stored.
// The first lists passed on are the input methods and settlement codes loaded when the form
// opened. Any problem text stops the save before a value is written. The form stays open
// afterwards.
void TFormSetupPosCS::BitBtn1Click() {
    const WorkstationOptions values = shownValues();
    QStringList inputMethods, codes;
    for (int i = 0; i < ComboBox_srf->count(); ++i)
        inputMethods << ComboBox_srf->itemText(i);
    for (int row = 0; row < methods_->rowCount(); ++row)
        codes << methods_->item(row, 0)->text();
    const QString problem = PosSettings::check(values, inputMethods, codes);
    if (!problem.isEmpty()) {
        Prompt::instance().message(this, problem, kCaption, MB::OK | MB::ICONWARNING);
        return;
    }
    if (IniDefault)
        PosSettings::write(*IniDefault, values);
    Prompt::instance().message(this, QStringLiteral("保存成功！"), kCaption,
                               MB::OK | MB::ICONINFORMATION);
}

// OpenCashDrawer() takes no arguments, so the port, command and baud rate on screen must be put
// into the shared variables before the call. The checks made on saving are not run here, and the
// values stay in force until FormClose() reloads the options.
void TFormSetupPosCS::BitBtn_TestClick() {
    DrawerPort = ComboBox_QX_FS->currentText();
    DrawerCommand = ComboBox_QX_KZF->currentText();
    DrawerBaudRate = ComboBox_QX_BTL->currentText();
    TFormDM::OpenCashDrawer();
}

void TFormSetupPosCS::FormClose() {
    // What was saved takes effect now; what was only tried is dropped.
    TFormDM::LoadOptions();
    SQL_JSFS.close();
}

// Accepting, rejecting and closing the window all end here. The flag keeps FormClose() from
// running again if done() is called twice; it is never reset, so a second run of the same object
// would skip the closing work.
void TFormSetupPosCS::done(int result) {
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    QDialog::done(result);
}

// Keys without text, such as the function keys, become 0 and go straight to QDialog. For Enter,
// EnterToTab() gets key as a variable and sets it to 0 when it has used the keystroke; only then
// does handling stop here.
void TFormSetupPosCS::keyPressEvent(QKeyEvent* event) {
    int key = event->text().isEmpty() ? 0 : event->text().at(0).unicode();
    if (key == '\r' || key == '\n') {
        DMWindows::EnterToTab(this, QApplication::focusWidget(), key, 0);
        if (key == 0)
            return;
    }
    QDialog::keyPressEvent(event);
}
