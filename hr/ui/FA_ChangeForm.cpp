/*
 * Shows one fixed asset for adding, cutting or editing and passes the work on to FixedAssetCard,
 * held in asset_. A code typed or handed in goes through Edit_CodeExit, which looks it up, sets
 * the layout and fills the controls with showCard. Edits go the other way, through fieldEdited,
 * comboChosen and chooseAccount into asset_.card. The three dates are not written there but travel
 * in inputs() when saving or booking. While showing_ is set, the edit handlers ignore what the
 * controls report, and they do nothing before a card is loaded.
 */
#include "hr/ui/FA_ChangeForm.h"

#include "hr/assets/AssetLists.h"
#include "hr/ui/FA_AssetListWindow.h"
#include "hr/ui/FA_TypeForm.h"
#include "ledger/ui/ZW_JzpzForm.h"
#include "masterdata/ui/GridTools.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "shell/ui/DMFormWindows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

using namespace AssetTexts;
using PromptCaption::kTip;

namespace {

// Edit levels: identity and use fields 7, entry and depreciation inputs 9.
constexpr int kIdentity = 7;
constexpr int kEntry = 9;

// The names serve both as card fields and as keys of edits: showCard formats these as amounts and
// fieldEdited parses them. RemainderValueIn and the fields ending in Show are absent because
// showCard works them out itself.
const QStringList kNumberFields = {"OrgValue",    "LastDepValue", "LastDepPerid",  "LifeSpan",
                                   "NetValue",    "NetRate",      "PerRate",       "PerValue",
                                   "AccDepPerid", "AccDepValue",  "RemainderValue"};

// The level is kept in the dynamic property "Tag"; applyModeLayout hands a level to
// DMWindows::SetEditorsEnabled to switch the editors.
void tag(QWidget* w, int level) {
    w->setProperty("Tag", level);
}

// Gives the picker no level. The entry date gets one from its caller, while applyModeLayout
// switches the use date by name.
QDateEdit* picker(QWidget* parent, const char* name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

} // namespace

// The order counts: the sheets create the widgets that the layout, showLabels and clearCard work
// on, and the lists are filled before clearCard empties the selections.
TFormFA_Change::TFormFA_Change(QWidget* owner, const QString& mode)
    : QDialog(owner), asset_(TFormDM::Instance().MainConnection, mode),
      types_(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormFA_Change"));
    setWindowTitle(QStringLiteral("固定资产") + mode);
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("资产编号："), this));
    Edit_Code = new QLineEdit(this);
    Edit_Code->setObjectName(QStringLiteral("Edit_Code"));
    Edit_Code->setMaxLength(20);
    // textEdited comes from typing, not from setText or clear. The first keystroke drops the
    // loaded card, so an old card is never saved while another number stands in the box.
    connect(Edit_Code, &QLineEdit::textEdited, this, [this] {
        codeEdited_ = true;
        asset_.close();
        clearCard();
    });
    // editingFinished also comes when the focus merely passes through. Without the flag, that
    // would look the code up again and throw away unsaved changes on the card.
    connect(Edit_Code, &QLineEdit::editingFinished, this, [this] {
        if (codeEdited_)
            guarded([this] { Edit_CodeExit(); });
    });
    top->addWidget(Edit_Code);
    top->addStretch();
    root->addLayout(top);

    PC1 = new QTabWidget(this);
    PC1->setObjectName(QStringLiteral("PC1"));
    PC1->addTab(buildBasicSheet(), QStringLiteral("基本信息"));
    PC1->addTab(buildDepreciationSheet(), QStringLiteral("折旧信息"));
    PC1->addTab(buildAttachmentSheet(), QStringLiteral("附属设备"));
    // Connected after the tabs are added, because adding the first tab already makes it current
    // and the labels of the second sheet would not exist yet.
    connect(PC1, &QTabWidget::currentChanged, this, [this] { showLabels(); });
    root->addWidget(PC1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btSave = guardedPushButton(this, this, "btSave", "保存[&S]", [this] { btSaveClick(); });
    btVoucher =
        guardedPushButton(this, this, "btVoucher", "记账凭证[&S]", [this] { btVoucherClick(); });
    btDelete = guardedPushButton(this, this, "btDelete", "删除[&S]", [this] { btDeleteClick(); });
    for (QPushButton* b : {btSave, btVoucher, btDelete})
        buttons->addWidget(b);
    buttons->addWidget(guardedPushButton(this, this, "btExit", "退出[&E]", [this] { reject(); }));
    root->addLayout(buttons);

    guarded([this] { loadTypes(); });
    guarded([this] {
        ComboBox_UseDept->addItems(AssetLists::topDepartments(TFormDM::Instance().MainConnection));
    });
    // Adding and cutting have a fixed layout. Editing waits for Edit_CodeExit, where the loaded
    // record tells whether it is an addition or a cut.
    if (mode == kAdd || mode == kCut)
        applyModeLayout(mode == kAdd, kIdentity);
    // A combo box selects its first item when it is filled, so the clearing has to follow the
    // loading; otherwise a blank card would show choices nobody made.
    clearCard();
    PC1->setCurrentIndex(0);
    Edit_Code->setFocus();
    resize(760, 520);
}

