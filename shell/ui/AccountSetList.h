#pragma once

#include "shell/accountsets/AccountSetRegistry.h"

#include <QList>
#include <QString>

class QComboBox;
class QWidget;

// The account-set drop-down of the login and of the account switch, filled from the registry
// (FormDM->ZTConnection).
namespace AccountSetList {

// The drop-down list itself (cbZT).
QComboBox* create(QWidget* parent);

// Clears list and sets, then fills them with the registry's rows in XH order; the row with
// Default 1 is selected (the last when several; none selected when no row has it). On a
// registry error the reason is shown over owner, the list stays empty and the result is false.
// repairRegistry first brings an old registry up to date (creation dates before 2011, the
// ZTType column), as the login does at every start.
bool load(QWidget* owner, QComboBox* list, QList<AccountSetEntry>* sets, bool repairRegistry);

// "读取帐套配置信息失败！原因：" + reason (caption "提示：", warning icon).
void showReadError(QWidget* owner, const QString& reason);

} // namespace AccountSetList
