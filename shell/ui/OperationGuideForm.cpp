/*
 * Builds a dialog in which a row of step buttons chooses one of several read-only help pages. The
 * list from steps() drives all of it: its order gives the button numbers, the page indexes and the
 * case numbers in helpText, so a step moved or inserted there has to be moved in helpText too.
 * FormCreate must follow the constructor to select the first page and load the check box; closing
 * goes through done, which stores the box once.
 */
#include "shell/ui/OperationGuideForm.h"

#include "shell/datamodule/DMForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// number counts from 1 and picks the text; the step's menu path is woven into each text but the
// first. With number 7 and where "[业务报表]" the page begins "在[业务报表]中查询". A number outside 1 to 9
// gets the year-end text, which is how step 10 is served.
QString helpText(const TFormOperationGuide::Step& step, int number) {
    const QString where = QString::fromUtf8(step.where);
    switch (number) {
    case 1:
        return QStringLiteral("第一次使用时，在登录窗口中选择帐套，以系统管理员 admin 登录。\n"
                              "新员工由系统管理员在[系统维护->权限设置]中授予权限，"
                              "登录后在[系统维护->密码修改]中设置自己的密码。");
    case 2:
        return QStringLiteral("在") + where +
               QStringLiteral("中录入部门、员工、往来单位、商品类别、商品资料、结算方式等"
                              "基础资料。");
    case 3:
        return QStringLiteral("在") + where +
               QStringLiteral("中填写单位信息，设置负库存、调拨确认、默认往来单位、税率、积分"
                              "等帐套参数。");
    case 4:
        return QStringLiteral("在") + where +
               QStringLiteral("中录入期初商品库存、期初往来余额和期初科目余额。");
    case 5:
        return QStringLiteral("期初数据录入无误后，在") + where +
               QStringLiteral("中启用帐套；启用后期初数据不能再修改。");
    case 6:
        return QStringLiteral("在") + where +
               QStringLiteral("中录入采购、销售、验光制镜、库存和收付款等业务单据，"
                              "保存后审核生效。");
    case 7:
        return QStringLiteral("在") + where +
               QStringLiteral("中查询进货、销售、库存和结算等报表。");
    case 8:
        return QStringLiteral("在") + where + QStringLiteral("中由已审核的业务单据生成记帐凭证。");
    case 9:
        return QStringLiteral("月末在") + where + QStringLiteral("中结转本月损益。");
    default:
        return QStringLiteral("会计年度结束后，在") + where +
               QStringLiteral("中把余额结转到新的年度。");
    }
}

} // namespace

const QVector<TFormOperationGuide::Step>& TFormOperationGuide::steps() {
    static const QVector<Step> list = {
        {"1.打开软件(开始)", "开始", "登录窗口"},
        {"2.录入基础资料", "录入基础资料", "[基础资料]"},
        {"3.设置帐套选项", "设置帐套选项", "[系统维护->帐套选项]"},
        {"4.录入期初数据", "录入期初数据", "[系统维护->期初建帐]"},
        {"5.启用帐套", "帐套启用", "[系统维护->帐套启用]"},
        {"6.录入业务单据", "录入业务单据", "[业务管理]"},
        {"7.进销存业务查询", "进销存业务查询", "[业务报表]"},
        {"8.编制记帐凭证", "编制记帐凭证", "[帐务管理->编制记帐凭证]"},
        {"9.月末结转损益", "月末结转损益", "[帐务管理->月末结转损益]"},
        {"10.年终结转(结束)", "年终结转", "[系统维护->年终结转]"},
    };
    return list;
}

TFormOperationGuide::TFormOperationGuide(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormOperationGuide"));
    setWindowTitle(QStringLiteral("操作向导(操作流程)"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral(" 请新用户按照以下步骤启用软件。"), this));
    auto* flow = new QGridLayout;
    // Buttons and arrows share grid row 1, so column moves on by two for each step but the last.
    int column = 0;
    for (int i = 0; i < steps().size(); ++i) {
        auto* b = new QPushButton(QString::fromUtf8(steps()[i].button), this);
        b->setObjectName(QStringLiteral("btStep%1").arg(i + 1));
        // Push buttons in a QDialog are auto-default; turning that off keeps Enter from triggering
        // a step from elsewhere in the dialog.
        b->setAutoDefault(false);
        // i is captured by value, so each button keeps its own step number after the loop.
        connect(b, &QPushButton::clicked, this, [this, i] { StepClick(i + 1); });
        stepButtons << b;
        // Seven buttons and seven arrows fill columns 0 to 13, so column is 14 here, and a span of
        // 3 covers button 8, its arrow and button 9.
        if (i == 7) {
            // Steps 8 and 9 belong to the ledger and may be left out.
            flow->addWidget(new QLabel(QStringLiteral("若不使用会计功能,这两步可以不做"), this), 0,
                            column, 1, 3, Qt::AlignCenter);
        }
        flow->addWidget(b, 1, column++);
        if (i + 1 < steps().size())
            flow->addWidget(new QLabel(QStringLiteral("=>"), this), 1, column++);
    }
    root->addLayout(flow);
    lbCaption = new QLabel(this);
    lbCaption->setObjectName(QStringLiteral("lbCaption"));
    root->addWidget(lbCaption);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Pages are added in step order, so step n sits at index n - 1, as StepClick expects.
    for (int i = 0; i < steps().size(); ++i) {
        auto* page = new QTextBrowser(PageControl1);
        page->setObjectName(QStringLiteral("ts%1").arg(i + 1));
        page->setWindowTitle(QString::fromUtf8(steps()[i].page));
        page->setPlainText(helpText(steps()[i], i + 1));
        PageControl1->addWidget(page);
    }
    root->addWidget(PageControl1, 1);
    auto* bottom = new QHBoxLayout;
    cbNoShow = new QCheckBox(QStringLiteral("下次进入软件时不再显示<<操作向导>>窗口"), this);
    cbNoShow->setObjectName(QStringLiteral("cbNoShow"));
    bottom->addWidget(cbNoShow);
    bottom->addStretch();
    btClose = new QPushButton(QStringLiteral("关闭<<操作向导>>窗口"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(btClose);
    root->addLayout(bottom);
}

TFormOperationGuide::~TFormOperationGuide() = default;

void TFormOperationGuide::FormCreate() {
    StepClick(1);
    // A missing key reads as true and ticks the box. Without IniDefault the box keeps its unticked
    // start.
    if (IniDefault)
        cbNoShow->setChecked(IniDefault->readBool(QStringLiteral("Public"),
                                                  QStringLiteral("ShowOperationGuide"), true));
}

void TFormOperationGuide::StepClick(int step) {
    if (step < 1 || step > steps().size())
        return;
    PageControl1->setCurrentIndex(step - 1);
    lbCaption->setText(QStringLiteral("【") + stepButtons[step - 1]->text() +
                       QStringLiteral("】操作说明"));
}

void TFormOperationGuide::FormClose() {
    if (IniDefault)
        IniDefault->writeBool(QStringLiteral("Public"), QStringLiteral("ShowOperationGuide"),
                              cbNoShow->isChecked());
}

void TFormOperationGuide::done(int result) {
    // QDialog's accept and reject both end in done, so the close button, Esc and the title bar all
    // save here. closed_ is never reset, so later calls skip the write.
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    QDialog::done(result);
}