// Child widgets outlive this class's members, and a field losing the focus during destruction can
// still signal; cutting the handlers first keeps them away from asset_.
TFormFA_Change::~TFormFA_Change() {
    DisconnectChildren(this);
}

// setText does not raise textEdited, so a code handed in has to be looked up by an explicit call.
// A refused code still returns a form, with its warning shown and the card empty.
TFormFA_Change* TFormFA_Change::CreateByMode(QWidget* owner, const QString& mode,
                                             const QString& code) {
    auto* form = new TFormFA_Change(owner, mode);
    if (!code.isEmpty()) {
        form->Edit_Code->setText(code);
        form->guarded([form] { form->Edit_CodeExit(); });
    }
    return form;
}

void TFormFA_Change::guarded(const std::function<void()>& fn) {
    runGuarded(this, fn);
}

// Creates the field and enters it in edits under its card name, the key by which showCard fills
// it. Read-only fields get neither a level nor a handler, since their values come from the card
// alone.
QLineEdit* TFormFA_Change::edit(const char* field, int level, bool readOnly) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("Edit_") + QLatin1String(field));
    e->setReadOnly(readOnly);
    if (!readOnly) {
        tag(e, level);
        const QString name = QLatin1String(field);
        connect(e, &QLineEdit::editingFinished, this, [this, name, e] {
            // Only typing sets the modified flag; setText clears it. Leaving an untouched field
            // therefore writes nothing, and a null in the card does not become a value.
            if (e->isModified()) {
                // Reset before the handler runs: a message box opened there takes the focus away,
                // which can raise editingFinished again for the same text.
                e->setModified(false);
                guarded([this, name] { fieldEdited(name); });
            }
        });
    }
    edits.insert(QLatin1String(field), e);
    return e;
}

// activated comes from a user's choice, not from showCard setting the index. An editable box also
// reports on leaving its text, so a unit typed by hand, not in the list, reaches the card.
QComboBox* TFormFA_Change::combo(const char* field, int level, const QStringList& items,
                                 bool editable) {
    auto* c = new QComboBox(this);
    c->setObjectName(QStringLiteral("ComboBox_") + QLatin1String(field));
    c->setEditable(editable);
    c->addItems(items);
    tag(c, level);
    const QString name = QLatin1String(field);
    connect(c, &QComboBox::activated, this,
            [this, name] { guarded([this, name] { comboChosen(name); }); });
    if (editable)
        connect(c->lineEdit(), &QLineEdit::editingFinished, this,
                [this, name] { guarded([this, name] { comboChosen(name); }); });
    combos.insert(name, c);
    return c;
}

