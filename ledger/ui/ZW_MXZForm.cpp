/*
 * Shows an account's detail ledger and leads from a ledger line to the documents behind it. The
 * base class does the ledger work for the Detail kind; this class adds the columns and two ways
 * out. A double click opens the source document named in the row, and a button drawn inside the
 * voucher number cell opens the voucher. Both read the dataset's current record, so the button
 * first moves the dataset to the clicked row.
 */
#include "ledger/ui/ZW_MXZForm.h"

#include "platform/ui/qt/DBGrid.h"
#include "shell/ui/OpenDJForm.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// A cell with an ellipsis button always shown at its right edge; a click on it runs the
// handler for the cell's row.
class EllipsisDelegate : public QStyledItemDelegate {
public:
    EllipsisDelegate(QObject* parent, std::function<void(int row)> handler)
        : QStyledItemDelegate(parent), handler_(std::move(handler)) {}

    // The button is painted, not a real widget, so it costs nothing per row. The text gets a
    // narrowed rectangle first, which keeps a long number from running under the button.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem text = option;
        text.rect.setRight(option.rect.right() - buttonWidth(option));
        QStyledItemDelegate::paint(painter, text, index);
        QStyleOptionButton button;
        button.rect = buttonRect(option);
        button.text = QStringLiteral("…");
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        // Reacts to the release and not the press, so one click runs the handler once. Returning
        // true marks the event as handled; clicks on the rest of the cell take the normal route.
        if (event->type() == QEvent::MouseButtonRelease &&
            buttonRect(option).contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            handler_(index.row());
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    // At most 18 pixels and never more than half the cell: a width of 100 gives 18, a width of 20
    // gives 10.
    static int buttonWidth(const QStyleOptionViewItem& option) {
        return qMin(18, option.rect.width() / 2);
    }
    static QRect buttonRect(const QStyleOptionViewItem& option) {
        QRect r = option.rect;
        // QRect::right() is the last pixel inside, hence the + 1. A cell from 0 to 99 gives a
        // button from 82 to 99, and paint() ends the text at 81. Drawing and hit test share this
        // rectangle and must keep doing so.
        r.setLeft(r.right() - buttonWidth(option) + 1);
        return r;
    }
    std::function<void(int)> handler_;
};

} // namespace

TFormZW_MXZ::TFormZW_MXZ(QWidget* owner)
    : AccountLedgerForm(owner, QStringLiteral("明细账"), QStringLiteral("ZW102"),
                        LedgerReading::LedgerKind::Detail) {
    setObjectName(QStringLiteral("FormZW_MXZ"));
    DBGridEh1->setToolTip(QStringLiteral("双击 － 打开原始单据"));
}

void TFormZW_MXZ::FormCreate() {
    AccountLedgerForm::FormCreate();
    // Needs the grid columns to exist, so it follows the base FormCreate.
    placeVoucherButton();
}

void TFormZW_MXZ::placeVoucherButton() {
    const int column = DBGridEh1->indexOfField(QStringLiteral("PZH"));
    if (column < 0)
        return;
    DBGridEh1->setItemDelegateForColumn(column, new EllipsisDelegate(DBGridEh1, [this](int row) {
                                            // View rows count from 0 and record numbers from 1, so
                                            // row 0 becomes record 1. The range check drops a
                                            // click on a row that the dataset does not have.
                                            if (row >= 0 && row < ClientDataSet1.recordCount()) {
                                                ClientDataSet1.setRecNo(row + 1);
                                                OpenJZPZ();
                                            }
                                        }));
}

QList<ReportSummary::Field> TFormZW_MXZ::fields() const {
    return {{"RQ", "日期", 9, 0, 10},
            {"PZH", "凭证编号", 1, 20, 15},
            {"ZY", "摘要", 1, 50, 30},
            {"JFJE", "借方金额", 8, 0, 12},
            {"DFJE", "贷方金额", 8, 0, 12},
            {"FX", "方向", 1, 6, 6},
            {"YE", "余额", 8, 0, 12},
            {"DJMC", "原始单据|类型", 1, 20, 12},
            {"DJID", "原始单据|编号", 1, 20, 14}};
}

// Type and number of the source document are both taken from the current record; a closed or empty
// dataset has none, so nothing is opened.
void TFormZW_MXZ::DBGridEh1DblClick() {
    if (!ClientDataSet1.isOpen() || ClientDataSet1.isEmpty())
        return;
    OpenBill(ClientDataSet1.asString(QStringLiteral("DJMC")),
             ClientDataSet1.asString(QStringLiteral("DJID")));
}

// Opens the voucher through the same OpenBill call, with the document type fixed and PZH as its
// number.
void TFormZW_MXZ::OpenJZPZ() {
    if (!ClientDataSet1.isOpen() || ClientDataSet1.isEmpty())
        return;
    OpenBill(QStringLiteral("记帐凭证"), ClientDataSet1.asString(QStringLiteral("PZH")));
}
