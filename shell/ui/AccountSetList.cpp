/*
 * Fills a drop-down and a parallel list of entries from the account-set registry, after an
 * optional repair of old registry tables. Position i in the box is entry i in the list, so a
 * caller can use the box's index for both.
 */
#include "shell/ui/AccountSetList.h"

#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"

#include <QComboBox>

namespace AccountSetList {

namespace {

void repair(Connection& reg) {
    const Dialect& d = reg.dialect();
    // A row dated 2010 gets the current time, one dated 2011 stays as it is.
    reg.exec(QStringLiteral("update GG_ZT set RQ=") + d.now() + QStringLiteral(" where ") +
             d.yearOf(QStringLiteral("RQ")) + QStringLiteral("<2011"));
    if (!reg.columns(QStringLiteral("GG_ZT"))
             .contains(QStringLiteral("ZTType"), Qt::CaseInsensitive)) {
        // Runs only while the column is missing, so later starts do not reset the types to 0.
        reg.exec(QStringLiteral("alter table GG_ZT add ZTType int null"));
        reg.exec(QStringLiteral("update GG_ZT set ZTType=0"));
    }
}

} // namespace

QComboBox* create(QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QStringLiteral("cbZT"));
    list->setMinimumWidth(220);
    return list;
}

bool load(QWidget* owner, QComboBox* list, QList<AccountSetEntry>* sets, bool repairRegistry) {
    list->clear();
    sets->clear();
    if (!FormDM)
        return false;
    Connection& reg = FormDM->ZTConnection;
    try {
        if (repairRegistry)
            repair(reg);
        *sets = AccountSetRegistry::list(reg);
    } catch (const DbError& e) {
        sets->clear();
        showReadError(owner, e.text());
        return false;
    }
    int selected = -1;
    for (int i = 0; i < sets->size(); ++i) {
        list->addItem(sets->at(i).MC);
        if (sets->at(i).Default == 1)
            selected = i;
    }
    // Set even when it is -1, because a combo box selects its first item by itself when it is
    // filled.
    list->setCurrentIndex(selected);
    return true;
}

void showReadError(QWidget* owner, const QString& reason) {
    Prompt::instance().message(owner, QStringLiteral("读取帐套配置信息失败！原因：") + reason,
                               QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
}

} // namespace AccountSetList
