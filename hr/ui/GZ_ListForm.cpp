/*
 * Edits one small table in a modal window: the base class loads a query into a dataset, lets the
 * grid and navigator change it in memory and writes the whole batch on save. Saving runs in a
 * fixed order: grid editors are committed, the row is posted, check may refuse, write runs inside
 * a transaction, and afterSave follows the commit. The two derived windows supply the SQL, the
 * columns and the defaults of new rows; the pay-item window also validates its rows and tracks the
 * position each one was read with.
 */
#include "hr/ui/GZ_ListForm.h"

#include "hr/payroll/PayItems.h"
#include "masterdata/ui/GridTools.h"
#include "platform/db/DatasetFields.h"
#include "platform/db/DbError.h"
#include "platform/db/TransactionScope.h"
#include "platform/office/TCovExcel.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The dataset and the transaction in tbSaveClick both take this connection; the transaction covers
// the batch only as long as they are the same one.
Connection& mainConnection() {
    return TFormDM::Instance().MainConnection;
}
} // namespace

// A failed open is reported but does not stop construction, so the window can exist with query
// closed. Handlers and derived constructors therefore test isOpen before they touch the rows.
TGZListForm::TGZListForm(QWidget* owner, const QString& name, const QString& caption,
                         const QString& sql)
    : ClosingDialog(owner), query(&mainConnection()) {
    setObjectName(name);
    setWindowTitle(caption);
    resize(560, 420);
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    auto tool = [&](QPushButton*& b, const char* objectName, const char* text,
                    void (TGZListForm::*fn)()) {
        b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(objectName));
        b->setAutoDefault(false);
        tools->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, fn] { (this->*fn)(); });
    };
    tool(tbSave, "tbSave", "保存[&S]", &TGZListForm::tbSaveClick);
    tool(tbDC, "tbDC", "导出[&O]", &TGZListForm::tbDCClick);
    tool(tbPrint, "tbPrint", "打印[&P]", &TGZListForm::tbPrintClick);
    tool(tbExit, "tbExit", "退出[&E]", &TGZListForm::tbExitClick);
    tools->addStretch();
    root->addLayout(tools);
    try {
        query.open(sql);
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataset(&query);
    root->addWidget(DBGridEh1, 1);
    auto* nav = new QHBoxLayout;
    auto navButton = [&](const char* objectName, const char* text, std::function<void()> fn) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(objectName));
        b->setAutoDefault(false);
        b->setFixedWidth(40);
        nav->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, fn] {
            if (query.isOpen())
                fn();
        });
    };
    navButton("navFirst", "|<", [this] { query.first(); });
    navButton("navPrior", "<", [this] { query.prior(); });
    navButton("navNext", ">", [this] { query.next(); });
    navButton("navLast", ">|", [this] { query.last(); });
    navButton("navInsert", "+", [this] { query.append(); });
    navButton("navDelete", "-", [this] {
        if (!query.isEmpty())
            query.remove();
    });
    nav->addStretch();
    root->addLayout(nav);
}

TGZListForm::~TGZListForm() {
    DisconnectChildren(this);
}

// row counts from 1 like the record number, while the grid model counts from 0: row 3 becomes
// record 3 and model row 2. A row below 1 or a field without a column changes nothing.
void TGZListForm::focusCell(int row, const QString& field) {
    const int column = DBGridEh1->indexOfField(field);
    if (row < 1 || column < 0)
        return;
    query.setRecNo(row);
    DBGridEh1->setFocus();
    DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(row - 1, column));
}

void TGZListForm::write() {
    query.applyUpdates();
}

