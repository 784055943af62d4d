/*
 * Lets the user edit one receipt layout file in a dialog: printer port, blank lines, automatic cut
 * and the three text areas. The constructor builds and wires the controls, then loadLayout fills
 * them from the file; tbSaveClick goes the other way, collecting the controls into a new
 * ReceiptLayout and writing it under the same file name. Between the two the controls hold the
 * only copy of the edits, and only the file name is kept as state.
 */
#include "shell/ui/SetupXPFormatForm.h"

#include "platform/core/IniFile.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/ReceiptLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fixed text, not derived from the layout code: a field added or renamed there must be changed
// here by hand. By the width rule it gives, a four-character Chinese name in [spmc,10] fills 8
// columns and gets 2 spaces.
QString helpText() {
    return QStringLiteral(
        "小票分三个区：\n"
        "表头区：打印在小票最前面，只打印一次；\n"
        "表体区：每一行商品明细打印一次；\n"
        "表尾区：打印在小票最后，只打印一次。\n"
        "\n"
        "一般的小票打印机每行打印32个字符。\n"
        "字段写在方括号中，如[spmc,10]表示商品名称占10列，[dj,8]表示单价右对齐占8列；"
        "数字和字母占1列，一个汉字占2列，不足的用空格补齐，超出的截掉。\n"
        "\n"
        "打印机端口：打印机接在本机并口上选LPT1～LPT3；USB打印机或其他电脑上的打印机选"
        "“驱动”（需要安装打印机驱动程序）。\n"
        "\n"
        "可用字段：\n"
        "id 单号  rq 日期  dwbm 单位编码  dwmc 单位名称\n"
        "bmmc 部门  ckmc 仓库  jbrbm 经办人编码  jbrmc 经办人\n"
        "jbr 交班人  gbr 接班人  jsfs 结算方式\n"
        "czybm 操作员编码  czymc 操作员  jqh 机器号  now 当前时间\n"
        "spbm 商品编码  spmc 商品名称  jldw 单位  sx01 sx02 属性\n"
        "sl 数量  yj 原价  dj 单价  dj_lsj 零售价\n"
        "zk 折扣  se 税额  je 金额  hj 合计  zke 折扣额\n"
        "zhj 总合计  tje 去零  yjs 应结算  xjs 现结算  wjs 未结算\n"
        "zzk 整单折扣  zk_add_tj 折扣加去零  yhe 优惠额\n"
        "sk 收款  zl 找零  bcjf 本次积分  ljjf 累计积分  syjf 剩余积分\n"
        "qz_all 欠款合计  qz_prior 前次欠款  hykh 会员卡号\n"
        "dwlb 单位类别  hyjb 会员级别  kcsl 库存数量  hwbh 货位编号\n"
        "交班单：csje 初始金额  qxje 取现金额  yyje 营业金额  bbye 本班余额\n"
        "kdsl 开单数  tdsl 退单数  czsl 充值数\n"
        "bbsk 本班收款  bbtk 本班退款  bbcz 本班充值\n"
        "yjs_jb ejs_jb wjs_jb tje_jb zzk_jb 应结、已结、未结、去零、折扣\n"
        "jsfs_jb 结算方式  jsje_jb 结算金额");
}

QPlainTextEdit* areaMemo(QWidget* parent, const QString& name) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    // Each line of the memo is one line of the layout; with wrapping on, a long line would look
    // like two lines of the receipt.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    if (!InputMethod.isEmpty())
        memo->setProperty("InputMethod", InputMethod);
    return memo;
}

// Neither the box nor its layout is given an owner here. Adding inner to the layout makes it a
// child of the box, and the box becomes a child of the dialog once the surrounding layouts are
// attached to root.
QGroupBox* framed(const QString& title, QWidget* inner) {
    auto* box = new QGroupBox(title);
    auto* l = new QVBoxLayout(box);
    l->addWidget(inner);
    return box;
}

} // namespace

