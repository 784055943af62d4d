/*
 * Sets up the general ledger window on the shared account ledger form, adding only its title,
 * report code, ledger kind and the six columns shown.
 */
#include "ledger/ui/ZW_ZZForm.h"

TFormZW_ZZ::TFormZW_ZZ(QWidget* owner)
    : AccountLedgerForm(owner, QStringLiteral("总账"), QStringLiteral("ZW101"),
                        LedgerReading::LedgerKind::General) {
    setObjectName(QStringLiteral("FormZW_ZZ"));
}

QList<ReportSummary::Field> TFormZW_ZZ::fields() const {
    return {{"RQ", "日期", 9, 0, 10},       {"ZY", "摘要", 1, 50, 30},
            {"JFJE", "借方金额", 8, 0, 12}, {"DFJE", "贷方金额", 8, 0, 12},
            {"FX", "方向", 1, 10, 6},       {"YE", "余额", 8, 0, 12}};
}
