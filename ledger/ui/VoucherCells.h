#pragma once

#include <QStyledItemDelegate>
#include <functional>

// A read-only grid cell with a "..." button at its right edge: a click on the button makes the
// cell current and runs the handler; the text is shown as the grid shows it.
class CellButtonDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CellButtonDelegate(QObject* parent, std::function<void()> handler);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // Where the button of a cell drawn in rect stands.
    static QRect buttonRect(const QRect& rect);

private:
    std::function<void()> handler_;
};

class Dataset;

// The account cell of a voucher or template line: an editable drop-down listing the accounts'
// codes and names (BM, MC of the account list) that stores the code, with a "..." button for the
// account picker when a handler is given. A code typed or chosen reaches the field's typed-text
// handler; a cell left unchanged writes nothing.
class AccountCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    AccountCellDelegate(QObject* parent, const Dataset* accounts, std::function<void()> button);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    const Dataset* accounts_;
    std::function<void()> button_;
};

// The account list of the drop-downs: "select ID,BM,MC,QC,CC from BM_KM where CC>=0 order by
// BM", names indented by level. Throws DbError.
void OpenAccountList(Dataset& accounts);

// A summary typed into a voucher or template line, as BM_ZY resolves it: by code or by pinyin
// initials; none keeps the text, one gives its name, several open the summary picker (caption
// "摘要") filtered by the text, whose choice is taken (a cancel keeps the text).
QString ResolveSummary(const QString& text);

// The debit and credit fields of voucher or template lines: two decimals typed and shown, the
// text checked by TFormDM::SetDecimalFieldText under the column's caption.
void DefineAmountFields(Dataset& lines);