QWidget* TFormFA_Change::buildBasicSheet() {
    auto* sheet = new QWidget(this);
    auto* g = new QGridLayout(sheet);
    int row = 0;
    // Each caption and control take a pair of grid columns: col 0 uses columns 0 and 1, col 1 uses
    // 2 and 3. The row is captured by reference, so ++row moves the following calls down.
    auto put = [&](const QString& caption, QWidget* w, int col) {
        g->addWidget(new QLabel(caption, sheet), row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
    };
    put(QStringLiteral("资产名称："), edit("Name", kIdentity), 0);
    put(QStringLiteral("规格型号："), edit("Specs", kIdentity), 1);
    ++row;
    auto* type = new QWidget(sheet);
    auto* typeRow = new QHBoxLayout(type);
    typeRow->setContentsMargins(0, 0, 0, 0);
    DBLookupComboboxEh_Type = new QComboBox(type);
    DBLookupComboboxEh_Type->setObjectName(QStringLiteral("DBLookupComboboxEh_Type"));
    // This box is not entered in combos: it shows names but stores codes, so showCard, clearCard
    // and comboChosen each treat it separately.
    tag(DBLookupComboboxEh_Type, kIdentity);
    connect(DBLookupComboboxEh_Type, &QComboBox::activated, this,
            [this] { guarded([this] { comboChosen(QStringLiteral("TypeCode")); }); });
    btEditType = guardedPushButton(this, type, "btEditType", "＋", [this] { btEditTypeClick(); });
    tag(btEditType, kEntry);
    typeRow->addWidget(DBLookupComboboxEh_Type, 1);
    typeRow->addWidget(btEditType);
    put(QStringLiteral("资产类别："), type, 0);
    put(QStringLiteral("计量单位："),
        combo("Unit", kIdentity, {QStringLiteral("台"), QStringLiteral("辆"), QStringLiteral("间")},
              true),
        1);
    ++row;
    put(QStringLiteral("生产厂家："), edit("Factory", kIdentity), 0);
    put(QStringLiteral("出厂日期："), edit("ProductionDate", kIdentity), 1);
    ++row;
    put(QStringLiteral("经济用途："), edit("Uses", kIdentity), 0);
    put(QStringLiteral("存放地点："), edit("Locat", kIdentity), 1);
    ++row;
    put(QStringLiteral("备    注："), edit("Remark", kIdentity), 0);
    ++row;
    struct Account {
        const char* code;
        const char* name;
        const char* caption;
        const char* button;
    };
    const Account accounts[] = {
        {"FaSubCode", "FaSubName", "固定资产科目：", "btFaSub"},
        {"AccDepSubCode", "AccDepSubName", "累计折旧科目：", "btAccDepSub"},
        {"DepExpSubCode", "DepExpSubName", "折旧费用科目：", "btDepExpSub"}};
    // Code and name are read-only, so an account gets into the card only through chooseAccount,
    // called with the code field of the row.
    for (const Account& a : accounts) {
        auto* box = new QWidget(sheet);
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(edit(a.code, 0, true));
        line->addWidget(edit(a.name, 0, true), 1);
        const QString field = QLatin1String(a.code);
        QPushButton* pick =
            guardedPushButton(this, box, a.button, "...", [this, field] { chooseAccount(field); });
        tag(pick, kEntry);
        line->addWidget(pick);
        put(QString::fromUtf8(a.caption), box, 0);
        // Places the box a second time to let it span columns 1 to 3; put had given it column 1
        // alone.
        g->addWidget(box, row, 1, 1, 3);
        ++row;
    }
    PC2 = new QTabWidget(sheet);
    PC2->setObjectName(QStringLiteral("PC2"));
    auto* entry = new QWidget(PC2);
    auto* e = new QHBoxLayout(entry);
    e->addWidget(new QLabel(QStringLiteral("增加方式："), entry));
    e->addWidget(combo("AddMode", kEntry,
                       {QStringLiteral("购入"), QStringLiteral("自建"), QStringLiteral("盘盈"),
                        QStringLiteral("接受投资"), QStringLiteral("接受捐赠"),
                        QStringLiteral("融资租入"), QStringLiteral("其它方式")},
                       false));
    e->addWidget(new QLabel(QStringLiteral("入账日期："), entry));
    DateTimePicker_InDate = picker(entry, "DateTimePicker_InDate");
    tag(DateTimePicker_InDate, kEntry);
    e->addWidget(DateTimePicker_InDate);
    e->addStretch();
    auto* cut = new QWidget(PC2);
    auto* c = new QHBoxLayout(cut);
    c->addWidget(new QLabel(QStringLiteral("减少日期："), cut));
    DateTimePicker_CutDate = picker(cut, "DateTimePicker_CutDate");
    c->addWidget(DateTimePicker_CutDate);
    c->addWidget(new QLabel(QStringLiteral("减少方式："), cut));
    // Level 0 sets this box apart from levels 7 and 9, which applyModeLayout works with, as it is
    // the input needed when an asset is cut.
    QComboBox* cutMode = combo("CutMode", 0,
                               {QStringLiteral("出售"), QStringLiteral("报废"),
                                QStringLiteral("盘亏"), QStringLiteral("其它")},
                               false);
    c->addWidget(cutMode);
    c->addStretch();
    // The order of the tabs is relied on elsewhere: applyModeLayout selects 0 for an addition and
    // 1 for a cut, and SaveCard selects 1 for a refused CutMode.
    PC2->addTab(entry, QStringLiteral("增加"));
    PC2->addTab(cut, QStringLiteral("减少"));
    g->addWidget(PC2, row, 0, 1, 4);
    // The empty row below takes the spare height, so the fields stay together at the top.
    g->setRowStretch(row + 1, 1);
    return sheet;
}

// Several labels are created without text, because their wording depends on the depreciation
// method; showLabels fills them in.
QWidget* TFormFA_Change::buildDepreciationSheet() {
    auto* sheet = new QWidget(this);
    auto* v = new QVBoxLayout(sheet);
    auto* use = new QHBoxLayout;
    use->addWidget(new QLabel(QStringLiteral("使用情况："), sheet));
    use->addWidget(combo("UseState", kIdentity,
                         {QStringLiteral("使用中"), QStringLiteral("未使用"),
                          QStringLiteral("不需用"), QStringLiteral("经营性租出")},
                         false));
    use->addWidget(new QLabel(QStringLiteral("使用部门："), sheet));
    // Starts empty; the constructor adds the departments once the sheets are built. Until then no
    // department can be selected.
    ComboBox_UseDept = combo("UseDept", kIdentity, {}, false);
    use->addWidget(ComboBox_UseDept);
    use->addWidget(new QLabel(QStringLiteral("开始使用日期："), sheet));
    DateTimePicker_UseDate = picker(sheet, "DateTimePicker_UseDate");
    use->addWidget(DateTimePicker_UseDate);
    use->addStretch();
    v->addLayout(use);

    auto* entry = new QGroupBox(QStringLiteral("入账信息"), sheet);
    auto* eg = new QGridLayout(entry);
    eg->addWidget(new QLabel(QStringLiteral("原值："), entry), 0, 0);
    eg->addWidget(edit("OrgValue", kEntry), 0, 1);
    eg->addWidget(new QLabel(QStringLiteral("入账前已提折旧："), entry), 0, 2);
    eg->addWidget(edit("LastDepValue", kEntry), 0, 3);
    Label_LastDepPerid = new QLabel(entry);
    Label_LastDepPerid->setObjectName(QStringLiteral("Label_LastDepPerid"));
    eg->addWidget(Label_LastDepPerid, 1, 0);
    eg->addWidget(edit("LastDepPerid", kEntry), 1, 1);
    eg->addWidget(new QLabel(QStringLiteral("入账净值："), entry), 1, 2);
    // Not a field of the card: showCard works it out as original value less accumulated
    // depreciation.
    eg->addWidget(edit("RemainderValueIn", 0, true), 1, 3);
    // The card as booked, shown where it is cut or looked at.
    readOnlyShows = new QWidget(entry);
    readOnlyShows->setObjectName(QStringLiteral("readOnlyShows"));
    auto* shows = new QHBoxLayout(readOnlyShows);
    shows->setContentsMargins(0, 0, 0, 0);
    // These names match no handler and no number field; they repeat booked values as text, so that
    // they can be read while the inputs are switched off. applyModeLayout shows the group when the
    // layout is not that of an addition.
    for (const auto& [field, caption] :
         {std::pair{"InDateShow", "入账日期："}, std::pair{"OrgValueShow", "原值："},
          std::pair{"AccDepValueShow", "累计折旧："}, std::pair{"RemainderValueShow", "净值："}}) {
        shows->addWidget(new QLabel(QString::fromUtf8(caption), readOnlyShows));
        shows->addWidget(edit(field, 0, true));
    }
    eg->addWidget(readOnlyShows, 2, 0, 1, 4);
    v->addWidget(entry);

    auto* dep = new QGroupBox(QStringLiteral("折旧信息"), sheet);
    auto* dg = new QGridLayout(dep);
    dg->addWidget(new QLabel(QStringLiteral("折旧方法："), dep), 0, 0);
    dg->addWidget(combo("DepMode", kEntry, {kNoDepreciation, kStraightLine, kWorkload}, false), 0,
                  1);
    Label_WorkUnit = new QLabel(QStringLiteral("工作量单位："), dep);
    Label_WorkUnit->setObjectName(QStringLiteral("Label_WorkUnit"));
    dg->addWidget(Label_WorkUnit, 0, 2);
    dg->addWidget(combo("WorkUnit", kEntry, {QStringLiteral("公里")}, true), 0, 3);
    Label_LifeSpan = new QLabel(dep);
    Label_LifeSpan->setObjectName(QStringLiteral("Label_LifeSpan"));
    dg->addWidget(Label_LifeSpan, 1, 0);
    dg->addWidget(edit("LifeSpan", kEntry), 1, 1);
    dg->addWidget(new QLabel(QStringLiteral("预计净残值："), dep), 1, 2);
    dg->addWidget(edit("NetValue", kEntry), 1, 3);
    dg->addWidget(new QLabel(QStringLiteral("净残值率(%)："), dep), 2, 0);
    dg->addWidget(edit("NetRate", 0, true), 2, 1);
    Label_PerRate = new QLabel(dep);
    Label_PerRate->setObjectName(QStringLiteral("Label_PerRate"));
    dg->addWidget(Label_PerRate, 2, 2);
    dg->addWidget(edit("PerRate", 0, true), 2, 3);
    Label_PerValue = new QLabel(dep);
    Label_PerValue->setObjectName(QStringLiteral("Label_PerValue"));
    dg->addWidget(Label_PerValue, 3, 0);
    dg->addWidget(edit("PerValue", 0, true), 3, 1);
    dg->addWidget(new QLabel(QStringLiteral("累计折旧期间数："), dep), 3, 2);
    dg->addWidget(edit("AccDepPerid", 0, true), 3, 3);
    dg->addWidget(new QLabel(QStringLiteral("累计折旧："), dep), 4, 0);
    dg->addWidget(edit("AccDepValue", 0, true), 4, 1);
    dg->addWidget(new QLabel(QStringLiteral("净值："), dep), 4, 2);
    dg->addWidget(edit("RemainderValue", 0, true), 4, 3);
    v->addWidget(dep);
    v->addStretch();
    return sheet;
}

// The grid edits asset_.attachments directly, without passing through fieldEdited; the rows are
// written with the card when SaveCard runs.
QWidget* TFormFA_Change::buildAttachmentSheet() {
    auto* sheet = new QWidget(this);
    auto* v = new QVBoxLayout(sheet);
    DBNavigator_Attachment =
        recordNavigator(this, sheet,
                        {{"+", "增加",
                          [this] {
                              if (asset_.attachments.isOpen())
                                  asset_.attachments.append();
                          }},
                         {"-", "删除", [this] {
                              // Both buttons can be pressed before a card is loaded, so each
                              // checks the dataset; deleting also needs a row to delete.
                              if (asset_.attachments.isOpen() && !asset_.attachments.isEmpty())
                                  asset_.attachments.remove();
                          }}});
    DBNavigator_Attachment->setObjectName(QStringLiteral("DBNavigator_Attachment"));
    v->addWidget(DBNavigator_Attachment);
    DBGridEh_Attachment = new DBGrid(sheet);
    DBGridEh_Attachment->setObjectName(QStringLiteral("DBGridEh_Attachment"));
    DBGridEh_Attachment->setDataset(&asset_.attachments);
    DBGridEh_Attachment->beginUpdate();
    DBGridEh_Attachment->addColumn(QStringLiteral("SN"), QStringLiteral("序号"), 40, false);
    DBGridEh_Attachment->addColumn(QStringLiteral("Name"), QStringLiteral("设备名称"), 140, true);
    DBGridEh_Attachment->addColumn(QStringLiteral("Specs"), QStringLiteral("规格型号"), 120, true);
    DBGridEh_Attachment->addColumn(QStringLiteral("Unit"), QStringLiteral("单位"), 50, true);
    DBGridEh_Attachment->addColumn(QStringLiteral("Amount"), QStringLiteral("数量"), 70, true);
    DBGridEh_Attachment->addColumn(QStringLiteral("Moneys"), QStringLiteral("金额"), 80, true);
    DBGridEh_Attachment->addColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 160, true);
    DBGridEh_Attachment->endUpdate();
    // Of these columns Amount and Moneys are in the list of amounts and get two decimals.
    FormatAssetAmounts(DBGridEh_Attachment);
    v->addWidget(DBGridEh_Attachment, 1);
    return sheet;
}

