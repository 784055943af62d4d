/*
 * Carries out one shift handover in a dialog. The constructor has ShiftHandover sum up the
 * operator's shift, fills both grids from it, and lets the two cash boxes feed it while the totals
 * are read back into labels. Confirming needs an incoming operator, a password that checkIncoming
 * accepts and a Yes. From then on bill.confirmed() governs the window: a second confirm is
 * ignored, printing becomes possible, and closing switches the login. The record windows are
 * reached through the recordWindows callbacks, so their classes are not needed here.
 */
#include "frontdesk/ui/XS_JBDForm.h"

#include "frontdesk/ui/MemberPrint.h"
#include "masterdata/MasterEditor.h"
#include "masterdata/ui/GridTools.h"
#include "masterdata/ui/GuardedButton.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kTip = QStringLiteral("提示");

Connection& db() {
    return TFormDM::Instance().MainConnection;
}

// Keeps idle cells of the grids blank: 0 gives an empty string, 12.5 gives "12.50". Only an exact
// zero is blanked; 0.004 would show as "0.00".
QString amount(double v) {
    return v == 0 ? QString() : QString::number(v, 'f', 2);
}

QTableWidget* table(QWidget* owner, const char* name, const QStringList& titles) {
    auto* t = new QTableWidget(owner);
    t->setObjectName(QLatin1String(name));
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setColumnCount(int(titles.size()));
    // A two-level title "a|b" is drawn on two lines, as the data grids draw it.
    QStringList lines = titles;
    lines.replaceInStrings(QStringLiteral("|"), QStringLiteral("\n"));
    t->setHorizontalHeaderLabels(lines);
    t->verticalHeader()->hide();
    return t;
}

// The row must already exist, so callers set the row count first. The table takes ownership of the
// items.
void setRow(QTableWidget* t, int row, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c)
        t->setItem(row, c, new QTableWidgetItem(cells.at(c)));
}

} // namespace

TFormXS_JBD* TFormXS_JBD::CreateForProgram(QWidget* owner, const QString& label) {
    return new TFormXS_JBD(owner, label);
}

