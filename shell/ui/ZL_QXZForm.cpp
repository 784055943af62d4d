#include "shell/ui/ZL_QXZForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/TransactionScope.h"
#include "platform/office/TCovExcel.h"
#include "platform/ui/Prompt.h"
#include "shell/business/BLL_1.h"
#include "shell/datamodule/DMForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kTable = QStringLiteral("BM_QXZ");

// Codes typed into the grid pass the window's check first.
class GroupModel : public DatasetModel {
public:
    GroupModel(Dataset* dataset, TFormZL_QXZ* form) : DatasetModel(dataset, form), form_(form) {}
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role == Qt::EditRole &&
            fieldAt(index.column()).compare(QLatin1String("BM"), Qt::CaseInsensitive) == 0) {
            dataset()->setRecNo(index.row() + 1);
            return form_->SQL_QXZBMSetText(value.toString());
        }
        return DatasetModel::setData(index, value, role);
    }

private:
    TFormZL_QXZ* form_;
};

void warn(QWidget* owner, const QString& text) {
    Prompt::instance().message(owner, text, QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
}

} // namespace

TFormZL_QXZ::TFormZL_QXZ(QWidget* parent)
    : QDialog(parent), query_(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormZL_QXZ"));
    setWindowTitle(QStringLiteral("权限组定义"));
    buildControls();
}

TFormZL_QXZ::~TFormZL_QXZ() = default;

int TFormZL_QXZ::open(QWidget* owner) {
    auto* form = new TFormZL_QXZ(owner);
    int result = 0;
    try {
        form->FormCreate();
        result = Prompt::instance().runModal(form);
    } catch (const DbError& e) {
        warn(owner, e.text());
    }
    form->FormClose();
    delete form;
    return result;
}

void TFormZL_QXZ::buildControls() {
    auto* root = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    const struct {
        QPushButton** button;
        const char* name;
        const char* text;
        void (TFormZL_QXZ::*handler)();
    } tools[] = {{&tbSave, "tbSave", "保存[&S]", &TFormZL_QXZ::tbSaveClick},
                 {&tbExport, "tbExport", "导出[&O]", &TFormZL_QXZ::tbExportClick},
                 {&tbPrint, "tbPrint", "打印[&P]", &TFormZL_QXZ::tbPrintClick},
                 {&tbExit, "tbExit", "退出[&E]", &TFormZL_QXZ::tbExitClick}};
    for (const auto& t : tools) {
        *t.button = new QPushButton(QString::fromUtf8(t.text), this);
        (*t.button)->setObjectName(QLatin1String(t.name));
        (*t.button)->setAutoDefault(false);
        connect(*t.button, &QPushButton::clicked, this, t.handler);
        buttons->addWidget(*t.button);
    }
    buttons->addStretch(1);
    root->addLayout(buttons);

    DBNavigator1 = new QToolBar(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    const struct {
        const char* text;
        const char* tip;
        void (TFormZL_QXZ::*handler)();
    } nav[] = {{"|<", "首行", &TFormZL_QXZ::navFirst}, {"<", "上行", &TFormZL_QXZ::navPrior},
               {">", "下行", &TFormZL_QXZ::navNext},   {">|", "尾行", &TFormZL_QXZ::navLast},
               {"+", "增加", &TFormZL_QXZ::navInsert}, {"-", "删除", &TFormZL_QXZ::navDelete}};
    for (const auto& n : nav) {
        QAction* a = DBNavigator1->addAction(QString::fromLatin1(n.text));
        a->setToolTip(QString::fromUtf8(n.tip));
        connect(a, &QAction::triggered, this, n.handler);
    }
    root->addWidget(DBNavigator1);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    model_ = new GroupModel(&query_, this);
    model_->setColumns({QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("QY_FLAG")});
    model_->setCaption(QStringLiteral("BM"), QStringLiteral("编码"));
    model_->setCaption(QStringLiteral("MC"), QStringLiteral("名称"));
    model_->setCaption(QStringLiteral("QY_FLAG"), QStringLiteral("启用"));
    model_->setCheckField(QStringLiteral("QY_FLAG"));
    DBGrid1->setModel(model_);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    if (!InputMethod.isEmpty())
        DBGrid1->setProperty("InputMethod", InputMethod);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                if (now.isValid() && query_.isOpen() && now.row() + 1 != query_.recNo())
                    query_.setRecNo(now.row() + 1);
            });
    connect(&query_, &Dataset::currentChanged, this, [this] { syncGrid(); });
    root->addWidget(DBGrid1, 1);
    resize(420, 420);
}