// Called at the start and again after the category window closes. The selection is remembered by
// code, not by position, since categories may have been added or disabled in between.
void TFormFA_Change::loadTypes() {
    const QString current = DBLookupComboboxEh_Type->currentData().toString();
    types_.open(QStringLiteral("select BM,MC from FA_Type where QY_FLAG='T' order by BM"));
    DBLookupComboboxEh_Type->clear();
    for (types_.first(); !types_.eof(); types_.next())
        DBLookupComboboxEh_Type->addItem(types_.asString(QStringLiteral("MC")),
                                         types_.asString(QStringLiteral("BM")));
    // findData gives -1 when the former category is no longer enabled, and the box then shows no
    // selection.
    DBLookupComboboxEh_Type->setCurrentIndex(DBLookupComboboxEh_Type->findData(current));
}

// With addition set, the editors of the level are switched on and the attachments can be edited;
// otherwise both are locked, the cut tab comes forward and the booked values are shown.
void TFormFA_Change::applyModeLayout(bool addition, int level) {
    PC2->setCurrentIndex(addition ? 0 : 1);
    DMWindows::SetEditorsEnabled(this, addition, level);
    DBGridEh_Attachment->setEditTriggers(addition ? QAbstractItemView::AllEditTriggers
                                                  : QAbstractItemView::NoEditTriggers);
    // The use date carries no level, so it has to be switched here.
    DateTimePicker_UseDate->setEnabled(addition);
    readOnlyShows->setVisible(!addition);
    showLabels();
}

