/*
 * Edits voucher templates as a list with the account lines of one template beside it. Moving the
 * list's cursor queues a reload of the lines, and shownCode_ remembers which template's lines
 * SQL_MX holds; while it is null there are none, and line inserts are refused. Typed codes,
 * summaries and accounts pass through set-text hooks that resolve or refuse them. Saving commits
 * the open cell editors, checks the codes, tidies the lines and then hands both datasets over in
 * one call, whereas a delete is carried out as soon as it is confirmed.
 */
#include "ledger/ui/ZW_JzpzMBForm.h"

#include "ledger/ui/VoucherCells.h"
#include "ledger/vouchers/AccountPath.h"
#include "ledger/vouchers/VoucherTemplates.h"
#include "masterdata/ui/ChoiceDelegate.h"
#include "masterdata/ui/GridTools.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_1.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;

// The id is the account's whole path as one comma-separated string, so an account found in the
// list and one chosen in the picker fill the line the same way.
void applyPath(Dataset& line, const QString& id, const QString& fullName) {
    ApplyAccountPath(line, AccountPath::fromId(id, fullName));
}

} // namespace

// The hooks are set before the grids are attached and before any query is opened, so the first
// records already meet them. The queries come last and run guarded, which leaves a fully built
// window even if one of them fails.
TFormZW_JzpzMB::TFormZW_JzpzMB(QWidget* owner)
    : ClosingDialog(owner), SQL_ZB(&TFormDM::Instance().MainConnection),
      SQL_MX(&TFormDM::Instance().MainConnection), SQL_KM(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormZW_JzpzMB"));
    setWindowTitle(QStringLiteral("记帐凭证模板管理"));
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    const std::pair<const char*, const char*> buttons[] = {{"tbSave", "保存[&S]"},
                                                           {"tbAdd", "增加[&A]"},
                                                           {"tbDelete", "删除[&D]"},
                                                           {"tbExit", "退出[&E]"}};
    // Paired with the buttons array by position: handlers[2] belongs to tbDelete. A new button
    // needs an entry at the same place in both arrays and a higher loop bound.
    const std::function<void()> handlers[] = {[this] { tbSaveClick(); }, [this] { tbAddClick(); },
                                              [this] { tbDeleteClick(); }, [this] { reject(); }};
    for (int i = 0; i < 4; ++i)
        tools->addWidget(
            guardedPushButton(this, this, buttons[i].first, buttons[i].second, handlers[i]));
    // Refers to the member dataset, so the navigator's lambdas can go on using it after the
    // constructor has returned.
    Dataset& rows = SQL_MX;
    tools->addWidget(recordNavigator(this, this,
                                     {{"|<", "首行", [&rows] { stepRows(rows, RowStep::First); }},
                                      {"<", "上行", [&rows] { stepRows(rows, RowStep::Prior); }},
                                      {">", "下行", [&rows] { stepRows(rows, RowStep::Next); }},
                                      {">|", "尾行", [&rows] { stepRows(rows, RowStep::Last); }},
                                      {"+", "增加",
                                       [this] {
                                           // A line needs a template to belong to; beforeInsert
                                           // applies the same test to inserts that start in the
                                           // grid.
                                           if (SQL_MX.isOpen() && !shownCode_.isNull())
                                               SQL_MX.append();
                                       }},
                                      {"-", "删除", [this] {
                                           // Deleted at once, nothing asked.
                                           if (SQL_MX.isOpen() && !SQL_MX.isEmpty())
                                               SQL_MX.remove();
                                       }}}));
    tools->addStretch();
    root->addLayout(tools);

    auto* split = new QSplitter(this);
    DBGridEh1 = new DBGrid(split);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->addColumn(QStringLiteral("BM"), QStringLiteral("模板编码"), 60, true);
    DBGridEh1->addColumn(QStringLiteral("MC"), QStringLiteral("模板名称"), 120, true);
    DBGridEh1->addColumn(QStringLiteral("ZY"), QStringLiteral("摘要"), 120, true);
    DBGridEh1
        ->column(DBGridEh1->addColumn(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 40, true))
        .checkBox = true;
    DBGridEh2 = new DBGrid(split);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setToolTip(QStringLiteral("双击 = > 选择科目"));
    DBGridEh2->addColumn(QStringLiteral("KMBM"), QStringLiteral("科目编码"), 100, true);
    DBGridEh2->addColumn(QStringLiteral("KMQC"), QStringLiteral("科目全称"), 220, false);
    DBGridEh2->addColumn(QStringLiteral("JFJE"), QStringLiteral("借方金额"), 90, true);
    DBGridEh2->addColumn(QStringLiteral("DFJE"), QStringLiteral("贷方金额"), 90, true);
    split->addWidget(DBGridEh1);
    split->addWidget(DBGridEh2);
    split->setStretchFactor(1, 1);
    split->setSizes({360, 460});
    root->addWidget(split, 1);
    resize(860, 460);

    // Templates: a new one takes the next free code and is enabled; a code typed that exists is
    // refused; a typed summary is resolved as on a voucher.
    SQL_ZB.afterInsert = [](Dataset& ds) {
        QString code;
        GetNewCode(code, QString(), QStringLiteral("01"), QStringLiteral("BM_PZMB"), QString());
        // With 07 proposed and unsaved rows 07 and 08, the code moves to 08 and then to 09.
        // Comparing text orders the codes like numbers only at equal length, hence the size test
        // and the zero padding. The order of the rows does not matter: meeting 08 first gives 09,
        // and 07 is then below it.
        for (int r = 0; r < ds.recordCount(); ++r) {
            // Codes added and not saved yet count as taken.
            const QString taken = ds.valueAt(r, QStringLiteral("BM")).toString();
            if (!taken.isEmpty() && taken.size() == code.size() && taken >= code)
                code = QString::number(taken.toLongLong() + 1).rightJustified(code.size(), '0');
        }
        ds.setValue(QStringLiteral("BM"), code);
        ds.setValue(QStringLiteral("QY_FLAG"), QStringLiteral("T"));
    };
    DatasetFields& zb = DatasetFields::of(SQL_ZB);
    // The hook has to store the value itself; enterCode refuses a code by returning without doing
    // so.
    zb.define(QStringLiteral("BM")).onSetText = [this](Dataset&, const QString&, const QString& t) {
        enterCode(t);
    };
    zb.define(QStringLiteral("ZY")).onSetText = [](Dataset& ds, const QString&, const QString& t) {
        ds.setValue(QStringLiteral("ZY"), ResolveSummary(t));
    };
    // One walk of the list can queue several calls. The first loads the template where the cursor
    // ended, and the others find its code in shownCode_ and return.
    connect(&SQL_ZB, &Dataset::currentChanged, this, [this] {
        // After the cursor has settled: a walk of the list moves it many times.
        QTimer::singleShot(0, this, [this] { guarded([this] { showLines(); }); });
    });

    // Lines: the account by its code, amounts as on a voucher.
    DatasetFields& mx = DatasetFields::of(SQL_MX);
    mx.define(QStringLiteral("KMBM")).onSetText = [this](Dataset&, const QString&,
                                                         const QString& t) { enterAccount(t); };
    DefineAmountFields(SQL_MX);
    // Tests for null, not for empty: a template whose code is still blank counts as shown and may
    // receive lines.
    SQL_MX.beforeInsert = [this](Dataset&) { return !shownCode_.isNull(); };
    SQL_MX.afterInsert = [this](Dataset& ds) {
        ds.setValue(QStringLiteral("BM"), SQL_ZB.asString(QStringLiteral("BM")));
    };

    DBGridEh1->setDataset(&SQL_ZB);
    DBGridEh2->setDataset(&SQL_MX);
    // The delegates are bound by position: 2 is ZY here and 0 is KMBM in the lines grid, in the
    // order of the addColumn calls. Moving a column means changing these numbers and the tests for
    // column 0 below.
    DBGridEh1->setItemDelegateForColumn(
        2, new ChoiceDelegate(DBGridEh1, [this] { guarded([this] { chooseSummary(); }); }));
    DBGridEh2->setItemDelegateForColumn(0, new AccountCellDelegate(DBGridEh2, &SQL_KM, nullptr));
    DBGridEh2->viewport()->installEventFilter(this);
    // Leaving the account cell of a line that has no account opens the picker.
    connect(DBGridEh2->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // Only a sideways move within one line counts: from the account cell to the next
                // cell of the same row it goes on, down to another row it does not. The focus test
                // leaves out moves made while the user is working elsewhere.
                if (!previous.isValid() || previous.column() != 0 ||
                    current.row() != previous.row() || current.column() == 0 ||
                    !DBGridEh2->hasFocus())
                    return;
                // Grid rows count from 0 and records from 1, so row 2 is record 3. The queued call
                // checks again, because by then the cursor may have moved or the account may have
                // been filled in.
                const int line = previous.row() + 1;
                QTimer::singleShot(0, this, [this, line] {
                    if (SQL_MX.isOpen() && SQL_MX.recNo() == line &&
                        SQL_MX.asString(QStringLiteral("KMBM")).isEmpty())
                        guarded([this] { ShowKM(); });
                });
            });

    // The account list is opened ahead of the lines, since typed codes are looked up in it.
    guarded([this] {
        DMWindows::ApplyGridLayout(DBGridEh2, QStringLiteral("JZPZ_MB"), QString());
        OpenAccountList(SQL_KM);
        SQL_ZB.open(QStringLiteral("select * from BM_PZMB order by BM"));
        showLines();
    });
}

