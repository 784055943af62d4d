/*
 * Supplies the cell editors and lookups for voucher entry. One delegate paints a "..." button
 * inside a cell and runs a handler when it is clicked; the other edits an account code through a
 * combo that lists code and name. The free functions prepare the data around them: the account
 * list, the summary text found from a short entry, and the two amount fields. In the account
 * editor, the "picked" property and the line edit's modified flag together decide whether a commit
 * writes to the model.
 */
#include "ledger/ui/VoucherCells.h"

#include "masterdata/ui/ChoiceDelegate.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetFields.h"
#include "platform/db/Dialect.h"
#include "shell/datamodule/DMForm.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>

CellButtonDelegate::CellButtonDelegate(QObject* parent, std::function<void()> handler)
    : QStyledItemDelegate(parent), handler_(std::move(handler)) {}

// The button is a little wider than the cell is high, but never more than half the cell. A cell
// 100 wide and 20 high, starting at 0, gives a width of 24 over pixels 76 to 99; the + 1 is needed
// because QRect::right() is the last pixel inside. Painting and hit testing both use this, so they
// cannot drift apart.
QRect CellButtonDelegate::buttonRect(const QRect& rect) {
    const int width = qMin(rect.height() + 4, rect.width() / 2);
    return QRect(rect.right() - width + 1, rect.top(), width, rect.height());
}

void CellButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem text = option;
    text.rect.setRight(buttonRect(option.rect).left() - 1);
    QStyledItemDelegate::paint(painter, text, index);
    QStyleOptionButton button;
    button.rect = buttonRect(option.rect);
    button.text = QStringLiteral("...");
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

// Acts on release of the left button inside the painted area. The clicked cell is made current
// before the handler runs, because the handler gets no index; this works only if the delegate's
// parent is the view.
bool CellButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            buttonRect(option.rect).contains(mouse->position().toPoint())) {
            if (auto* view = qobject_cast<QAbstractItemView*>(parent()))
                view->setCurrentIndex(index);
            if (handler_)
                handler_();
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

AccountCellDelegate::AccountCellDelegate(QObject* parent, const Dataset* accounts,
                                         std::function<void()> button)
    : QStyledItemDelegate(parent), accounts_(accounts), button_(std::move(button)) {}

QWidget* AccountCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex&) const {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // A typed code is looked up as typed, never completed to another account's.
    combo->setCompleter(nullptr);
    auto* items = new QStandardItemModel(0, 2, combo);
    // With no dataset, or a closed one, the list is empty and a code can still be typed.
    if (accounts_ && accounts_->isOpen())
        for (int r = 0; r < accounts_->recordCount(); ++r)
            items->appendRow(
                {new QStandardItem(accounts_->valueAt(r, QStringLiteral("BM")).toString()),
                 new QStandardItem(accounts_->valueAt(r, QStringLiteral("MC")).toString())});
    auto* list = new QTableView(combo);
    list->horizontalHeader()->hide();
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setShowGrid(false);
    list->horizontalHeader()->setStretchLastSection(true);
    combo->setModel(items);
    combo->setView(list);
    // Column 0 is the code, so choosing a row puts the code, not the name, into the edit text.
    combo->setModelColumn(0);
    list->resizeColumnsToContents();
    list->setMinimumWidth(list->horizontalHeader()->length() + 24);
    // An account chosen from the list is taken at once.
    auto* self = const_cast<AccountCellDelegate*>(this);
    connect(combo, &QComboBox::activated, combo, [self, combo] {
        combo->setProperty("picked", true);
        emit self->commitData(combo);
    });
    if (button_) {
        QAction* pick = combo->lineEdit()->addAction(PickButtonIcon(), QLineEdit::TrailingPosition);
        pick->setText(QStringLiteral("..."));
        pick->setToolTip(QStringLiteral("选择"));
        // Both marks are cleared before the focus goes, so a commit caused by losing focus writes
        // nothing over the row that the button's handler is about to fill.
        connect(pick, &QAction::triggered, combo, [this, combo] {
            combo->lineEdit()->setModified(false);
            combo->setProperty("picked", false);
            combo->clearFocus();
            button_();
        });
    }
    return combo;
}

void AccountCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    const QString code = index.data(Qt::EditRole).toString();
    // A code missing from the list gives index -1, which empties the text; setting the text
    // afterwards keeps the stored code visible. The marks are then reset, so opening a cell and
    // leaving it writes nothing.
    combo->setCurrentIndex(combo->findText(code));
    combo->setEditText(code);
    combo->lineEdit()->setModified(false);
    combo->setProperty("picked", false);
}

void AccountCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    // A pick made with the button has already written the row.
    if (!combo->property("picked").toBool() && !combo->lineEdit()->isModified())
        return;
    // Cleared before writing, so a second commit when the editor closes does not store the same
    // value again. A typed " 1001 " is stored as "1001".
    combo->setProperty("picked", false);
    combo->lineEdit()->setModified(false);
    model->setData(index, combo->currentText().trimmed(), Qt::EditRole);
}

// BM and MC are the columns the account combo reads, and the order by BM becomes the order of its
// list.
void OpenAccountList(Dataset& accounts) {
    accounts.setConnection(&TFormDM::Instance().MainConnection);
    accounts.setSql(QStringLiteral("select ID,BM,MC,QC,CC from BM_KM where CC>=0 order by BM"));
    TFormDM::LoadOpeningBalances(accounts, QStringLiteral("fc"), 0);
}

// Looks for an entry whose BM equals the text or whose JP contains it. One hit gives its MC;
// several open the chooser, even if one of them matches BM exactly; no hit, or a cancelled choice,
// returns the text as typed, so free summaries stay possible. Empty text returns early, as a
// "contains" search for it would match every JP that is not null. A DbError passes to the caller.
QString ResolveSummary(const QString& text) {
    if (text.isEmpty())
        return text;
    Connection& conn = TFormDM::Instance().MainConnection;
    Dataset found(&conn);
    const Dialect& d = conn.dialect();
    found.open(QStringLiteral("select BM,MC from BM_ZY where BM=? or ") +
                   d.like(QStringLiteral("JP")),
               {text, d.likeValue(text, Dialect::Match::Contains)});
    if (found.recordCount() == 1)
        return found.asString(QStringLiteral("MC"));
    if (found.recordCount() > 1) {
        QString code, name;
        if (TFormDM::ChooseCode(code, name, QStringLiteral("摘要"), QStringLiteral("BM_ZY"), text))
            return name;
    }
    return text;
}

void DefineAmountFields(Dataset& lines) {
    DatasetFields& fields = DatasetFields::of(lines);
    for (const char* c : {"JFJE", "DFJE"}) {
        // Amounts are typed in cents: a BCD field takes as many decimals as its size.
        FieldDef& d = fields.define(QLatin1String(c), FieldKind::BCD);
        d.size = 2;
        d.displayFormat = QStringLiteral("0.00");
        const QString caption = QLatin1String(c) == QLatin1String("JFJE")
                                    ? QStringLiteral("借方金额")
                                    : QStringLiteral("贷方金额");
        // The caption is captured by value because the setter outlives this loop.
        d.onSetText = [caption](Dataset& ds, const QString& field, const QString& t) {
            TFormDM::SetDecimalFieldText(ds, field, t, caption);
        };
    }
}