// Empties the controls without touching the card; callers close asset_ themselves where the card
// is to go. The date pickers keep their dates, as a picker has no empty state here.
void TFormFA_Change::clearCard() {
    showing_ = true;
    for (QLineEdit* e : std::as_const(edits))
        e->clear();
    for (QComboBox* c : std::as_const(combos))
        c->setCurrentIndex(-1);
    DBLookupComboboxEh_Type->setCurrentIndex(-1);
    showing_ = false;
    showLabels();
}

// Runs after each change that can alter the wording or the visible buttons: a new card, another
// method, another tab. Without a card it takes the straight-line wording, which also gives the
// labels their first text.
void TFormFA_Change::showLabels() {
    const QString method =
        asset_.loaded() ? asset_.card.asString(QStringLiteral("DepMode")) : kStraightLine;
    // For a card without depreciation labelsOf is not asked, and the captions keep the texts of
    // the method shown before.
    if (method != kNoDepreciation) {
        const FixedAssetCard::Labels l = FixedAssetCard::labelsOf(method);
        Label_LifeSpan->setText(l.life);
        Label_PerRate->setText(l.rate);
        Label_PerValue->setText(l.amount);
        Label_LastDepPerid->setText(l.before);
        Label_WorkUnit->setVisible(l.workUnitShown);
        combos.value(QStringLiteral("WorkUnit"))->setVisible(l.workUnitShown);
    }
    // In add mode this holds before a card is loaded; in edit mode the loaded record has to be an
    // addition. Index 2 is the attachment tab, so the buttons stay hidden on the other two.
    const bool asAddition =
        asset_.mode() == kAdd || (asset_.loaded() && asset_.kind() == AssetChangeKind::Addition);
    DBNavigator_Attachment->setVisible(PC1->currentIndex() == 2 && asAddition);
}

