/*
 * Two dialogs work on the card table HY_CARD: one edits a single member together with that
 * member's cards, the other lists cards across members page by page. In the first, loadMember
 * fills a member dataset and a card dataset, the control handlers write edits into them,
 * showMember copies the member row back to the controls, and Save hands both to CardIssue.
 * Writing, topping up and printing go through Save first and stop if it fails. In the second,
 * ShowCardInfo rebuilds its query from the filter, the caller's condition and the page number, and
 * removed rows wait for the save button.
 */
#include "frontdesk/ui/HY_CardForms.h"

#include "frontdesk/CardIssue.h"
#include "frontdesk/MemberCard.h"
#include "frontdesk/devices/CardHelper.h"
#include "frontdesk/ui/MemberWindows.h"
#include "masterdata/MasterEditor.h"
#include "masterdata/ui/GridTools.h"
#include "masterdata/ui/GuardedButton.h"
#include "masterdata/ui/MasterEditorPanel.h"
#include "platform/core/IniFile.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_1.h"
#include "shell/business/BLL_2.h"
#include "shell/business/Pinyin.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"
#include "shell/ui/DMFormWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;

Connection& db() {
    return TFormDM::Instance().MainConnection;
}

} // namespace

// ---- card issue -------------------------------------------------------------------------------

TFormHY_Card_Sale* TFormHY_Card_Sale::CreateForMember(QWidget* owner, const QString& memberCode) {
    // The dialog is built and loaded here but not shown; that is left to the caller. A code that
    // matches no member starts a new one.
    return new TFormHY_Card_Sale(owner, memberCode);
}

