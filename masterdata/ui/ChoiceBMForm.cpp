/*
 * Offers the department list in a pick dialog. The constructor opens the rows and leaves two
 * columns visible, a choice copies the code and name out of the current row, and closing the
 * dialog closes the rows.
 */
#include "masterdata/ui/ChoiceBMForm.h"

#include "platform/db/DatasetFields.h"
#include "shell/datamodule/DMForm.h"

TFormChoiceBM::TFormChoiceBM(QWidget* owner)
    : RowPickDialog(owner, QStringLiteral("<<部门>>选择窗口")),
      SQL_BM(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormChoiceBM"));
    TFormDM::OpenDeptList(SQL_BM, false, true, QString());
    DatasetFields& fields = DatasetFields::of(SQL_BM);
    // Everything is hidden first, so fields the list also carries, such as MZ, stay out of the
    // grid.
    for (const QString& name : SQL_BM.fieldNames())
        fields.define(name).visible = false;
    fields.define(QStringLiteral("BM")).visible = true;
    fields.define(QStringLiteral("BM")).displayLabel = QStringLiteral("编码");
    fields.define(QStringLiteral("MC")).visible = true;
    fields.define(QStringLiteral("MC")).displayLabel = QStringLiteral("名称");
    fields.define(QStringLiteral("MC")).displayWidth = 30;
    bind(&SQL_BM);
    resize(420, 460);
}

TFormChoiceBM::~TFormChoiceBM() = default;

void TFormChoiceBM::btChoiceClick() {
    if (!SQL_BM.isOpen() || SQL_BM.isEmpty())
        return;
    // Copied before accept(), because done() closes the rows. The name comes from MZ, not from the
    // MC shown.
    code_ = SQL_BM.asString(QStringLiteral("BM"));
    name_ = SQL_BM.asString(QStringLiteral("MZ"));
    if (!code_.isEmpty())
        accept();
}

void TFormChoiceBM::done(int result) {
    SQL_BM.close();
    RowPickDialog::done(result);
}