// Repaints the controls from the card, so it also serves to undo an input that was refused. The
// date pickers must be set beforehand, because InDateShow is copied from one of them.
void TFormFA_Change::showCard() {
    if (!asset_.loaded())
        return;
    showing_ = true;
    const Dataset& k = asset_.card;
    for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
        const QString field = it.key();
        QString text;
        if (kNumberFields.contains(field)) {
            // A null stays an empty field, while a stored zero is shown as a number, so the user
            // can tell a missing value from 0.
            if (!k.isNull(field))
                text = DecimalRounding::moneyText(k.asFloat(field));
        } else if (k.hasField(field)) {
            text = k.asString(field);
        }
        it.value()->setText(text);
    }
    // With an original value of 12000 and accumulated depreciation of 2000, RemainderValueIn shows
    // 10000, whereas RemainderValueShow takes the remainder stored in the card.
    const double org = k.asFloat(QStringLiteral("OrgValue"));
    const double acc = k.asFloat(QStringLiteral("AccDepValue"));
    edits.value(QStringLiteral("RemainderValueIn"))->setText(DecimalRounding::moneyText(org - acc));
    edits.value(QStringLiteral("InDateShow"))
        ->setText(DateTimePicker_InDate->date().toString("yyyy-MM-dd"));
    edits.value(QStringLiteral("OrgValueShow"))->setText(DecimalRounding::moneyText(org));
    edits.value(QStringLiteral("AccDepValueShow"))->setText(DecimalRounding::moneyText(acc));
    edits.value(QStringLiteral("RemainderValueShow"))
        ->setText(DecimalRounding::moneyText(k.asFloat(QStringLiteral("RemainderValue"))));
    for (auto it = combos.cbegin(); it != combos.cend(); ++it) {
        const QString value = k.asString(it.key());
        QComboBox* c = it.value();
        // An editable box takes a value outside its list as text; a fixed one finds no such item,
        // gets -1 and shows nothing.
        if (c->isEditable())
            c->setCurrentText(value);
        else
            c->setCurrentIndex(c->findText(value));
    }
    DBLookupComboboxEh_Type->setCurrentIndex(
        DBLookupComboboxEh_Type->findData(k.asString(QStringLiteral("TypeCode"))));
    showing_ = false;
    showLabels();
}