void TGZListForm::tbSaveClick() {
    if (!query.isOpen())
        return;
    // Text still in an open cell editor is not in the dataset yet, and an edited row is not posted
    // yet. Both have to be settled first, or check and write would miss the last entry.
    commitGridEditors(DBGridEh1);
    if (query.state() == Dataset::Edit || query.state() == Dataset::Insert)
        query.post();
    try {
        // Asked before the transaction begins, so a refusal leaves nothing to undo and the user's
        // rows stay as typed.
        const QString refusal = check();
        if (!refusal.isEmpty()) {
            MsgBox(this, refusal, PromptCaption::kTip, MB::OK | MB::ICONWARNING);
            return;
        }
        // A DbError from write skips the commit and goes to the handler below, so the success
        // message appears only when every step has passed.
        TransactionScope scope(mainConnection());
        write();
        scope.commit();
        afterSave();
    } catch (const DbError& e) {
        MsgBox(this, QStringLiteral("保存失败！原因：") + e.text(), PromptCaption::kTip,
               MB::OK | MB::ICONWARNING);
        return;
    }
    MsgBox(this, QStringLiteral("保存成功！"), PromptCaption::kTip, MB::OK | MB::ICONINFORMATION);
}

void TGZListForm::tbDCClick() {
    commitGridEditors(DBGridEh1);
    if (!query.isOpen())
        return;
    try {
        DMWindows::ExportToExcel(DBGridEh1, windowTitle(), QStringLiteral("黑体"), 18);
    } catch (const OfficeError& e) {
        Prompt::instance().warn(e.text());
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
}

void TGZListForm::tbPrintClick() {
    commitGridEditors(DBGridEh1);
    if (!query.isOpen())
        return;
    DMWindows::PrintDataSetTable(windowTitle(), QString(), QString(), query, 9, false, 1, 0);
}

// Returns true when the window may close. Editors are committed first so that a value still being
// typed counts as a change, and the default button is the one that keeps the window open.
bool TGZListForm::FormCloseQuery() {
    commitGridEditors(DBGridEh1);
    if (!query.isOpen() || !TFormDM::HasPendingChanges(query))
        return true;
    return MsgBox(this, QStringLiteral("数据没有保存，您确信要退出吗"), PromptCaption::kTip,
                  MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}

namespace {
// The XH each row was read with, kept beside the row: the position rule needs to know which
// stored item a row is.
const QString kReadXh = QStringLiteral("ReadXH");
} // namespace

TFormGZ_XM::TFormGZ_XM(QWidget* owner)
    : TGZListForm(owner, QStringLiteral("TFormGZ_XM"), QStringLiteral("工资项目"),
                  QStringLiteral("select * from GZ_XM order by XH")) {
    // kReadXh exists only in the dataset, not in the select. The columns are listed by hand below,
    // so it never appears in the grid.
    if (query.isOpen()) {
        query.addField(kReadXh);
        rememberReadOrder();
    }
    // A new item starts as a shown, non-deduction one. Its kReadXh is left unset here, unlike that
    // of the rows filled by rememberReadOrder.
    query.afterInsert = [](Dataset& ds) {
        ds.setValue(QStringLiteral("KCXM"), QStringLiteral("F"));
        ds.setValue(QStringLiteral("SHOW"), QStringLiteral("T"));
    };
    DBGridEh1->clearColumns();
    DBGridEh1->addColumn(QStringLiteral("XH"), QStringLiteral("序号"), 50, true);
    DBGridEh1->addColumn(QStringLiteral("XM"), QStringLiteral("项目名称"), 160, true);
    const int deduction =
        DBGridEh1->addColumn(QStringLiteral("KCXM"), QStringLiteral("扣除项目"), 70, true);
    DBGridEh1->column(deduction).checkBox = true;
    const int shown =
        DBGridEh1->addColumn(QStringLiteral("SHOW"), QStringLiteral("显示"), 50, true);
    DBGridEh1->column(shown).checkBox = true;
    DBGridEh1->applyColumns();
}

// Copies XH into kReadXh on each row. setValueAt counts rows from 0, the record number from 1. The
// changes are accepted at the end so that this bookkeeping does not count as an unsaved edit, and
// the cursor returns to its row if there was one.
void TFormGZ_XM::rememberReadOrder() {
    const int keep = query.recNo();
    for (int r = 0; r < query.recordCount(); ++r)
        query.setValueAt(r, query.fieldIndex(kReadXh), query.valueAt(r, QStringLiteral("XH")));
    query.post();
    query.acceptChanges();
    if (keep > 0)
        query.setRecNo(keep);
}

// The saved XH values are now the stored ones. An item read as 3 and moved to 5 keeps 3 in kReadXh
// until here, then gets 5, so the next check compares with the right stored item.
void TFormGZ_XM::afterSave() {
    rememberReadOrder();
}

// Walks the rows in grid order and stops at the first one lacking a number or a name, with the
// cursor on the empty cell; if both are missing, the number is asked for first. Complete rows go
// on to PayItems, which decides whether the change is allowed.
QString TFormGZ_XM::check() {
    QList<PayItems::EditedItem> edited;
    for (int r = 1; r <= query.recordCount(); ++r) {
        query.setRecNo(r);
        const bool noName = query.asString(QStringLiteral("XM")).trimmed().isEmpty();
        const bool noOrder = query.isNull(QStringLiteral("XH")) ||
                             query.asString(QStringLiteral("XH")).trimmed().isEmpty();
        if (noName || noOrder) {
            focusCell(r, noOrder ? QStringLiteral("XH") : QStringLiteral("XM"));
            return QStringLiteral("当前行[") +
                   (noOrder ? QStringLiteral("序号") : QStringLiteral("项目名称")) +
                   QStringLiteral("]还没有填呢！");
        }
        // The two flags read unset values differently: only T makes an item a deduction, while
        // anything but F leaves it shown.
        edited.append({query.value(kReadXh), query.asInteger(QStringLiteral("XH")),
                       query.asString(QStringLiteral("XM")),
                       query.asString(QStringLiteral("KCXM")) == QLatin1String("T"),
                       query.asString(QStringLiteral("SHOW")) != QLatin1String("F")});
    }
    // The grid may hold rows out of order after edits. Equal numbers keep their grid order: 2, 1,
    // 2 becomes 1, 2, 2 with the two 2s as they stood.
    std::stable_sort(edited.begin(), edited.end(),
                     [](const auto& a, const auto& b) { return a.xh < b.xh; });
    Connection& c = mainConnection();
    // The stored items are loaded afresh, so the comparison is with the table as it is now, not as
    // it was when the window opened.
    return PayItems::ChangeRefusal(PayItems::Load(c), edited, PayItems::MonthsHoldRows(c));
}

TFormGZ_SL::TFormGZ_SL(QWidget* owner)
    : TGZListForm(owner, QStringLiteral("TFormGZ_SL"), QStringLiteral("个人所得税税率"),
                  QStringLiteral("select * from GZ_SL order by JS")) {
    // JS is only prefilled from the row count; the column stays editable. This window does not
    // override check, so the rows go to write as typed.
    query.afterInsert = [](Dataset& ds) { ds.setValue(QStringLiteral("JS"), ds.recordCount()); };
    DBGridEh1->clearColumns();
    DBGridEh1->addColumn(QStringLiteral("JS"), QStringLiteral("级数"), 50, true);
    // The captions follow the bracket query: from SX (inclusive) up to XX (inclusive, 0 none).
    DBGridEh1->addColumn(QStringLiteral("SX"), QStringLiteral("下限"), 90, true);
    DBGridEh1->addColumn(QStringLiteral("XX"), QStringLiteral("上限"), 90, true);
    DBGridEh1->addColumn(QStringLiteral("SL"), QStringLiteral("税率"), 70, true);
    DBGridEh1->addColumn(QStringLiteral("SSKCS"), QStringLiteral("速算扣除数"), 90, true);
    if (query.isOpen())
        for (const char* f : {"SX", "XX", "SL", "SSKCS"}) {
            FieldDef& def = DatasetFields::of(query).define(QLatin1String(f), FieldKind::Float);
            def.displayFormat = QStringLiteral("0.00");
        }
    DBGridEh1->applyColumns();
}
