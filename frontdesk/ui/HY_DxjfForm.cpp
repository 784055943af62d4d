/*
 * Fills a read-only table with a member's redemption history, queried once while the dialog is
 * being constructed. The member code selects the rows; the name only goes into the window title.
 */
#include "frontdesk/ui/HY_DxjfForm.h"

#include "frontdesk/PointsRedemption.h"
#include "shell/datamodule/DMForm.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString number(const QVariant& v) {
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2);
}

} // namespace

TFormHY_Dxjf::TFormHY_Dxjf(QWidget* owner, const QString& memberName, const QString& memberCode)
    : QDialog(owner) {
    setObjectName(QStringLiteral("FormHY_Dxjf"));
    setWindowTitle(QStringLiteral("兑现积分历程 - ") + memberName);
    auto* layout = new QVBoxLayout(this);
    DBGridEh1 = new QTableWidget(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    const QStringList titles = {QStringLiteral("单据日期"), QStringLiteral("单据类型"),
                                QStringLiteral("单据编号"), QStringLiteral("兑现积分"),
                                QStringLiteral("兑现现金"), QStringLiteral("兑现内容"),
                                QStringLiteral("经办人"),   QStringLiteral("备注")};
    DBGridEh1->setColumnCount(int(titles.size()));
    DBGridEh1->setHorizontalHeaderLabels(titles);
    DBGridEh1->verticalHeader()->hide();
    layout->addWidget(DBGridEh1);

    const QList<RedemptionRow> rows =
        RedemptionHistory(TFormDM::Instance().MainConnection, memberCode);
    // The rows must exist before setItem, which cannot place an item outside the table's current
    // size.
    DBGridEh1->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const RedemptionRow& row = rows.at(r);
        // The first ten characters keep the year, month and day and cut off any time part.
        const QString date = row.RQ.isNull() ? QString() : row.RQ.toString().left(10);
        // The order must match titles above, since cells are placed by position alone. The table
        // takes ownership of the items.
        const QStringList cells = {date,     row.LX,    row.ID, number(row.DXJF), number(row.DXJE),
                                   row.DXNR, row.JBRMC, row.BZ};
        for (int c = 0; c < cells.size(); ++c)
            DBGridEh1->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    resize(760, 420);
}

TFormHY_Dxjf::~TFormHY_Dxjf() = default;
