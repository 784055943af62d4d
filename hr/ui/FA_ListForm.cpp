/*
 * Lists the fixed asset cards in the shared asset list window with filters of its own. The
 * constructor puts the filter controls and the columns into the base window, FormCreate then fills
 * the departments from the database, and statement() turns the current state of the controls into
 * the query to run.
 */
#include "hr/ui/FA_ListForm.h"

#include "platform/db/Dataset.h"
#include "shell/datamodule/DMForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

TFormFA_List::TFormFA_List(QWidget* owner)
    : AssetListWindow(owner, QStringLiteral("FormFA_List"), QStringLiteral("固定资产清单"),
                      QStringLiteral("Code"), {QStringLiteral("Code"), QStringLiteral("Name")}) {
    filterRow->addWidget(new QLabel(QStringLiteral("资产类别："), this));
    // The category box is inherited from the base window and only placed here; the other filter
    // controls are created by this class.
    filterRow->addWidget(DBLookupComboboxEh_Type);
    filterRow->addWidget(new QLabel(QStringLiteral("使用情况："), this));
    ComboBox__UseState = new QComboBox(this);
    ComboBox__UseState->setObjectName(QStringLiteral("ComboBox__UseState"));
    // These texts are values as well as captions: statement() passes the chosen one on unchanged,
    // so a new wording also changes what the query builder receives. The first entry is the
    // initial choice.
    ComboBox__UseState->addItems({QStringLiteral("全部"), QStringLiteral("使用中"),
                                  QStringLiteral("未使用"), QStringLiteral("不需用"),
                                  QStringLiteral("经营性租出")});
    filterRow->addWidget(ComboBox__UseState);
    filterRow->addWidget(new QLabel(QStringLiteral("使用部门："), this));
    ComboBox_UseDept = new QComboBox(this);
    ComboBox_UseDept->setObjectName(QStringLiteral("ComboBox_UseDept"));
    filterRow->addWidget(ComboBox_UseDept);
    CheckBox_InRegister = new QCheckBox(QStringLiteral("在册"), this);
    CheckBox_InRegister->setObjectName(QStringLiteral("CheckBox_InRegister"));
    // The two boxes are independent, so both or neither may be ticked; the window starts with only
    // the registered assets ticked.
    CheckBox_InRegister->setChecked(true);
    CheckBox_Retired = new QCheckBox(QStringLiteral("退役"), this);
    CheckBox_Retired->setObjectName(QStringLiteral("CheckBox_Retired"));
    filterRow->addWidget(CheckBox_InRegister);
    filterRow->addWidget(CheckBox_Retired);
    addFilterBox(QStringLiteral("过    滤："));
    // Each pair is a field of the query's result and its heading, so the names must match what the
    // statement selects.
    addColumns({{"InState", "在册状态"},
                {"TypeName", "资产类别"},
                {"Code", "资产编号"},
                {"Name", "资产名称"},
                {"Specs", "规格型号"},
                {"Factory", "生产厂家"},
                {"ProductionDate", "出厂日期"},
                {"Uses", "经济用途"},
                {"Locat", "存放地点"},
                {"UseState", "使用情况"},
                {"UseDept", "使用部门"},
                {"Remark", "备注"},
                {"AddMode", "增加方式"},
                {"DepMode", "折旧方法"},
                {"OrgValue", "原值"},
                {"AccDepValue", "累计折旧"},
                {"RemainderValue", "净值"},
                {"NetRate", "净残值率(%)"},
                {"NetValue", "预计净残值"},
                {"LifeSpan", "预计使用期间数"},
                {"WorkUnit", "工作量单位"},
                {"LastDepPerid", "入账前已提折旧期间数"},
                {"LastDepValue", "入账前已提折旧"},
                {"AccDepPerid", "累计折旧期间数"},
                {"PerRate", "每期折旧率(%)"},
                {"PerValue", "每期折旧额"}});
}

void TFormFA_List::FormCreate() {
    AssetListWindow::FormCreate();
    // Goes in ahead of the departments to hold index 0, the initial choice. Until this has run the
    // box is empty, a state statement() allows for.
    ComboBox_UseDept->addItem(QStringLiteral("全部"));
    ComboBox_UseDept->addItems(AssetLists::topDepartments(TFormDM::Instance().MainConnection));
    ComboBox_UseDept->setCurrentIndex(0);
}

// Reads the controls afresh on each call and keeps nothing between calls, so the statement matches
// what the window shows at that moment.
AssetLists::Statement TFormFA_List::statement() const {
    AssetLists::AssetFilter f;
    f.typeCode = typeCode();
    f.useState = ComboBox__UseState->currentText();
    // An empty box becomes "全部", so useDept is not passed on as an empty text; a chosen department
    // goes through as it is.
    f.useDept = ComboBox_UseDept->currentText().isEmpty() ? QStringLiteral("全部")
                                                          : ComboBox_UseDept->currentText();
    f.inRegister = CheckBox_InRegister->isChecked();
    f.retired = CheckBox_Retired->isChecked();
    return AssetLists::assetList(f);
}
