/*
 * Gives the start-up one call that runs the registration functions of twelve modules, shell first
 * and counter last. The back-office main calls it after an accepted login and before
 * ShowMainWindow, so a cancelled login registers nothing.
 */
#include "apps/Brevan/BackOfficeForms.h"

#include "frontdesk/counter/ui/CounterForms.h"
#include "frontdesk/ui/MemberForms.h"
#include "frontdesk/ui/OptometryForms.h"
#include "hr/ui/HrForms.h"
#include "inventory/ui/InventoryForms.h"
#include "ledger/ui/LedgerForms.h"
#include "maintenance/ui/MaintenanceForms.h"
#include "masterdata/ui/MasterDataForms.h"
#include "reports/ui/ReportForms.h"
#include "settlement/ui/SettlementForms.h"
#include "shell/ui/ShellForms.h"
#include "trade/ui/TradeForms.h"

void RegisterBackOfficeForms() {
    RegisterShellForms();
    RegisterMasterDataForms();
    RegisterTradeForms();
    RegisterInventoryForms();
    RegisterSettlementForms();
    RegisterReportForms();
    RegisterLedgerForms();
    RegisterMaintenanceForms();
    RegisterHrForms();
    RegisterMemberForms();
    RegisterOptometryForms();
    RegisterCounterForms();
}