// Starts from an empty card every time, so a refused or empty code leaves nothing of the previous
// asset behind. It also serves to read an asset again after its cut record was deleted.
void TFormFA_Change::Edit_CodeExit() {
    // Reset first, because the warning below takes the focus from the box and could otherwise
    // start the same look-up again.
    codeEdited_ = false;
    asset_.close();
    clearCard();
    const QString code = Edit_Code->text().trimmed();
    if (code.isEmpty())
        return;
    const FixedAssetCard::LookUp found = asset_.lookUp(code, ServerDate);
    if (!found.warning.isEmpty()) {
        MsgBox(this, found.warning, kTip, MB::OK | MB::ICONWARNING);
        Edit_Code->setFocus();
        return;
    }
    // Set before showCard, which copies the entry date into InDateShow. An invalid date leaves the
    // picker as it stands.
    if (found.inDate.isValid())
        DateTimePicker_InDate->setDate(found.inDate);
    if (found.useDate.isValid())
        DateTimePicker_UseDate->setDate(found.useDate);
    if (found.cutDate.isValid())
        DateTimePicker_CutDate->setDate(found.cutDate);
    if (asset_.mode() == kEdit) {
        const bool addition = asset_.kind() == AssetChangeKind::Addition;
        // Level 7 covers the whole card of an addition; the second call below then takes back
        // level 9 alone, so name, place and similar fields stay open.
        applyModeLayout(addition, kIdentity);
        // A card depreciated since its entry keeps its entry and depreciation inputs.
        if (addition && asset_.depreciatedSinceEntry())
            DMWindows::SetEditorsEnabled(this, false, kEntry);
    }
    showCard();
}

// Brings one typed value into the card and then repaints it all, so that whatever fieldChanged
// alters in other fields shows at once.
void TFormFA_Change::fieldEdited(const QString& field) {
    if (showing_ || !asset_.loaded())
        return;
    QLineEdit* e = edits.value(field);
    const QString text = e->text().trimmed();
    Dataset& k = asset_.card;
    // The dataset must be in edit or insert state before setValue. A new card already in insert
    // state stays there.
    if (k.state() != Dataset::Edit && k.state() != Dataset::Insert)
        k.edit();
    if (kNumberFields.contains(field)) {
        double value = 0;
        // An empty field is not an error: it skips the check and is stored as null. Text that is
        // no number is reported, and showCard puts the card's value back.
        if (!text.isEmpty() && !DecimalRounding::parseNumber(text, &value)) {
            MsgBox(this, QStringLiteral("[%1]的值[%2]不是合法的数字！").arg(field, text), kTip,
                   MB::OK | MB::ICONWARNING);
            showCard();
            return;
        }
        // Numbers are rounded as money before they are stored, so the card holds the same value
        // that the field will show.
        k.setValue(field, text.isEmpty() ? QVariant() : QVariant(DecimalRounding::money(value)));
    } else {
        k.setValue(field, text.isEmpty() ? QVariant() : QVariant(text));
    }
    asset_.fieldChanged(field);
    showCard();
}

void TFormFA_Change::comboChosen(const QString& field) {
    if (showing_ || !asset_.loaded())
        return;
    Dataset& k = asset_.card;
    if (k.state() != Dataset::Edit && k.state() != Dataset::Insert)
        k.edit();
    if (field == QLatin1String("TypeCode")) {
        const QString code = DBLookupComboboxEh_Type->currentData().toString();
        k.setValue(field, code.isEmpty() ? QVariant() : QVariant(code));
        k.setValue(QStringLiteral("TypeName"), DBLookupComboboxEh_Type->currentText());
        // The category box is not in combos, so this branch has to return before the lookup below,
        // which would give a null pointer. Code and name are set together so they stay a pair.
        return;
    }
    const QString text = combos.value(field)->currentText().trimmed();
    k.setValue(field, text.isEmpty() ? QVariant() : QVariant(text));
    if (field == QLatin1String("DepMode"))
        showLabels();
}

// The dates are read from the pickers at the moment of saving or booking; no handler keeps them in
// the card.
FixedAssetCard::Inputs TFormFA_Change::inputs() const {
    return {DateTimePicker_InDate->date(), DateTimePicker_UseDate->date(),
            DateTimePicker_CutDate->date(), DBLookupComboboxEh_Type->currentText()};
}

// Picks the account for one of three code fields. The expense field searches under "5" from 营业费用,
// the other two under "1" from 固定资产 or 累计折旧.
void TFormFA_Change::chooseAccount(const QString& codeField) {
    if (!asset_.loaded())
        return;
    const bool expense = codeField == QLatin1String("DepExpSubCode");
    const QString search = codeField == QLatin1String("FaSubCode") ? QStringLiteral("固定资产")
                           : expense                               ? QStringLiteral("营业费用")
                                                                   : QStringLiteral("累计折旧");
    QString code, name;
    if (!TFormDM::ChooseAccount(expense ? QStringLiteral("5") : QStringLiteral("1"), search, code,
                                name))
        return;
    // Edit state is entered only after a choice, so cancelling the selection leaves the card
    // unchanged.
    Dataset& k = asset_.card;
    if (k.state() != Dataset::Edit && k.state() != Dataset::Insert)
        k.edit();
    k.setValue(codeField, code);
    QString nameField = codeField;
    // The fields are named in pairs: "FaSubCode" becomes "FaSubName". A further account must keep
    // to this pattern.
    nameField.replace(QStringLiteral("Code"), QStringLiteral("Name"));
    k.setValue(nameField, name);
    showCard();
}

