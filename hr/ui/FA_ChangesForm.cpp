/*
 * Builds the filter row and columns of the asset change list and turns the filter state into a
 * query. The constructor lays the controls out, FormCreate gives the dates their starting values,
 * and statement() reads the controls afresh at each call, so no copy of the filter is kept that
 * could fall out of step with the screen. The category combo comes from AssetListWindow and is
 * only placed here.
 */
#include "hr/ui/FA_ChangesForm.h"

#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

TFormFA_Changes::TFormFA_Changes(QWidget* owner)
    : AssetListWindow(
          owner, QStringLiteral("FormFA_Changes"), QStringLiteral("固定资产变动情况"),
          QStringLiteral("FaCode"),
          {QStringLiteral("FaCode"), QStringLiteral("FaName"), QStringLiteral("ChangeType")}) {
    filterRow->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = new QDateEdit(this);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    filterRow->addWidget(DateTimePicker1);
    filterRow->addWidget(new QLabel(QStringLiteral("至"), this));
    filterRow->addWidget(DateTimePicker2);
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    // Qt emits activated for a choice made by the user, not for a change made in code, so filling
    // the combo in FormCreate does not overwrite the dates set just before it.
    connect(ComboBox_sd, &QComboBox::activated, this, [this] {
        DMWindows::ApplyPeriod(ComboBox_sd->currentText(), DateTimePicker1, DateTimePicker2);
    });
    filterRow->addWidget(ComboBox_sd);
    filterRow->addWidget(new QLabel(QStringLiteral("资产类别："), this));
    filterRow->addWidget(DBLookupComboboxEh_Type);
    CheckBox_Unbooked = new QCheckBox(QStringLiteral("未记账"), this);
    CheckBox_Unbooked->setObjectName(QStringLiteral("CheckBox_Unbooked"));
    filterRow->addWidget(CheckBox_Unbooked);
    addFilterBox(QStringLiteral("过滤："));
    addColumns({{"ChangeDate", "变动日期"},
                {"ChangeType", "变动类型"},
                {"VoucherWord", "凭证字"},
                {"VoucherNumber", "凭证号"},
                {"FaCode", "资产编号"},
                {"FaName", "资产名称"},
                {"Specs", "规格型号"},
                {"Factory", "生产厂家"},
                {"Remark", "备注"},
                {"OrgValueDedit", "原值|借方"},
                {"OrgValueCredit", "原值|贷方"},
                {"AccDepDedit", "累计折旧|借方"},
                {"AccDepCredit", "累计折旧|贷方"},
                {"LifeSpan", "预计使用期间数"},
                {"NetValue", "预计净残值"},
                {"DepMode", "折旧方法"},
                {"UseState", "使用情况"},
                {"UseDept", "使用部门"},
                {"Locat", "存放地点"}});
}

void TFormFA_Changes::FormCreate() {
    AssetListWindow::FormCreate();
    // The range starts as the year to date by the server's clock: with a ServerDate of 2024-05-20
    // it runs from 2024-01-01 to 2024-05-20.
    DateTimePicker1->setDate(QDate(ServerDate.year(), 1, 1));
    DateTimePicker2->setDate(ServerDate);
    DMWindows::FillPeriodCombo(ComboBox_sd);
}

// Both dates are handed over as they stand, with no check of their order here;
// AssetLists::changeList builds the statement from them.
AssetLists::Statement TFormFA_Changes::statement() const {
    AssetLists::ChangeFilter f;
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    f.typeCode = typeCode();
    f.unbooked = CheckBox_Unbooked->isChecked();
    return AssetLists::changeList(f);
}