// Order matters here: the level, category and price lists are filled and validityDays is read
// before loadMember runs, because showMember selects by item data in those lists and a first card
// needs its validity.
TFormHY_Card_Sale::TFormHY_Card_Sale(QWidget* owner, const QString& memberCode)
    : QDialog(owner), SQL_WLDW(&db()), SQL_CARD(&db()) {
    setObjectName(QStringLiteral("FormHY_Card_Sale"));
    setWindowTitle(QStringLiteral("发放会员卡"));
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    guardedButton(this, tools, "btSave", "保存[&S]", [this] { btSaveClick(); });
    guardedButton(this, tools, "btWrite", "写卡[&W]", [this] { btWriteClick(); });
    guardedButton(this, tools, "btTopUp", "充值[&C]", [this] { btTopUpClick(); });
    guardedButton(this, tools, "btPrint", "打印[&P]", [this] { btPrintClick(); });
    guardedButton(this, tools, "btFormat", "格式[&G]", [this] { btFormatClick(); });
    guardedButton(this, tools, "btExit", "退出[&E]", [this] { reject(); });
    tools->addStretch(1);
    root->addLayout(tools);

    auto* form = new QGridLayout;
    // Puts the caption in the given column and the control in the next, so callers pass 0 or 2 for
    // the left or right half: column 2 means caption in 2, control in 3.
    auto add = [&](const char* caption, QWidget* w, int row, int column) {
        form->addWidget(new QLabel(QString::fromUtf8(caption), this), row, column,
                        Qt::AlignRight | Qt::AlignVCenter);
        form->addWidget(w, row, column + 1);
    };
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    DBEdit_BM = edit("DBEdit_BM");
    DBEdit_MC = edit("DBEdit_MC");
    DBEdit_DH = edit("DBEdit_DH");
    DBEdit_SJ = edit("DBEdit_SJ");
    DBEdit_DZ = edit("DBEdit_DZ");
    DBEdit_SR = edit("DBEdit_SR");
    DBEdit_SYZK = edit("DBEdit_SYZK");
    DBEdit_DWZY = edit("DBEdit_DWZY");
    DBEdit_XQAH = edit("DBEdit_XQAH");
    DBEdit_BZ = edit("DBEdit_BZ");
    DBComboBox_XB = new QComboBox(this);
    DBComboBox_XB->setObjectName(QStringLiteral("DBComboBox_XB"));
    DBComboBox_XB->addItems({QStringLiteral("男"), QStringLiteral("女")});
    DBLookupComboboxEh_HYJB = new QComboBox(this);
    DBLookupComboboxEh_HYJB->setObjectName(QStringLiteral("DBLookupComboboxEh_HYJB"));
    DBLookupComboboxEh_LB = new QComboBox(this);
    DBLookupComboboxEh_LB->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
    DBComboBox_SYJG = new QComboBox(this);
    DBComboBox_SYJG->setObjectName(QStringLiteral("DBComboBox_SYJG"));
    // The kind's name is both the text and the data of its item, so the value stored in SYJG is
    // the same string that showMember looks up.
    for (const QString& kind : PriceKindNames(false).split(QLatin1Char(',')))
        DBComboBox_SYJG->addItem(kind, kind);
    DBCheckBox_SJ_FLAG = new QCheckBox(QStringLiteral("根据累计积分的多少自动升级"), this);
    DBCheckBox_SJ_FLAG->setObjectName(QStringLiteral("DBCheckBox_SJ_FLAG"));
    // The discount box shares its cell with a percent sign, so this pair is laid out by hand; add
    // takes a single widget.
    auto* discount = new QHBoxLayout;
    discount->addWidget(DBEdit_SYZK, 1);
    discount->addWidget(new QLabel(QStringLiteral("%"), this));
    add("会员类别", DBLookupComboboxEh_LB, 0, 0);
    add("会员编码", DBEdit_BM, 0, 2);
    add("名称", DBEdit_MC, 1, 0);
    add("性别", DBComboBox_XB, 1, 2);
    add("电话", DBEdit_DH, 2, 0);
    add("手机", DBEdit_SJ, 2, 2);
    add("地址", DBEdit_DZ, 3, 0);
    add("生日", DBEdit_SR, 3, 2);
    add("会员级别", DBLookupComboboxEh_HYJB, 4, 0);
    form->addWidget(new QLabel(QStringLiteral("折扣"), this), 4, 2,
                    Qt::AlignRight | Qt::AlignVCenter);
    form->addLayout(discount, 4, 3);
    add("适用价格", DBComboBox_SYJG, 5, 0);
    add("职业", DBEdit_DWZY, 5, 2);
    add("爱好", DBEdit_XQAH, 6, 0);
    add("备注", DBEdit_BZ, 6, 2);
    form->addWidget(DBCheckBox_SJ_FLAG, 7, 1, 1, 3);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    root->addLayout(form);

    // The four arrows only move within the card rows. Plus and minus go through addCard and
    // deleteCard, which commit an open cell editor before touching the rows.
    DBNavigator1 = recordNavigator(this, this,
                                   {{"|<", "首行", [this] { stepRows(SQL_CARD, RowStep::First); }},
                                    {"<", "上行", [this] { stepRows(SQL_CARD, RowStep::Prior); }},
                                    {">", "下行", [this] { stepRows(SQL_CARD, RowStep::Next); }},
                                    {">|", "尾行", [this] { stepRows(SQL_CARD, RowStep::Last); }},
                                    {"+", "增加", [this] { addCard(); }},
                                    {"-", "删除", [this] { deleteCard(); }}});
    root->addWidget(DBNavigator1);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->beginUpdate();
    DBGridEh1->addColumn(QStringLiteral("CARD"), QStringLiteral("卡号"), 140);
    // Dates without their time, so the columns show them whole.
    for (const auto& [field, title] : {std::pair{"FKRQ", "发卡日期"}, {"YXQZ", "有效期至"}})
        DBGridEh1->column(DBGridEh1->addColumn(QLatin1String(field), QString::fromUtf8(title), 90))
            .displayFormat = QStringLiteral("YYYY-MM-DD");
    const int state = DBGridEh1->addColumn(QStringLiteral("STATE"), QStringLiteral("状态"), 60);
    for (const char* s : {"在用", "挂失", "停用"})
        DBGridEh1->column(state).lookup.append({QString::fromUtf8(s), QString::fromUtf8(s)});
    DBGridEh1->addColumn(QStringLiteral("BZ"), QStringLiteral("备注"), 160);
    DBGridEh1->endUpdate();
    DBGridEh1->setDataset(&SQL_CARD);
    // Needed for the Insert and Down keys handled in eventFilter.
    DBGridEh1->installEventFilter(this);
    root->addWidget(DBGridEh1, 1);

    // These boxes write straight to their field. The code and the discount are wired separately,
    // since a new code loads another member and a discount has to be parsed as a number.
    bindEdit(DBEdit_MC, "MC");
    bindEdit(DBEdit_DH, "DH");
    bindEdit(DBEdit_SJ, "SJ");
    bindEdit(DBEdit_DZ, "DZ");
    bindEdit(DBEdit_SR, "SR");
    bindEdit(DBEdit_DWZY, "DWZY");
    bindEdit(DBEdit_XQAH, "XQAH");
    bindEdit(DBEdit_BZ, "BZ");
    // editingFinished also fires on focus loss without a change, hence the isModified test. The
    // flag is cleared before the guarded call, so a message box that takes the focus away does not
    // run the handler a second time.
    connect(DBEdit_SYZK, &QLineEdit::editingFinished, this, [this] {
        if (!DBEdit_SYZK->isModified() || !SQL_WLDW.isOpen() || SQL_WLDW.isEmpty())
            return;
        DBEdit_SYZK->setModified(false);
        MasterEditorPanel::guarded(this, [this] {
            TFormDM::SetDecimalFieldText(SQL_WLDW, QStringLiteral("SYZK"),
                                         DBEdit_SYZK->text().trimmed(), QStringLiteral("折扣"));
            showMember();
        });
    });
    // activated is emitted only for a choice by the user, so showMember can set the index without
    // writing back to the row. The other combo boxes rely on the same thing.
    connect(DBComboBox_SYJG, &QComboBox::activated, this, [this] {
        if (SQL_WLDW.isOpen() && !SQL_WLDW.isEmpty())
            SQL_WLDW.setValue(QStringLiteral("SYJG"), DBComboBox_SYJG->currentData());
    });
    // clicked, unlike toggled, is not emitted by setChecked, so showing a member does not write
    // the flag back.
    connect(DBCheckBox_SJ_FLAG, &QCheckBox::clicked, this, [this](bool on) {
        if (SQL_WLDW.isOpen() && !SQL_WLDW.isEmpty())
            SQL_WLDW.setValue(QStringLiteral("SJ_FLAG"),
                              on ? QStringLiteral("T") : QStringLiteral("F"));
    });
    connect(DBComboBox_XB, &QComboBox::activated, this, [this] {
        if (SQL_WLDW.isOpen() && !SQL_WLDW.isEmpty())
            SQL_WLDW.setValue(QStringLiteral("XB"), DBComboBox_XB->currentText());
    });
    // Choosing a level also copies its discount, price kind and two flags onto the member, over
    // anything set by hand: a typed discount of 95 becomes 90 if the level's ZK is 90.
    connect(DBLookupComboboxEh_HYJB, &QComboBox::activated, this, [this] {
        if (!SQL_WLDW.isOpen() || SQL_WLDW.isEmpty())
            return;
        SQL_WLDW.setValue(QStringLiteral("HYJB"), DBLookupComboboxEh_HYJB->currentData());
        Dataset level(&db());
        level.open(QStringLiteral("select ZK,JG,SB_FLAG,SJ_FLAG from BM_HYJB where BM=?"),
                   {DBLookupComboboxEh_HYJB->currentData()});
        // The level may have been removed since the list was filled. The member then has the
        // chosen HYJB but keeps the former discount, price and flags.
        if (level.isEmpty())
            return;
        SQL_WLDW.setValue(QStringLiteral("SYZK"), level.value(QStringLiteral("ZK")));
        SQL_WLDW.setValue(QStringLiteral("SYJG"), level.value(QStringLiteral("JG")));
        SQL_WLDW.setValue(QStringLiteral("SB_FLAG"), level.value(QStringLiteral("SB_FLAG")));
        SQL_WLDW.setValue(QStringLiteral("SJ_FLAG"), level.value(QStringLiteral("SJ_FLAG")));
        showMember();
    });
    connect(DBLookupComboboxEh_LB, &QComboBox::activated, this,
            [this] { MasterEditorPanel::guarded(this, [this] { categoryChosen(); }); });
    // A changed code loads the member it names, or starts a new one under it when there is none.
    // The modified flag is cleared first for the same reason as with the discount.
    connect(DBEdit_BM, &QLineEdit::editingFinished, this, [this] {
        if (!DBEdit_BM->isModified())
            return;
        DBEdit_BM->setModified(false);
        MasterEditorPanel::guarded(this, [this] { loadMember(DBEdit_BM->text().trimmed()); });
    });
    // Text typed into a card number goes to cardTyped, which stores it itself, so a refused number
    // does not reach the row.
    DatasetFields::of(SQL_CARD).define(QStringLiteral("CARD")).onSetText =
        [this](Dataset&, const QString&, const QString& text) { cardTyped(text.trimmed()); };
    // Gives a card added by the user its holder, dates and validity with a blank number. showing_
    // keeps this off while loadMember appends a first card, which gets its own number.
    SQL_CARD.afterInsert = [this](Dataset& cards) {
        if (!showing_)
            CardIssue::newCardDefaults(cards, QString(), SQL_WLDW.asString(QStringLiteral("BM")),
                                       ServerDate, validityDays);
    };

    Dataset levels(&db());
    levels.open(QStringLiteral("select BM,MC from BM_HYJB order by BM"));
    for (levels.first(); !levels.eof(); levels.next())
        DBLookupComboboxEh_HYJB->addItem(levels.asString(QStringLiteral("MC")),
                                         levels.asString(QStringLiteral("BM")));
    // Only enabled categories of kind 3 are offered. Each name is indented by four spaces per
    // level, so a CC of 2 gives eight spaces and the flat list reads as a tree.
    Dataset categories(&db());
    categories.open(
        QStringLiteral("select BM,MC,CC from BM_DWLB where LX=3 and QY_FLAG='T' order by BM"));
    for (categories.first(); !categories.eof(); categories.next())
        DBLookupComboboxEh_LB->addItem(
            QString(4 * categories.asInteger(QStringLiteral("CC")), QLatin1Char(' ')) +
                categories.asString(QStringLiteral("MC")),
            categories.asString(QStringLiteral("BM")));
    // The combo box selects its first item as soon as one is added. Resetting it leaves a new
    // member without a category until one is chosen, and Save insists on one.
    DBLookupComboboxEh_LB->setCurrentIndex(-1);
    // Without the right to edit members only the code, sex and the upgrade box stay open.
    if (TFormDM::DenyOther(this, QStringLiteral("HY_BJ"), false))
        for (QWidget* w : std::initializer_list<QWidget*>{
                 DBEdit_MC, DBEdit_DH, DBEdit_SJ, DBEdit_DZ, DBEdit_SR, DBLookupComboboxEh_LB,
                 DBLookupComboboxEh_HYJB, DBEdit_SYZK, DBComboBox_SYJG, DBEdit_DWZY, DBEdit_XQAH,
                 DBEdit_BZ})
            w->setEnabled(false);
    // Must come before loadMember, which may create a card with this validity. Without a stored
    // value it is 365 days; reject writes the number back.
    if (IniDefault)
        validityDays = IniDefault->readInteger(QStringLiteral("HY"), QStringLiteral("YXQX"), 365);
    format_.load(QStringLiteral("HYK"));
    loadMember(memberCode);
    if (!memberCode.isEmpty())
        DBGridEh1->setFocus();
    resize(720, 560);
}