void TFormFA_Change::btEditTypeClick() {
    TFormFA_Type types(this);
    Prompt::instance().runModal(&types);
    // The category window may have changed the list, so it is read again; showCard then selects
    // the card's category in the new list.
    loadTypes();
    showCard();
}

// Returns true only after the card was written. Failures are shown in either case; silent leaves
// out just the success message, for btVoucherClick, which goes on to the voucher.
bool TFormFA_Change::SaveCard(bool silent) {
    if (!asset_.loaded())
        return false;
    // A cell still open in the grid is brought into the dataset first, or its text would be
    // missing from what is saved.
    commitGridEditors(DBGridEh_Attachment);
    FixedAssetCard::Refusal refusal;
    try {
        refusal = asset_.save(inputs());
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return false;
    }
    // A refusal names the sheet and the field at fault: the tab is brought forward first, so the
    // field is visible when it gets the focus and the message appears.
    if (refusal) {
        PC1->setCurrentIndex(refusal.sheet);
        // The category box is looked for by name, then edits, then combos. A field in none of them
        // gives null, which the check before setFocus allows for.
        QWidget* focus = refusal.field == QLatin1String("TypeCode")
                             ? static_cast<QWidget*>(DBLookupComboboxEh_Type)
                         : edits.contains(refusal.field)
                             ? static_cast<QWidget*>(edits.value(refusal.field))
                             : static_cast<QWidget*>(combos.value(refusal.field));
        if (refusal.field == QLatin1String("CutMode"))
            PC2->setCurrentIndex(1);
        if (focus && focus->isEnabled())
            focus->setFocus();
        MsgBox(this, refusal.message, kTip, MB::OK | MB::ICONWARNING);
        return false;
    }
    showCard();
    if (!silent)
        MsgBox(this, QStringLiteral("保存成功！"), kTip, MB::OK | MB::ICONINFORMATION);
    return true;
}

void TFormFA_Change::keyPressEvent(QKeyEvent* event) {
    // Enter moves to the next field; the attachment grid keeps it for its cells.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // EnterToTab takes the key by reference and sets it to 0 when it has used it. Returning
        // then keeps QDialog from pressing its default button with the same Enter.
        int key = 13;
        DMWindows::EnterToTab(this, focusWidget(), key, 0);
        if (key == 0)
            return;
    }
    QDialog::keyPressEvent(event);
}

void TFormFA_Change::btSaveClick() {
    SaveCard(false);
}

// Works in a fixed order: closed period, save, voucher, display. If writing the voucher fails, the
// card saved just before stays saved.
void TFormFA_Change::btVoucherClick() {
    if (!asset_.loaded())
        return;
    // A closed period refuses before anything is written.
    const QString closed = FixedAssetCard::voucherRefusal(asset_.voucherDate(inputs()));
    if (!closed.isEmpty()) {
        MsgBox(this, closed, kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    // The voucher is made from the saved card, so a refused or failed save, already reported by
    // SaveCard, ends the action here.
    if (!SaveCard(true))
        return;
    QString number;
    try {
        number = asset_.writeVoucher(ServerDate, OperatorName, UserCode);
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("生成记账凭证失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    std::unique_ptr<TFormZW_JzpzShow> voucher(TFormZW_JzpzShow::CreateWithID(this, number));
    Prompt::instance().runModal(voucher.get());
}

// Asks deleteRefusal before the question, so the user is not asked to confirm what would be
// refused. The preset answer is No, so a hasty Enter deletes nothing.
void TFormFA_Change::btDeleteClick() {
    if (!asset_.changeLoaded())
        return;
    QString refusal;
    try {
        refusal = asset_.deleteRefusal();
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    // Read before remove() and kept, as it decides both the wording of the question and what is
    // shown afterwards.
    const bool cut = asset_.kind() == AssetChangeKind::Cut;
    const QString question = cut ? QStringLiteral("您确信要删除该固定资产的减少记录吗?")
                                 : QStringLiteral("您确信要删除该固定资产吗?");
    if (MsgBox(this, question, kTip, MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    try {
        asset_.remove();
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    // Deleting a cut leaves the asset itself, so its code is looked up again. After an addition is
    // deleted there is no asset left to show, and number and card are emptied.
    if (cut) {
        Edit_CodeExit();
    } else {
        Edit_Code->clear();
        asset_.close();
        clearCard();
    }
    MsgBox(this, QStringLiteral("删除成功！"), kTip, MB::OK | MB::ICONINFORMATION);
}
