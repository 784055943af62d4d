/*
 * Two modal windows show the records behind a bill: the vouchers booked for it and the steps in
 * which it was settled. The voucher window goes back to the database each time another voucher is
 * chosen, and its grid follows the dataset it opens. The settlement window asks for its steps
 * once, in the constructor, and copies them into a table model, so later changes to the bill do
 * not appear in it. Both read through the main connection of the data module.
 */
#include "trade/ui/BillRecordForms.h"

#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TFormCX_JZPZ::TFormCX_JZPZ(QWidget* owner, const QString& pzh)
    : QDialog(owner), lines(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormCX_JZPZ"));
    setWindowTitle(QStringLiteral("调阅记帐凭证"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("凭证编号："), this));
    ComboBox_ID = new QComboBox(this);
    ComboBox_ID->setObjectName(QStringLiteral("ComboBox_ID"));
    top->addWidget(ComboBox_ID, 1);
    root->addLayout(top);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The grid is tied to the dataset while that is still closed; ComboBox_IDChange opens it
    // later.
    DBGridEh1->setDataset(&lines);
    DBGridEh1->beginUpdate();
    const std::pair<const char*, const char*> columns[] = {{"ZY", "摘要"},
                                                           {"KMBM", "科目编码"},
                                                           {"KMQC", "科目全称"},
                                                           {"JFJE", "借方金额"},
                                                           {"DFJE", "贷方金额"}};
    for (const auto& [field, title] : columns) {
        const int c =
            DBGridEh1->addColumn(QLatin1String(field), QString::fromUtf8(title), 110, false);
        // Only JFJE and DFJE end in "JE", so the two amounts get two decimals and the text columns
        // keep their plain display.
        if (QByteArray(field).endsWith("JE"))
            DBGridEh1->column(c).displayFormat = QStringLiteral("0.00");
    }
    DBGridEh1->endUpdate();
    root->addWidget(DBGridEh1, 1);
    // Filling an empty combo selects its first item, which would emit currentIndexChanged. The
    // connection is therefore made after the fill, and the direct call below loads the first
    // voucher exactly once. With no voucher the index stays -1 and the same call leaves the lines
    // closed.
    ComboBox_ID->addItems(VoucherIds(TFormDM::Instance().MainConnection, pzh));
    connect(ComboBox_ID, &QComboBox::currentIndexChanged, this, [this] { ComboBox_IDChange(); });
    ComboBox_IDChange();
    resize(720, 400);
}

TFormCX_JZPZ::~TFormCX_JZPZ() {
    FormClose();
}

// Nothing chosen and an empty statement end alike: the dataset is closed, so the lines of an
// earlier voucher do not stay on screen. Otherwise the chosen number is bound as the statement's
// one parameter.
void TFormCX_JZPZ::ComboBox_IDChange() {
    const QString sql = VoucherLinesSql(TFormDM::Instance().MainConnection);
    if (ComboBox_ID->currentIndex() < 0 || sql.isEmpty()) {
        lines.close();
        return;
    }
    lines.open(sql, {ComboBox_ID->currentText()});
}

void TFormCX_JZPZ::FormClose() {
    lines.close();
}

TFormCX_JSLC::TFormCX_JSLC(QWidget* owner, const QString& kind, const Dataset& header)
    : QDialog(owner) {
    setObjectName(QStringLiteral("FormCX_JSLC"));
    setWindowTitle(QStringLiteral("结算历程"));
    // The date is cut to its first ten characters, so a value of the form "yyyy-MM-dd hh:mm:ss"
    // parses like a plain date.
    steps_ = SettlementHistory(
        TFormDM::Instance().MainConnection, kind, header.asString(QStringLiteral("ID")),
        QDate::fromString(header.asString(QStringLiteral("RQ")).left(10), Qt::ISODate),
        header.asFloat(QStringLiteral("XJS")));
    model_ = new QStandardItemModel(int(steps_.size()), 6, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("单据日期"), QStringLiteral("单据类型"),
                                       QStringLiteral("单据编号"), QStringLiteral("金额"),
                                       QStringLiteral("经办人"), QStringLiteral("备注")});
    for (int r = 0; r < steps_.size(); ++r) {
        const SettlementStep& s = steps_.at(r);
        // The order of the cells must match the six header labels above. A step without a valid
        // date shows an empty cell.
        const QStringList cells = {
            s.date.isValid() ? s.date.toString(Qt::ISODate) : QString(), s.kind,    s.id,
            TFormDM::FormatNumber(10, 2, false, s.amount).trimmed(),     s.handler, s.memo};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QStandardItem(cells.at(c));
            item->setEditable(false);
            if (c == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The model takes ownership of the item, and the dialog owns the model.
            model_->setItem(r, c, item);
        }
    }
    auto* root = new QVBoxLayout(this);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    if (model_->rowCount() > 0)
        DBGridEh1->setCurrentIndex(model_->index(0, 0));
    root->addWidget(DBGridEh1, 1);
    resize(680, 360);
}