// The hook captures this and reads other members, so it is dropped before they are torn down.
TFormHY_Card_Sale::~TFormHY_Card_Sale() {
    SQL_CARD.afterInsert = nullptr;
}

// Ties a box to a text field of the member row. textEdited fires for typing but not for setText,
// so showMember does not loop back into the dataset. The field name is captured as a pointer, not
// copied, so pass a string literal or something else that outlives the connection.
void TFormHY_Card_Sale::bindEdit(QLineEdit* edit, const char* field) {
    connect(edit, &QLineEdit::textEdited, this, [this, edit, f = QLatin1String(field)] {
        if (!SQL_WLDW.isOpen() || SQL_WLDW.isEmpty())
            return;
        SQL_WLDW.setValue(f, edit->text());
        // JP holds the initials of the name and is recomputed with each keystroke, so the two stay
        // in step.
        if (f == QLatin1String("MC"))
            SQL_WLDW.setValue(QStringLiteral("JP"), PinyinInitials(edit->text()));
    });
}

// Replaces both datasets with the member of this code and that member's cards. When the code is
// unknown, a new row with default values is appended instead and newMember_ is set, which lets
// categoryChosen renumber it.
void TFormHY_Card_Sale::loadMember(const QString& code) {
    // Card numbers noted for the former member must not go along with the next one's save.
    strayCards_.clear();
    SQL_WLDW.setKeyFields({QStringLiteral("BM")});
    SQL_WLDW.open(QStringLiteral("select * from BM_WLDW where BM=?"), {code});
    newMember_ = SQL_WLDW.isEmpty();
    if (newMember_) {
        QString level, price, doublePoints, upgrade, discount;
        GetDefaultMemberLevel(level, price, doublePoints, upgrade, discount);
        SQL_WLDW.append();
        SQL_WLDW.setValue(QStringLiteral("BM"), code);
        // Takes the category still selected in the box, since showMember leaves the box alone when
        // a row has none. With nothing selected the field stays empty.
        SQL_WLDW.setValue(QStringLiteral("LB"), DBLookupComboboxEh_LB->currentData());
        SQL_WLDW.setValue(QStringLiteral("DH"), QString());
        SQL_WLDW.setValue(QStringLiteral("SJ"), QString());
        SQL_WLDW.setValue(QStringLiteral("DWLX"), 3);
        SQL_WLDW.setValue(QStringLiteral("HYJB"), level);
        SQL_WLDW.setValue(QStringLiteral("DJRQ"), ServerDate);
        SQL_WLDW.setValue(QStringLiteral("XYTS"), 360);
        SQL_WLDW.setValue(QStringLiteral("SJ_FLAG"), QStringLiteral("T"));
        SQL_WLDW.setValue(QStringLiteral("QY_FLAG"), QStringLiteral("T"));
    }
    SQL_CARD.setKeyFields({QStringLiteral("CARD")});
    SQL_CARD.open(QStringLiteral("select * from HY_CARD where KHBM=? order by CARD"), {code});
    // A member without cards, new or existing, is given one numbered like the member: code
    // 01020001 gets card 01020001. showing_ stops the afterInsert hook from filling in a blank
    // number first.
    if (SQL_CARD.isEmpty()) {
        showing_ = true;
        SQL_CARD.append();
        CardIssue::newCardDefaults(SQL_CARD, code, code, ServerDate, validityDays);
        showing_ = false;
    }
    showMember();
}