// SQL_ZB, SQL_MX and SQL_KM are members and are destroyed before the base class deletes the child
// widgets. The children are therefore disconnected here, while everything their handlers use still
// exists.
TFormZW_JzpzMB::~TFormZW_JzpzMB() {
    DisconnectChildren(this);
}

void TFormZW_JzpzMB::guarded(const std::function<void()>& fn) {
    runGuarded(this, fn);
}

void TFormZW_JzpzMB::showLines() {
    // Queued calls can arrive while the dialog is closing, when nothing should be loaded any more.
    if (isClosing() || !SQL_ZB.isOpen())
        return;
    const QString code = SQL_ZB.isEmpty() ? QString() : SQL_ZB.asString(QStringLiteral("BM"));
    // Qt's == treats a null and an empty string as equal, so the code alone cannot tell whether
    // lines are loaded; SQL_MX must be open as well.
    if (SQL_MX.isOpen() && code == shownCode_ && !SQL_ZB.isEmpty())
        return;
    // The lines of the template left go without being saved.
    SQL_MX.close();
    // Cleared before the load: if openLines throws, the code stays null and no line can be added
    // under a template whose lines were not read.
    shownCode_ = QString();
    if (SQL_ZB.isEmpty())
        return;
    VoucherTemplates::openLines(TFormDM::Instance().MainConnection, code, SQL_MX);
    // A null code is turned into an empty one that is not null, because null is reserved for "no
    // template shown".
    shownCode_ = code.isNull() ? QStringLiteral("") : code;
}