TFormXS_JBD::TFormXS_JBD(QWidget* owner, const QString& label)
    : QDialog(owner), bill(db()), SQL_ZB(&db()), SQL_MX(&db()), label_(label) {
    setObjectName(QStringLiteral("FormXS_JBD"));
    setWindowTitle(QStringLiteral("交(接)班单-") + OperatorName);
    auto* root = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    // Puts the caption in the given column and the editor in the next one, which is why the calls
    // below use columns 0, 2 and 4.
    auto add = [&](const char* caption, QWidget* w, int row, int column) {
        head->addWidget(new QLabel(QString::fromUtf8(caption), this), row, column,
                        Qt::AlignRight | Qt::AlignVCenter);
        head->addWidget(w, row, column + 1);
    };
    Edit_ID = new QLineEdit(this);
    Edit_ID->setObjectName(QStringLiteral("Edit_ID"));
    Edit_ID->setReadOnly(true);
    add("单据编号", Edit_ID, 0, 0);
    DBLookupComboboxEh_GBR = new QComboBox(this);
    DBLookupComboboxEh_GBR->setObjectName(QStringLiteral("DBLookupComboboxEh_GBR"));
    add("接班人", DBLookupComboboxEh_GBR, 0, 2);
    Edit_Password = new QLineEdit(this);
    Edit_Password->setObjectName(QStringLiteral("Edit_Password"));
    Edit_Password->setEchoMode(QLineEdit::Password);
    add("密码", Edit_Password, 0, 4);
    DBEdit_CSJE = new QLineEdit(this);
    DBEdit_CSJE->setObjectName(QStringLiteral("DBEdit_CSJE"));
    add("初始现金", DBEdit_CSJE, 1, 0);
    Label_YYJE = new QLabel(this);
    Label_YYJE->setObjectName(QStringLiteral("Label_YYJE"));
    add("营业现金", Label_YYJE, 1, 2);
    Label_QXJE = new QLabel(this);
    Label_QXJE->setObjectName(QStringLiteral("Label_QXJE"));
    add("现金合计", Label_QXJE, 1, 4);
    DBEdit_BBYE = new QLineEdit(this);
    DBEdit_BBYE->setObjectName(QStringLiteral("DBEdit_BBYE"));
    add("留存现金", DBEdit_BBYE, 2, 0);
    DBEdit_BZ = new QLineEdit(this);
    DBEdit_BZ->setObjectName(QStringLiteral("DBEdit_BZ"));
    DBEdit_BZ->setMaxLength(100);
    if (!InputMethod.isEmpty())
        DBEdit_BZ->setProperty("InputMethod", InputMethod);
    add("备注", DBEdit_BZ, 2, 2);
    head->addWidget(new QLabel(QStringLiteral("(F8-弹出钱箱)"), this), 2, 4, 1, 2);
    root->addLayout(head);

    root->addWidget(new QLabel(QStringLiteral("开单情况"), this));
    DBGridEh1 =
        table(this, "DBGridEh1",
              {QStringLiteral("单据类型"), QStringLiteral("开单数量"), QStringLiteral("收现金"),
               QStringLiteral("退现金"), QStringLiteral("应结算"), QStringLiteral("已结算"),
               QStringLiteral("未结算"), QStringLiteral("调减额"), QStringLiteral("总折扣")});
    root->addWidget(DBGridEh1);
    DBGridEh2 = table(this, "DBGridEh2",
                      {QStringLiteral("结算方式|编码"), QStringLiteral("结算方式|名称"),
                       QStringLiteral("收款"), QStringLiteral("退款"), QStringLiteral("余额")});
    root->addWidget(DBGridEh2);
    CheckBox_Print = new QCheckBox(QStringLiteral("点击[确认交班]时直接打印交(接)班单"), this);
    CheckBox_Print->setObjectName(QStringLiteral("CheckBox_Print"));
    CheckBox_Print->setChecked(true);
    root->addWidget(CheckBox_Print);

    auto* buttons = new QHBoxLayout;
    btJB = guardedButton(this, buttons, "btJB", "确认交班(&J)", [this] { btJBClick(); });
    btPrint =
        guardedButton(this, buttons, "btPrint", "打印交(接)班单(&P)", [this] { btPrintClick(); });
    // Printing reads the committed handover, so the button stays off until btJBClick has
    // confirmed.
    btPrint->setEnabled(false);
    guardedButton(this, buttons, "btSCGD", "删除挂单(&D)", [this] { btSCGDClick(); });
    guardedButton(this, buttons, "btJBJL", "交(接)班记录(&L)", [this] { btJBJLClick(); });
    guardedButton(this, buttons, "btDJMX", "单据明细表(&D)", [this] { btDJMXClick(); });
    guardedButton(this, buttons, "btSPMX", "商品明细表(&S)", [this] { btSPMXClick(); });
    guardedButton(this, buttons, "btGS", "格式(&G)", [this] { btGSClick(); });
    guardedButton(this, buttons, "btTC", "退出(&E)", [this] { reject(); });
    root->addLayout(buttons);

    // The incoming operators: the staff but the operator, by department.
    Dataset staff(&db());
    // The operator is left out of the list, so nobody can hand a shift over to themselves. The
    // bound values must stay in the order of their placeholders: operator first, department
    // second.
    QString sql = QStringLiteral("select BM,MC from BM_YG where BM<>? and QY_FLAG='T'");
    QVariantList binds = {UserCode};
    // With the limit on, departments match by prefix: an operator of department "01" also sees the
    // staff of "0102".
    if (LimitStaffToDept) {
        sql += QStringLiteral(" and ") + Dialect::like(QStringLiteral("BMBM"));
        binds << Dialect::likeValue(UserDept, Dialect::Match::Prefix);
    }
    staff.open(sql + QStringLiteral(" order by BMBM,BM"), binds);
    for (staff.first(); !staff.eof(); staff.next())
        DBLookupComboboxEh_GBR->addItem(staff.asString(QStringLiteral("BM")) +
                                            QStringLiteral("  ") +
                                            staff.asString(QStringLiteral("MC")),
                                        staff.asString(QStringLiteral("BM")));
    // Adding items selected the first one. Clearing it forces a deliberate choice and keeps the
    // combo in step with bill.GBR, which btJBClick tests for being empty.
    DBLookupComboboxEh_GBR->setCurrentIndex(-1);
    connect(DBLookupComboboxEh_GBR, &QComboBox::activated, this,
            [this] { DBLookupComboboxEh_GBRKeyValueChanged(); });

    LoadPrintFormat();
    // Must run before the lines below, which read the bill's number, cash, kinds and settlement
    // lines.
    bill.build(OperatorName, UserCode, TFormDM::NextBillNo(QStringLiteral("JBD")));
    Edit_ID->setText(bill.ID);
    DBEdit_CSJE->setEnabled(bill.initialCashEditable());
    // textEdited fires on typing only, so the setText() further down does not feed the figure back
    // into the bill. Text that is not a number counts as 0.
    connect(DBEdit_CSJE, &QLineEdit::textEdited, this, [this](const QString& text) {
        bill.setInitialCash(text.toDouble());
        showFigures();
    });
    // An empty box means that no kept cash was stated, which differs from zero: "" clears
    // bbyeGiven, while "0" goes through setKeptCash(0).
    connect(DBEdit_BBYE, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.trimmed().isEmpty())
            bill.bbyeGiven = false, bill.BBYE = 0;
        else
            bill.setKeptCash(text.toDouble());
    });
    DBGridEh1->setRowCount(int(bill.kinds.size()));
    for (int r = 0; r < bill.kinds.size(); ++r) {
        const ShiftHandover::Kind& k = bill.kinds.at(r);
        // A kind without bills shows a blank count, in line with amount() for the money columns.
        setRow(DBGridEh1, r,
               {k.MC, k.SL ? QString::number(k.SL) : QString(), amount(k.SXJ), amount(k.TXJ),
                amount(k.YJS), amount(k.EJS), amount(k.WJS), amount(k.TJE), amount(k.ZZK)});
    }
    DBGridEh2->setRowCount(int(bill.lines.size()));
    for (int r = 0; r < bill.lines.size(); ++r) {
        const ShiftHandover::MethodLine& l = bill.lines.at(r);
        setRow(DBGridEh2, r, {l.BM, l.MC, amount(l.SK), amount(l.TK), amount(l.YE)});
    }
    DBEdit_CSJE->setText(amount(bill.CSJE));
    showFigures();
    resize(820, 560);
}

