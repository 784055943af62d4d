#include "masterdata/ui/ProductDefinitionForm.h"

#include "masterdata/ProductPicker.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

template <class Fn> void guarded(QWidget* owner, Fn&& fn) {
    try {
        fn();
    } catch (const DbError& e) {
        Prompt::instance().message(owner, e.text(), QStringLiteral("提示："),
                                   MB::OK | MB::ICONWARNING);
    }
}

} // namespace

ProductDefinitionForm::ProductDefinitionForm(QWidget* owner, ProductDefinition::Kind kind,
                                             const QString& productCode, const QString& caption,
                                             const QString& codeTitle)
    : QDialog(owner), definition_(kind, FormDM ? &FormDM->MainConnection : nullptr) {
    layout_ = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    const struct {
        const char* name;
        const char* caption;
        void (ProductDefinitionForm::*handler)();
    } buttons[] = {{"tbSave", "保存[&S]", &ProductDefinitionForm::tbSaveClick},
                   {"tbExit", "退出[&E]", &ProductDefinitionForm::tbExitClick}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QLatin1String(b.name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this,
                [this, h = b.handler] { guarded(this, [&] { (this->*h)(); }); });
        tools->addWidget(button);
    }
    tools->addStretch(1);
    layout_->addLayout(tools);

    DBNavigator1 = new QToolBar(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    const struct {
        const char* text;
        const char* hint;
        void (ProductDefinitionForm::*handler)();
    } nav[] = {{"|<", "首行", &ProductDefinitionForm::navFirst},
               {"<", "上行", &ProductDefinitionForm::navPrior},
               {">", "下行", &ProductDefinitionForm::navNext},
               {">|", "尾行", &ProductDefinitionForm::navLast},
               {"+", "增加", &ProductDefinitionForm::navInsert},
               {"-", "删除", &ProductDefinitionForm::navDelete},
               {"...", "选择商品(Ctrl+Enter)", &ProductDefinitionForm::btChoiceClick}};
    for (const auto& n : nav) {
        QAction* a = DBNavigator1->addAction(QString::fromLatin1(n.text));
        a->setToolTip(QString::fromUtf8(n.hint));
        connect(a, &QAction::triggered, this,
                [this, h = n.handler] { guarded(this, [&] { (this->*h)(); }); });
    }
    layout_->addWidget(DBNavigator1);

    Dataset& rows = lines();
    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    const QString codeField = definition_.codeField();
    DatasetFields::of(rows).define(codeField).onSetText =
        [this](Dataset&, const QString&, const QString& text) { codeTyped(text); };
    guarded(this, [&] {
        definition_.open(productCode);
        TFormDM::ApplyFieldFormats(rows);
        TFormDM::ApplyFieldFormats(definition_.product());
    });
    DBGrid1->setDataset(&rows);
    DBGrid1->beginUpdate();
    DBGrid1->clearColumns(); // the grid's own columns only, not one per field read
    DBGrid1->addColumn(codeField, codeTitle + QStringLiteral("|编码"), 100, true);
    DBGrid1->addColumn(QStringLiteral("SPMC"), codeTitle + QStringLiteral("|名称"), 140, false);
    const QString* labels[] = {&AttrLabel1, &AttrLabel2, &AttrLabel3, &AttrLabel4};
    for (int i = 0; i < 4; ++i)
        DBGrid1->addColumn(QStringLiteral("SX0%1").arg(i + 1), *labels[i], 80, false);
    DBGrid1->addColumn(QStringLiteral("JLDW"), QStringLiteral("单位"), 50, false);
    DBGrid1->addColumn(definition_.quantityField(), QStringLiteral("数量"), 60, true);
    if (kind == ProductDefinition::Split)
        DBGrid1->addColumn(QStringLiteral("CBBL"), QStringLiteral("分摊成本比例(%)"), 100, true);
    DBGrid1->endUpdate();
    DMWindows::ApplyGridLayout(DBGrid1, QString(), QString());
    layout_->addWidget(DBGrid1, 1);
    connect(&rows, &Dataset::currentChanged, this, [this] { syncGrid(); });

    auto* choose = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(choose, &QShortcut::activated, this, [this] { guarded(this, [this] { btChoiceClick(); }); });
    auto* chooseEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    connect(chooseEnter, &QShortcut::activated, this,
            [this] { guarded(this, [this] { btChoiceClick(); }); });

    setWindowTitle(caption + QStringLiteral(" － 品名：") + definition_.productName() +
                   QStringLiteral(" 单位：") + definition_.productUnit());
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(760, 420);
}

ProductDefinitionForm::~ProductDefinitionForm() {
    DatasetFields::of(lines()).define(definition_.codeField()).onSetText = nullptr;
}

void ProductDefinitionForm::tbSaveClick() {
    commitOpenEditor();
    definition_.save(this);
    syncGrid();
}

bool ProductDefinitionForm::codeTyped(const QString& text) {
    if (text.trimmed().isEmpty())
        return false;
    return definition_.takeProduct(this, text.trimmed());
}

void ProductDefinitionForm::btChoiceClick() {
    if (!ProductPicker::chooseProduct || !lines().isOpen())
        return;
    commitOpenEditor();
    const QString code = ProductPicker::chooseProduct(this);
    if (!code.isEmpty())
        definition_.takeProduct(this, code);
    syncGrid();
}

void ProductDefinitionForm::navFirst() {
    if (lines().isOpen())
        lines().first();
}

void ProductDefinitionForm::navPrior() {
    if (lines().isOpen())
        lines().prior();
}

void ProductDefinitionForm::navNext() {
    if (lines().isOpen())
        lines().next();
}

void ProductDefinitionForm::navLast() {
    if (lines().isOpen())
        lines().last();
}

void ProductDefinitionForm::navInsert() {
    if (!lines().isOpen())
        return;
    commitOpenEditor();
    if (lines().state() != Dataset::Browse)
        lines().post();
    lines().append();
    syncGrid();
    DBGrid1->setFocus();
}

void ProductDefinitionForm::navDelete() {
    if (!lines().isOpen() || lines().isEmpty())
        return;
    commitOpenEditor();
    lines().remove();
    syncGrid();
}

bool ProductDefinitionForm::FormCloseQuery() {
    commitOpenEditor();
    return definition_.closeQuery(this);
}

void ProductDefinitionForm::reject() {
    if (!FormCloseQuery())
        return;
    lines().close();
    QDialog::reject();
}

void ProductDefinitionForm::syncGrid() {
    Dataset& rows = lines();
    if (!rows.isOpen() || rows.isEmpty() || !DBGrid1->model())
        return;
    const int row = rows.recNo() - 1;
    const QModelIndex current = DBGrid1->currentIndex();
    if (current.row() != row)
        DBGrid1->setCurrentIndex(
            DBGrid1->model()->index(row, current.isValid() ? current.column() : 0));
}

void ProductDefinitionForm::commitOpenEditor() {
    const auto editors =
        DBGrid1->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* e : editors) {
        if (!e->isVisible())
            continue;
        QMetaObject::invokeMethod(DBGrid1, "commitData", Q_ARG(QWidget*, e));
        QMetaObject::invokeMethod(DBGrid1, "closeEditor", Q_ARG(QWidget*, e),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint,
                                        QAbstractItemDelegate::NoHint));
    }
}