void TFormZW_JzpzMB::enterCode(const QString& text) {
    const QString code = text.trimmed();
    if (code == SQL_ZB.asString(QStringLiteral("BM")))
        return;
    // r counts from 0 and recNo from 1, so for record 3 the row r = 2 is skipped. Without that,
    // changing only the case of a code would clash with the record's own old value.
    for (int r = 0; r < SQL_ZB.recordCount(); ++r)
        if (r + 1 != SQL_ZB.recNo() &&
            SQL_ZB.valueAt(r, QStringLiteral("BM")).toString().compare(code, Qt::CaseInsensitive) ==
                0) {
            MsgBox(this, QStringLiteral("该编码已存在!"), kTip, MB::OK | MB::ICONWARNING);
            return;
        }
    // The loop above covers the rows in the list, including unsaved ones; this asks about the
    // table. An empty code passes here and is left to the check at saving.
    if (!code.isEmpty() && TFormDM::CodeExists(this, QStringLiteral("BM_PZMB"), code))
        return;
    SQL_ZB.setValue(QStringLiteral("BM"), code);
}

void TFormZW_JzpzMB::chooseSummary() {
    if (!SQL_ZB.isOpen() || SQL_ZB.isEmpty())
        return;
    QString code, name;
    if (!TFormDM::ChooseCode(code, name, QStringLiteral("摘要"), QStringLiteral("BM_ZY"),
                             QString()))
        return;
    // The choice comes from the cell's button and not from typed text, so the record is put into
    // edit and posted here.
    SQL_ZB.edit();
    SQL_ZB.setValue(QStringLiteral("ZY"), name);
    SQL_ZB.post();
}

// An exact code from the account list is taken without a dialog. Anything else opens the picker,
// and cancelling that leaves the line's account as it was.
void TFormZW_JzpzMB::enterAccount(const QString& code) {
    if (code.isEmpty()) {
        // A line left without an account code is one that the tidying before a save drops.
        SQL_MX.setValue(QStringLiteral("KMBM"), QVariant());
        return;
    }
    if (SQL_KM.isOpen() && SQL_KM.locate(QStringLiteral("BM"), code)) {
        applyPath(SQL_MX, SQL_KM.asString(QStringLiteral("ID")),
                  SQL_KM.asString(QStringLiteral("QC")));
        return;
    }
    QStringList idPath;
    QString fullName, auxKind;
    if (TFormDM::ChooseAccountPath(QStringLiteral("1"), idPath, fullName, auxKind))
        applyPath(SQL_MX, idPath.join(QLatin1Char(',')), fullName);
}

void TFormZW_JzpzMB::ShowKM() {
    if (!SQL_MX.isOpen() || shownCode_.isNull())
        return;
    QStringList idPath;
    QString fullName, auxKind;
    // The picker runs before the dataset is touched, so cancelling leaves neither an empty new
    // line nor a record in edit.
    if (!TFormDM::ChooseAccountPath(QStringLiteral("1"), idPath, fullName, auxKind))
        return;
    // A template without lines gets its first one here; otherwise the current line's account is
    // replaced.
    if (SQL_MX.isEmpty())
        SQL_MX.append();
    else
        SQL_MX.edit();
    applyPath(SQL_MX, idPath.join(QLatin1Char(',')), fullName);
    SQL_MX.post();
}