// Copies the member row to the controls, or empties the text boxes when there is no row. It reads
// the dataset only, so it can be called after any change to it.
void TFormHY_Card_Sale::showMember() {
    showing_ = true;
    const bool open = SQL_WLDW.isOpen() && !SQL_WLDW.isEmpty();
    auto text = [&](const char* f) {
        return open ? SQL_WLDW.asString(QLatin1String(f)) : QString();
    };
    // setText also clears a box's modified flag, so the editingFinished handlers of the code and
    // the discount ignore values that were put there by this method.
    DBEdit_BM->setText(text("BM"));
    DBEdit_MC->setText(text("MC"));
    DBEdit_DH->setText(text("DH"));
    DBEdit_SJ->setText(text("SJ"));
    DBEdit_DZ->setText(text("DZ"));
    DBEdit_SR->setText(text("SR"));
    DBEdit_DWZY->setText(text("DWZY"));
    DBEdit_XQAH->setText(text("XQAH"));
    DBEdit_BZ->setText(text("BZ"));
    // A discount that is null is shown as blank, to keep it apart from a real 0.
    DBEdit_SYZK->setText(
        open && !SQL_WLDW.isNull(QStringLiteral("SYZK"))
            ? TFormDM::FormatNumber(0, 2, true, SQL_WLDW.asFloat(QStringLiteral("SYZK")))
            : QString());
    // A stored value missing from the list gives index -1, which shows the box empty. The sex and
    // level boxes behave the same way.
    DBComboBox_SYJG->setCurrentIndex(DBComboBox_SYJG->findData(text("SYJG")));
    DBCheckBox_SJ_FLAG->setChecked(text("SJ_FLAG") == QLatin1String("T"));
    DBComboBox_XB->setCurrentIndex(DBComboBox_XB->findText(text("XB")));
    DBLookupComboboxEh_HYJB->setCurrentIndex(DBLookupComboboxEh_HYJB->findData(text("HYJB")));
    // A row without a category does not reset the box, so a category chosen before a new code is
    // typed is still there for loadMember to use.
    if (!text("LB").isEmpty())
        DBLookupComboboxEh_LB->setCurrentIndex(DBLookupComboboxEh_LB->findData(text("LB")));
    showing_ = false;
}