void TFormZL_QXZ::FormCreate() {
    query_.close();
    query_.setSql(QStringLiteral("select * from BM_QXZ order by BM"));
    query_.open();
    // Export and print show the grid's three columns under its titles.
    DatasetFields& fields = DatasetFields::of(query_);
    for (const QString& name : query_.fieldNames())
        if (FieldDef* def = fields.field(name))
            def->visible = false;
    fields.define(QStringLiteral("BM"), FieldKind::String).displayLabel = QStringLiteral("编码");
    fields.define(QStringLiteral("MC"), FieldKind::String).displayLabel = QStringLiteral("名称");
    fields.define(QStringLiteral("QY_FLAG"), FieldKind::String).displayLabel =
        QStringLiteral("启用");
    for (const char* name : {"BM", "MC", "QY_FLAG"})
        fields.field(QString::fromLatin1(name))->visible = true;
    syncGrid();
}

bool TFormZL_QXZ::FormCloseQuery() {
    if (!TFormDM::HasPendingChanges(query_))
        return true;
    return Prompt::instance().message(this, QStringLiteral("数据还没有保存，您确信要退出吗？"),
                                      QStringLiteral("提示"),
                                      MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}

void TFormZL_QXZ::FormClose() {
    query_.close();
}

bool TFormZL_QXZ::SQL_QXZBMSetText(const QString& code) {
    if (!query_.isOpen() || query_.isEmpty())
        return false;
    if (code == query_.asString(QStringLiteral("BM")))
        return true;
    if (TFormDM::CodeExists(this, kTable, code))
        return false;
    query_.setValue(QStringLiteral("BM"), code);
    return true;
}

void TFormZL_QXZ::tbSaveClick() {
    if (!query_.isOpen())
        return;
    if (query_.state() == Dataset::Edit || query_.state() == Dataset::Insert)
        query_.post();
    for (int row = 0; row < query_.recordCount(); ++row) {
        if (query_.valueAt(row, QStringLiteral("BM")).toString().trimmed().isEmpty()) {
            query_.setRecNo(row + 1);
            warn(this, QStringLiteral("当前行[编码]还没有填呢！"));
            return;
        }
    }
    try {
        TransactionScope transaction(*query_.connection());
        query_.applyUpdates();
        transaction.commit();
    } catch (const DbError& e) {
        warn(this, QStringLiteral("保存失败！原因：") + e.text());
        return;
    }
    Prompt::instance().message(this, QStringLiteral("保存成功！"), QStringLiteral("提示："),
                               MB::OK);
}

void TFormZL_QXZ::tbExportClick() {
    try {
        TFormDM::ExportToExcel(query_, windowTitle(), QStringLiteral("黑体"), 18);
    } catch (const OfficeError& e) {
        warn(this, e.text());
    }
}

void TFormZL_QXZ::tbPrintClick() {
    TFormDM::PrintDataSetTable(windowTitle(), QString(), QString(), query_, 9, false, 1, 0);
}

void TFormZL_QXZ::tbExitClick() {
    reject();
}

void TFormZL_QXZ::reject() {
    if (FormCloseQuery())
        QDialog::reject();
}

void TFormZL_QXZ::navFirst() {
    query_.first();
}

void TFormZL_QXZ::navPrior() {
    query_.prior();
}

void TFormZL_QXZ::navNext() {
    query_.next();
}

void TFormZL_QXZ::navLast() {
    query_.last();
}

void TFormZL_QXZ::navInsert() {
    if (!query_.isOpen())
        return;
    // The next code after the highest one, rows not yet saved included.
    QString highest;
    for (int row = 0; row < query_.recordCount(); ++row) {
        const QString c = query_.valueAt(row, QStringLiteral("BM")).toString();
        if (c.size() > highest.size() || (c.size() == highest.size() && c > highest))
            highest = c;
    }
    QString code = highest;
    GetNewCode(code, QString(), QStringLiteral("01"), kTable, QString());
    query_.append();
    query_.setValue(QStringLiteral("BM"), code);
    query_.setValue(QStringLiteral("QY_FLAG"), QStringLiteral("T"));
    syncGrid();
    DBGrid1->setFocus();
}

void TFormZL_QXZ::navDelete() {
    if (query_.isOpen() && !query_.isEmpty())
        query_.remove();
    syncGrid();
}

void TFormZL_QXZ::syncGrid() {
    if (!query_.isOpen() || query_.isEmpty())
        return;
    const int row = query_.recNo() - 1;
    const QModelIndex current = DBGrid1->currentIndex();
    if (current.row() != row)
        DBGrid1->setCurrentIndex(model_->index(row, current.isValid() ? current.column() : 0));
}
