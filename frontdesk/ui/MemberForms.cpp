#include "frontdesk/ui/MemberForms.h"

#include "frontdesk/ui/InputCardForm.h"
#include "frontdesk/ui/MemberWindows.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/ChooserWindows.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/FormRegistry.h"

namespace MemberWindows {
MemberWindow issueCards;
MemberWindow topUp;
MemberWindow redeemPoints;
} // namespace MemberWindows

void RegisterMemberForms() {
    ChooserWindows::Register(QStringLiteral("TFormInputCard"), [](ChooserCall& call) {
        TFormInputCard dialog(FormWindows::mainWindow());
        if (Prompt::instance().runModal(&dialog) != QDialog::Accepted)
            return false;
        call.code = dialog.memberCode();
        call.name = dialog.cardNo();
        return true;
    });
}