bool TFormZW_JzpzMB::eventFilter(QObject* watched, QEvent* event) {
    // A double click on a line picks its account.
    if (event->type() == QEvent::MouseButtonDblClick && watched == DBGridEh2->viewport()) {
        const QModelIndex cell =
            DBGridEh2->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // The clicked line has to be current before ShowKM, which works on the dataset's current
        // record. A double click below the last line keeps the current one.
        if (cell.isValid())
            DBGridEh2->setCurrentIndex(cell);
        guarded([this] { ShowKM(); });
        // Consumed, so that the same double click does not also open the grid's cell editor.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormZW_JzpzMB::tbAddClick() {
    if (!SQL_ZB.isOpen())
        return;
    DBGridEh1->postEdit();
    SQL_ZB.append();
    // Can be posted at once because afterInsert has already filled in the code and the enabled
    // flag.
    SQL_ZB.post();
    DBGridEh1->setFocus();
}

void TFormZW_JzpzMB::tbDeleteClick() {
    if (!SQL_ZB.isOpen() || SQL_ZB.isEmpty())
        return;
    DBGridEh1->postEdit();
    if (MsgBox(this, QStringLiteral("您确信要删除当前行模板吗?"), kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    QString refusal;
    // There are three outcomes: an empty text means the template is gone, a filled one is the
    // reason for a refusal, and a DbError is reported in the handler with refusal left empty, so
    // only one message appears.
    try {
        refusal = VoucherTemplates::remove(TFormDM::Instance().MainConnection, SQL_ZB);
    } catch (const DbError& e) {
        MsgBox(this, QStringLiteral("删除失败！原因：") + e.text(), kTip, MB::OK | MB::ICONWARNING);
        refusal.clear();
    }
    if (!refusal.isEmpty())
        MsgBox(this, refusal, kTip, MB::OK | MB::ICONWARNING);
    // The lines follow the list's current template once the delete is over.
    QTimer::singleShot(0, this, [this] { guarded([this] { showLines(); }); });
}

bool TFormZW_JzpzMB::CheckZB() {
    const QString refusal = VoucherTemplates::checkCodes(SQL_ZB);
    if (refusal.isEmpty())
        return true;
    MsgBox(this, refusal, kTip, MB::OK | MB::ICONWARNING);
    return false;
}

// Runs after CheckZB, because the lines are put under the current template's code and that code
// must have passed the check first.
void TFormZW_JzpzMB::CheckMX() {
    VoucherTemplates::tidyLines(SQL_MX, SQL_ZB.asString(QStringLiteral("BM")));
}

void TFormZW_JzpzMB::tbSaveClick() {
    if (!SQL_ZB.isOpen())
        return;
    // Text still in a cell editor is not in the dataset yet. Without these two calls the last
    // typed value would be missing from the checks and from the save.
    commitGridEditors(DBGridEh1);
    commitGridEditors(DBGridEh2);
    if (!CheckZB())
        return;
    CheckMX();
    try {
        // Both codes are passed because they differ after a rename: with 01 typed over as 05, the
        // current code is 05 while shownCode_ is still 01, the code the lines were loaded under.
        VoucherTemplates::save(TFormDM::Instance().MainConnection, SQL_ZB, SQL_MX,
                               SQL_ZB.isEmpty() ? QString() : SQL_ZB.asString(QStringLiteral("BM")),
                               shownCode_);
    } catch (const DbError& e) {
        MsgBox(this, QStringLiteral("保存失败！原因：") + e.text(), kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    // Set only once the save has succeeded. After a rename, showLines then finds the new code and
    // keeps the lines instead of loading them again.
    shownCode_ = SQL_ZB.isEmpty() ? QString() : SQL_ZB.asString(QStringLiteral("BM"));
    MsgBox(this, QStringLiteral("保存成功！"), kTip, MB::OK | MB::ICONINFORMATION);
}

bool TFormZW_JzpzMB::FormCloseQuery() {
    // Committed first, so that a value still being typed counts as a pending change and brings up
    // the question.
    commitGridEditors(DBGridEh1);
    commitGridEditors(DBGridEh2);
    const bool edited = (SQL_ZB.isOpen() && TFormDM::HasPendingChanges(SQL_ZB)) ||
                        (SQL_MX.isOpen() && TFormDM::HasPendingChanges(SQL_MX));
    if (!edited)
        return true;
    return MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), kTip,
                  MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}