TFormXS_JBD::~TFormXS_JBD() = default;

// Unlike the grid cells, these totals print a zero as 0.00. Call it after each change that can
// move them.
void TFormXS_JBD::showFigures() {
    Label_YYJE->setText(QString::number(bill.YYJE, 'f', 2));
    Label_QXJE->setText(QString::number(bill.QXJE, 'f', 2));
}

void TFormXS_JBD::DBLookupComboboxEh_GBRKeyValueChanged() {
    const int i = DBLookupComboboxEh_GBR->currentIndex();
    if (i < 0)
        return;
    // The item text is code and name joined, so the code is read from the item data and the plain
    // name is looked up. Both are set only here; until a choice is made GBR is empty and
    // confirming is refused.
    bill.GBRBM = DBLookupComboboxEh_GBR->itemData(i).toString();
    bill.GBR = TFormDM::LookupName(QStringLiteral("BM_YG"), bill.GBRBM);
}

// The checks run from cheap to final: already confirmed, incoming operator, password, then the
// question. Nothing is written before bill.confirm().
void TFormXS_JBD::btJBClick() {
    if (bill.confirmed())
        return;
    if (bill.GBR.isEmpty()) {
        MsgBox(this, QStringLiteral("请先填写[接班人]！"), kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    QString message;
    if (!bill.checkIncoming(bill.GBRBM, Edit_Password->text(), message)) {
        MsgBox(this, message, kTip, MB::OK | MB::ICONWARNING);
        Edit_Password->setFocus();
        return;
    }
    // No is the default button, so a stray Enter does not hand over the shift.
    if (MsgBox(this, QStringLiteral("您确信要交班吗？"), kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    // No signal ties the remark to the bill, so it has to be copied before confirm() for it to be
    // part of the handover.
    bill.BZ = DBEdit_BZ->text();
    try {
        // Lives inside the try block, so the wait cursor is gone before the error message in the
        // handler appears.
        const WaitCursor wait;
        bill.confirm();
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("交(接)班失败！"), e.text(), QStringLiteral("提示："),
                         MB::OK | MB::ICONWARNING);
        // The buttons are still enabled at this point, so the user can try again.
        return;
    }
    // The handover is final: a second confirm and a change of the incoming operator are shut off
    // before printing starts.
    btJB->setEnabled(false);
    DBLookupComboboxEh_GBR->setEnabled(false);
    btPrint->setEnabled(true);
    // Printed from what was committed, so a failed print cannot undo the handover.
    if (CheckBox_Print->isChecked())
        runGuarded(this, [this] { btPrintClick(); });
    MsgBox(this, QStringLiteral("交(接)班成功！"), QStringLiteral("提示："),
           MB::OK | MB::ICONINFORMATION);
}

void TFormXS_JBD::LoadPrintFormat() {
    format_.load(QStringLiteral("JBD"));
}

void TFormXS_JBD::btGSClick() {
    DMWindows::EditPrintFormat(QStringLiteral("DJ"), QStringLiteral("JBD"));
    // Reloaded so that the next print uses the layout as just edited, without reopening the
    // window.
    LoadPrintFormat();
}

void TFormXS_JBD::frReport1GetValue(const QString& name, QString& value) {
    // A dataset's column (SQL_ZB."BBYE") is the column itself, not a name it contains.
    const int line = SQL_MX.isOpen() && !SQL_MX.isEmpty() ? SQL_MX.recNo() - 1 : -1;
    if (name.contains(QLatin1Char('.')) || !bill.reportValue(name, line, value))
        TFormDM::GetReportValue(&SQL_ZB, &SQL_MX, name, QStringLiteral("交(接)班单"), 0, value);
}

void TFormXS_JBD::btPrintClick() {
    if (!bill.confirmed() || !format_.loaded())
        return;
    // Header and lines are read again for each print, the lines in XH order, so the paper shows
    // what the database holds and not what the boxes say.
    SQL_ZB.open(QStringLiteral("select * from JBD_ZB where ID=?"), {bill.ID});
    SQL_MX.open(QStringLiteral("select * from JBD_MX where ID=? order by XH"), {bill.ID});
    format_.print(this, QStringLiteral("交(接)班单"), SQL_ZB, SQL_MX,
                  [this](const QString& name, QString& value) { frReport1GetValue(name, value); });
}

// Needs the right to delete sales bills. It removes the hung sales of the current operator name,
// and only after a Yes, with No as the default.
void TFormXS_JBD::btSCGDClick() {
    if (TFormDM::DenyBill(QStringLiteral("XSD"), QStringLiteral("Delete")))
        return;
    if (MsgBox(this, QStringLiteral("您确信要删除所有被挂起的单据？"), kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    {
        // The inner block ends the wait cursor before the success message opens.
        const WaitCursor wait;
        DeleteHungSales(db(), OperatorName);
    }
    MsgBox(this, QStringLiteral("删除成功！"), QStringLiteral("提示："),
           MB::OK | MB::ICONINFORMATION);
}

void TFormXS_JBD::btJBJLClick() {
    if (TFormDM::DenyOther(this, QStringLiteral("POS_SEE_JJBJL")))
        return;
    // Calling an empty std::function throws, so a window that was not registered at start-up makes
    // the button do nothing.
    if (recordWindows[0])
        recordWindows[0](this);
}

// Shared gate of the bill list and the product list. It tells the user about the missing right
// itself, so callers simply stop on false.
bool TFormXS_JBD::detailAllowed() {
    if (ShiftMenuAllowed(LoginName, RightsMenu, QStringLiteral("QT_XSMX")))
        return true;
    MsgBox(this,
           QStringLiteral(
               "对不起，您没有[销售明细]权！\r\r请在[系统维护->权限设置->菜单->前台]中设置！"),
           QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
    return false;
}

void TFormXS_JBD::btDJMXClick() {
    if (detailAllowed() && recordWindows[1])
        recordWindows[1](this);
}

void TFormXS_JBD::btSPMXClick() {
    if (detailAllowed() && recordWindows[2])
        recordWindows[2](this);
}

void TFormXS_JBD::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F8) {
        // The key is used up here and not passed on to QDialog.
        TFormDM::OpenCashDrawer();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The exit button's reject() and the window's own close both end up here. closed_ lets the work
// run once, so the login cannot be switched twice.
void TFormXS_JBD::done(int result) {
    if (closed_)
        return;
    closed_ = true;
    if (!bill.confirmed()) {
        QDialog::done(result);
        return;
    }
    // The order matters: the exit entry is written while the outgoing operator is still logged in,
    // the entry for the new one after the switch. The result becomes Accepted even though the exit
    // button asked for a reject.
    TFormDM::WriteLog(QStringLiteral("退出系统(") + label_ + QStringLiteral(")-交班"));
    bill.switchOperator();
    TFormDM::WriteLog(QStringLiteral("进入系统(") + label_ + QStringLiteral(")-接班"));
    QDialog::done(QDialog::Accepted);
}