// For an existing member this only changes LB; the code stays as it is. A new member is given the
// next code of the category and loaded again under it.
void TFormHY_Card_Sale::categoryChosen() {
    if (!SQL_WLDW.isOpen() || SQL_WLDW.isEmpty())
        return;
    const QString category = DBLookupComboboxEh_LB->currentData().toString();
    SQL_WLDW.setValue(QStringLiteral("LB"), category);
    if (!newMember_)
        return;
    // A new member is numbered in its category, and so is its first card.
    QString code = SQL_WLDW.asString(QStringLiteral("BM"));
    GetNewCode(code, category, QStringLiteral("0001"), QStringLiteral("BM_WLDW"),
               QStringLiteral("lb"));
    // loadMember replaces the member row, so the name typed so far is held here and put back
    // afterwards.
    const QString name = SQL_WLDW.asString(QStringLiteral("MC"));
    loadMember(code);
    SQL_WLDW.setValue(QStringLiteral("LB"), category);
    SQL_WLDW.setValue(QStringLiteral("MC"), name);
    showMember();
}

// Appends a card for the current member and puts the cursor in its number cell; the defaults come
// from the afterInsert hook.
void TFormHY_Card_Sale::addCard() {
    if (!SQL_WLDW.isOpen() || SQL_WLDW.isEmpty() || !SQL_CARD.isOpen())
        return;
    // Text in an open cell editor has to reach its own row before append makes the new row
    // current.
    commitGridEditors(DBGridEh1);
    SQL_CARD.append();
    // recNo counts from 1 and model rows from 0, so the third card is row 2 in the grid.
    DBGridEh1->setFocus();
    // The new card's number is typed first.
    DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(SQL_CARD.recNo() - 1, 0));
}

// Takes the current card out of the dataset; the change is written with the next Save.
void TFormHY_Card_Sale::deleteCard() {
    if (!SQL_CARD.isOpen() || SQL_CARD.isEmpty())
        return;
    // Closes an open editor while its row still exists.
    commitGridEditors(DBGridEh1);
    SQL_CARD.remove();
}