TFormSetupXPFormat::TFormSetupXPFormat(QWidget* owner, const QString& fileName)
    : QDialog(owner), fileName_(fileName) {
    setObjectName(QStringLiteral("FormSetupXPFormat"));
    setWindowTitle(QStringLiteral("小票打印格式设计") + QStringLiteral(" - ") + fileName);

    cbPort = new QComboBox(this);
    cbPort->setObjectName(QStringLiteral("cbPort"));
    // Editable so that a port outside the four entries can be typed, and so that loadLayout can
    // show one: on a fixed list setCurrentText ignores text that matches no entry.
    cbPort->setEditable(true);
    cbPort->addItems({QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"),
                      QStringLiteral("驱动")});
    edBlankBefore = new QLineEdit(this);
    edBlankBefore->setObjectName(QStringLiteral("edBlankBefore"));
    edBlankAfter = new QLineEdit(this);
    edBlankAfter->setObjectName(QStringLiteral("edBlankAfter"));
    cbAutoCut = new QCheckBox(QStringLiteral("自动切纸"), this);
    cbAutoCut->setObjectName(QStringLiteral("cbAutoCut"));
    mmTitle = areaMemo(this, QStringLiteral("mmTitle"));
    mmData = areaMemo(this, QStringLiteral("mmData"));
    mmFooter = areaMemo(this, QStringLiteral("mmFooter"));
    mmHelp = new QPlainTextEdit(helpText(), this);
    mmHelp->setObjectName(QStringLiteral("mmHelp"));
    mmHelp->setReadOnly(true);
    tbSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    tbSave->setObjectName(QStringLiteral("tbSave"));
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    tbExit->setObjectName(QStringLiteral("tbExit"));

    auto* root = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(tbSave);
    buttons->addWidget(tbExit);
    buttons->addStretch();
    root->addLayout(buttons);

    auto* fields = new QHBoxLayout;
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("打印机端口："), cbPort);
    form->addRow(QStringLiteral("表头空行："), edBlankBefore);
    form->addRow(QStringLiteral("表尾空行："), edBlankAfter);
    form->addRow(QString(), cbAutoCut);
    fields->addLayout(form);
    fields->addStretch();
    root->addLayout(fields);

    auto* body = new QHBoxLayout;
    auto* areas = new QVBoxLayout;
    areas->addWidget(framed(QStringLiteral("表头区"), mmTitle));
    areas->addWidget(framed(QStringLiteral("表体区"), mmData));
    areas->addWidget(framed(QStringLiteral("表尾区"), mmFooter));
    // The stretch factors share the width 3 to 2 between the areas and the help, about 490 and 330
    // of the initial 820 pixels.
    body->addLayout(areas, 3);
    body->addWidget(mmHelp, 2);
    root->addLayout(body, 1);
    resize(820, 600);

    connect(tbSave, &QPushButton::clicked, this, &TFormSetupXPFormat::tbSaveClick);
    connect(tbExit, &QPushButton::clicked, this, &TFormSetupXPFormat::tbExitClick);
    // Must stay last, since it writes into controls created above.
    loadLayout();
}

// Joining puts a line break between lines but none after the last, so three lines give a text with
// two breaks and no extra empty line appears at the end. tbSaveClick turns the text back into
// lines with ReceiptLayout::linesOf.
void TFormSetupXPFormat::loadLayout() {
    const IniFile file(fileName_);
    const ReceiptLayout l = ReceiptLayout::load(file);
    cbPort->setCurrentText(l.port);
    edBlankBefore->setText(l.blankBefore);
    edBlankAfter->setText(l.blankAfter);
    cbAutoCut->setChecked(l.autoCut);
    mmTitle->setPlainText(l.title.join(QLatin1Char('\n')));
    mmData->setPlainText(l.data.join(QLatin1Char('\n')));
    mmFooter->setPlainText(l.footer.join(QLatin1Char('\n')));
}

// Every field of the layout that loadLayout shows is collected again here; a setting added to one
// method needs its counterpart in the other, or it is shown but not stored. The dialog stays open
// afterwards, so the user can go on editing and save again.
void TFormSetupXPFormat::tbSaveClick() {
    ReceiptLayout l;
    l.port = cbPort->currentText();
    l.blankBefore = edBlankBefore->text();
    l.blankAfter = edBlankAfter->text();
    l.autoCut = cbAutoCut->isChecked();
    l.title = ReceiptLayout::linesOf(mmTitle->toPlainText());
    l.data = ReceiptLayout::linesOf(mmData->toPlainText());
    l.footer = ReceiptLayout::linesOf(mmFooter->toPlainText());
    IniFile file(fileName_);
    l.save(file);
    Prompt::instance().message(this, QStringLiteral("保存成功！"), QStringLiteral("提示"),
                               MB::OK | MB::ICONINFORMATION);
}

// Unsaved edits are dropped without a question. The dialog result is Rejected even after a save,
// so a caller can't tell from it whether the file was written.
void TFormSetupXPFormat::tbExitClick() {
    reject();
}