bool TFormHY_Card_Sale::eventFilter(QObject* watched, QEvent* event) {
    // Keys of an open cell editor are the editor's.
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress &&
        QApplication::focusWidget() == DBGridEh1) {
        // The cast is valid because the event type was tested above.
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is ignored, so Insert on the number pad counts too, while Ctrl or
        // Shift with the key leaves it to the grid.
        const bool plain = !(key->modifiers() & ~Qt::KeypadModifier);
        // Insert adds a card; Down past the last card adds one unless that card has no number.
        const bool onLast = SQL_CARD.isOpen() && SQL_CARD.recNo() == SQL_CARD.recordCount();
        // With three numbered cards, Down on the third adds a fourth; Down again on the still
        // blank fourth goes to the grid, so blank rows do not pile up.
        if (plain && (key->key() == Qt::Key_Insert ||
                      (key->key() == Qt::Key_Down && onLast &&
                       !SQL_CARD.asString(QStringLiteral("CARD")).trimmed().isEmpty()))) {
            MasterEditorPanel::guarded(this, [this] { addCard(); });
            // The key is used up here, so the grid does not act on it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Accepts a typed card number unless another member holds it; in that case the holder is named and
// the row keeps its former number. The current member's code is passed along so that the lookup
// can tell its own cards from others'.
void TFormHY_Card_Sale::cardTyped(const QString& text) {
    bool stray = false;
    const QString holder =
        CardIssue::holderOf(db(), text, SQL_WLDW.asString(QStringLiteral("BM")), stray);
    if (!holder.isEmpty()) {
        Prompt::instance().message(
            this, QStringLiteral("该卡号已被[") + holder + QStringLiteral("]使用!"), kTip,
            MB::OK | MB::ICONWARNING);
        return;
    }
    // A card left from a deleted member goes with the save.
    if (stray)
        strayCards_ << text;
    SQL_CARD.setValue(QStringLiteral("CARD"), text);
}

// Returns true only when the data has been stored, which the write, top-up and print buttons
// depend on. silent drops just the success message; missing fields and failures are still
// reported.
bool TFormHY_Card_Sale::Save(bool silent) {
    if (!SQL_WLDW.isOpen() || SQL_WLDW.isEmpty())
        return false;
    // Checked in this order, and the first blank field stops the save and gets the focus. Spaces
    // alone count as blank.
    const struct {
        const char* field;
        const char* caption;
        QWidget* box;
    } required[] = {{"LB", "会员类别", DBLookupComboboxEh_LB},
                    {"BM", "会员编码", DBEdit_BM},
                    {"MC", "会员名称", DBEdit_MC}};
    for (const auto& r : required)
        if (SQL_WLDW.asString(QLatin1String(r.field)).trimmed().isEmpty()) {
            Prompt::instance().message(this,
                                       QStringLiteral("当前行的[") + QString::fromUtf8(r.caption) +
                                           QStringLiteral("]还没有填写呢！"),
                                       kTip, MB::OK | MB::ICONWARNING);
            r.box->setFocus();
            return false;
        }
    // On a database error the stray card numbers and newMember_ are left as they were, so another
    // attempt starts from the same state.
    try {
        CardIssue::save(db(), SQL_WLDW, SQL_CARD, strayCards_);
    } catch (const DbError& e) {
        Prompt::instance().message(this, QStringLiteral("保存失败！原因：") + e.text(), kTip,
                                   MB::OK | MB::ICONWARNING);
        return false;
    }
    // From here on the member counts as existing, so a change of category no longer gives it a new
    // code.
    strayCards_.clear();
    newMember_ = false;
    if (!silent)
        Prompt::instance().message(this, QStringLiteral("保存成功！"), kTip,
                                   MB::OK | MB::ICONINFORMATION);
    return true;
}

// Saving first means the number written to the card is already stored. It is the card on the
// current grid row, with the member code it belongs to.
void TFormHY_Card_Sale::btWriteClick() {
    if (Save(true) && !SQL_CARD.isEmpty())
        WriteMemberCardNo(SQL_CARD.asString(QStringLiteral("CARD")),
                          SQL_CARD.asString(QStringLiteral("KHBM")));
}

// The tests run from left to right: the member is saved, then the right HY_CZ is checked, then the
// hook is tested because it may not be set.
void TFormHY_Card_Sale::btTopUpClick() {
    if (Save(true) && !TFormDM::DenyOther(this, QStringLiteral("HY_CZ")) && MemberWindows::topUp)
        MemberWindows::topUp(this, SQL_WLDW.asString(QStringLiteral("BM")));
}

// Prints from both datasets; names in the layout are resolved through frReport1GetValue.
void TFormHY_Card_Sale::btPrintClick() {
    if (!Save(true))
        return;
    format_.print(this, QStringLiteral("会员卡"), SQL_WLDW, SQL_CARD,
                  [this](const QString& name, QString& value) { frReport1GetValue(name, value); });
}

// The layout is loaded again after editing, so the next print uses the changed one.
void TFormHY_Card_Sale::btFormatClick() {
    DMWindows::EditPrintFormat(QStringLiteral("DJ"), QStringLiteral("HYK"));
    format_.load(QStringLiteral("HYK"));
}

// The row holds only the code of the level, so its name is taken from the combo box. Other names
// go to the common report lookup with both datasets.
void TFormHY_Card_Sale::frReport1GetValue(const QString& name, QString& value) {
    if (name.compare(QLatin1String("HYJB"), Qt::CaseInsensitive) == 0)
        value = DBLookupComboboxEh_HYJB->currentText();
    else
        TFormDM::GetReportValue(&SQL_WLDW, &SQL_CARD, name, QStringLiteral("会员卡"), 0, value);
}

// Returns true when the dialog may close: nothing is pending or the user agrees to lose it. The
// second button, No, is the default, so pressing Enter keeps the dialog open.
bool TFormHY_Card_Sale::FormCloseQuery() {
    const bool pending = SQL_WLDW.hasPendingChanges() || SQL_CARD.hasPendingChanges();
    return !pending || Prompt::instance().message(
                           this, QStringLiteral("数据还没有保存，您确信要退出吗？"), kTip,
                           MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}

// Escape and the window's close button also end up here in a QDialog, so the question about
// unsaved data covers them as well as the exit button.
void TFormHY_Card_Sale::reject() {
    if (!FormCloseQuery())
        return;
    if (IniDefault)
        IniDefault->writeInteger(QStringLiteral("HY"), QStringLiteral("YXQX"), validityDays);
    SQL_CARD.close();
    QDialog::reject();
}

// ---- card list --------------------------------------------------------------------------------

TFormHY_Card_List* TFormHY_Card_List::CreateWithFilter(QWidget* owner, const QString& condition) {
    // condition is SQL text placed in the where clause of ShowCardInfo. It has to be a complete
    // predicate and may use the aliases C for cards and B for members; blank means no restriction.
    return new TFormHY_Card_List(owner, condition);
}

// The signals are connected before the page size is filled in, and the first query is the explicit
// ShowCardInfo call near the end, once the page size and grid layout are set.
TFormHY_Card_List::TFormHY_Card_List(QWidget* owner, const QString& condition)
    : QDialog(owner), SQL_CARD(&db()), condition_(condition) {
    setObjectName(QStringLiteral("FormHY_Card_List"));
    setWindowTitle(QStringLiteral("会员卡清单"));
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    guardedButton(this, tools, "btSave", "保存[&S]", [this] { btSaveClick(); });
    guardedButton(this, tools, "btDelete", "删除", [this] { btDeleteClick(); });
    guardedButton(this, tools, "btWrite", "写卡[&W]", [this] { btWriteClick(); });
    guardedButton(this, tools, "btDC", "导出[&O]", [this] {
        if (SQL_CARD.isOpen())
            DMWindows::ExportToExcel(SQL_CARD, windowTitle(), QStringLiteral("黑体"), 18);
    });
    guardedButton(this, tools, "btPrint", "打印[&P]", [this] {
        if (SQL_CARD.isOpen())
            DMWindows::PrintDataSetTable(windowTitle(), QString(),
                                         QStringLiteral("制表日期：") +
                                             ServerDate.toString(QStringLiteral("yyyy-MM-dd")),
                                         SQL_CARD, 8, false, 1, 0);
    });
    guardedButton(this, tools, "btExit", "退出[&E]", [this] { reject(); });
    tools->addWidget(new QLabel(QStringLiteral("过滤："), this));
    ComboBox_Filter = new QComboBox(this);
    FillPartnerSearchFields(ComboBox_Filter, 1);
    Edit_Filter = new QLineEdit(this);
    Edit_Filter->setObjectName(QStringLiteral("Edit_Filter"));
    tools->addWidget(ComboBox_Filter);
    tools->addWidget(Edit_Filter, 1);
    root->addLayout(tools);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // Cells cannot be edited in this list; the only change it makes to cards is deleting them.
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->beginUpdate();
    for (const auto& [f, t] : {std::pair{"CARD", "卡号"},
                               {"BM", "会员编码"},
                               {"MC", "会员名称"},
                               {"DH", "电话"},
                               {"SJ", "手机"},
                               {"FKRQ", "发卡日期"},
                               {"YXQZ", "有效期至"},
                               {"STATE", "状态"},
                               {"CZY", "操作员"},
                               {"BZ", "备注"}})
        DBGridEh1->addColumn(QLatin1String(f), QString::fromUtf8(t), 90);
    DBGridEh1->endUpdate();
    DBGridEh1->setDataset(&SQL_CARD);
    root->addWidget(DBGridEh1, 1);
    auto* footer = new QHBoxLayout;
    footer->addWidget(new QLabel(QStringLiteral("每页显示行数："), this));
    Edit_PageSize = new QLineEdit(this);
    Edit_PageSize->setMaximumWidth(60);
    footer->addWidget(Edit_PageSize);
    Label_PageInfo = new QLabel(this);
    footer->addWidget(Label_PageInfo);
    spFirst = guardedButton(this, footer, "spFirst", "首页", [this] { spFirstClick(); });
    spPrior = guardedButton(this, footer, "spPrior", "上页", [this] {
        pageNo = std::max(1, pageNo - 1);
        ShowCardInfo();
    });
    spNext = guardedButton(this, footer, "spNext", "下页", [this] { spNextClick(); });
    // An empty result has a page count of 0. The lower bound of 1 keeps the offset in ShowCardInfo
    // from becoming negative.
    spLast = guardedButton(this, footer, "spLast", "尾页", [this] {
        pageNo = std::max(1, pageCount);
        ShowCardInfo();
    });
    root->addLayout(footer);
    // Each change of the text goes back to page 1, because the current page may lie beyond the end
    // of the narrower result.
    connect(Edit_Filter, &QLineEdit::textChanged, this, [this] { spFirstClick(); });
    // Text typed for one field is dropped when another is chosen. Clearing refreshes the list
    // through textChanged; if the box was already empty there is nothing to refresh.
    connect(ComboBox_Filter, &QComboBox::currentIndexChanged, this,
            [this] { Edit_Filter->clear(); });
    // A size of 0 means all rows on one page, and negative numbers are treated as 0. The list
    // restarts at page 1 since the page boundaries move.
    connect(Edit_PageSize, &QLineEdit::textEdited, this, [this](const QString& text) {
        pageSize = std::max(0, TFormDM::StrToIntOrZero(text));
        spFirstClick();
    });
    // The card list's limit under forced paging.
    pageSize = PageSizeOf(objectName(), PageSize6);
    // setText does not emit textEdited, so filling the box does not start a query.
    Edit_PageSize->setText(QString::number(pageSize));
    DMWindows::ApplyGridLayout(DBGridEh1, objectName(), QString());
    ShowCardInfo();
    resize(960, 520);
}

TFormHY_Card_List::~TFormHY_Card_List() = default;

// Runs the query for the current page and works out the page and record counts shown below the
// grid. Callers set pageNo first; it is 1-based.
void TFormHY_Card_List::ShowCardInfo() {
    const WaitCursor wait;
    QString where;
    const QString filter =
        PartnerFilter(ComboBox_Filter->currentText(), Edit_Filter->text(), QStringLiteral("B"), 1);
    // Each part is put in its own parentheses, so an "or" inside one cannot loosen the other: "X
    // or Y" becomes " and (X or Y)".
    for (const QString& part : {filter, condition_})
        if (!part.trimmed().isEmpty())
            where += QStringLiteral(" and (") + part + QLatin1Char(')');
    // The list and the count share this text, so both see the same rows. The 1=1 lets every part
    // begin with "and". Being an inner join, it leaves out cards whose holder has no member row.
    const QString from =
        QStringLiteral(" from HY_CARD C join BM_WLDW B on C.KHBM=B.BM where 1=1") + where;
    const QString sql =
        QStringLiteral("select C.CARD,B.BM,B.MC,B.DZ,B.DH,B.SJ,B.CZ,B.XB,B.SR,B.XQAH,B.DWZY,"
                       "B.ZJXFRQ,B.JP,C.FKRQ,C.YXQZ,C.STATE,C.CZY,C.BZ") +
        from + QStringLiteral(" order by C.CARD");
    // The rows come from a join, so the dataset is told which table to change and that CARD
    // identifies the row there.
    SQL_CARD.setUpdateTable(QStringLiteral("HY_CARD"));
    SQL_CARD.setKeyFields({QStringLiteral("CARD")});
    // Pages are cut by offset: page 3 with 50 rows a page skips 100. The fixed order by card
    // number is what keeps the pages from overlapping.
    if (pageSize == 0)
        SQL_CARD.open(sql);
    else
        SQL_CARD.open(db().dialect().limit(sql, pageSize, (pageNo - 1) * pageSize));
    if (SQL_CARD.isEmpty()) {
        pageCount = recordCount = 0;
    } else if (pageSize > 0) {
        // The dataset holds one page only, so the total needs a query of its own.
        recordCount = db().scalar(QStringLiteral("select count(*)") + from).toInt();
        // Integer division rounded up: 101 records at 50 a page give (101 + 49) / 50 = 3 pages.
        pageCount = (recordCount + pageSize - 1) / pageSize;
    } else {
        // Without paging all rows have been fetched, so the dataset's own count is the total.
        recordCount = SQL_CARD.recordCount();
        pageCount = 1;
    }
    ShowPageInfo(spFirst, spPrior, spNext, spLast, Label_PageInfo, pageSize, pageNo, pageCount,
                 recordCount);
}

void TFormHY_Card_List::spFirstClick() {
    pageNo = 1;
    ShowCardInfo();
}

// Stays on the last page when already there. With no pages at all the outer bound gives 1 rather
// than 0.
void TFormHY_Card_List::spNextClick() {
    pageNo = std::max(1, std::min(pageCount, pageNo + 1));
    ShowCardInfo();
}

// An empty list returns before the right to delete is checked. The row leaves the dataset here and
// is written by btSaveClick.
void TFormHY_Card_List::btDeleteClick() {
    if (!SQL_CARD.isOpen() || SQL_CARD.isEmpty() ||
        TFormDM::DenyOther(this, QStringLiteral("HY_Delete")))
        return;
    SQL_CARD.remove();
}

// Passes the removed rows on to be deleted in the database. On an error the reason is shown and
// the success message is skipped.
void TFormHY_Card_List::btSaveClick() {
    try {
        CardIssue::saveDeletions(db(), SQL_CARD);
    } catch (const DbError& e) {
        Prompt::instance().message(this, QStringLiteral("保存失败！原因：") + e.text(), kTip,
                                   MB::OK | MB::ICONWARNING);
        return;
    }
    Prompt::instance().message(this, QStringLiteral("保存成功！"), kTip,
                               MB::OK | MB::ICONINFORMATION);
}

// The list has no KHBM column; BM serves instead, being equal to it through the join.
void TFormHY_Card_List::btWriteClick() {
    if (SQL_CARD.isOpen() && !SQL_CARD.isEmpty())
        WriteMemberCardNo(SQL_CARD.asString(QStringLiteral("CARD")),
                          SQL_CARD.asString(QStringLiteral("BM")));
}
