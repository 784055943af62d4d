/*
 * Connects the master-data windows to the rest of the program, so that other modules open them by
 * key without including their headers. RegisterMasterDataForms installs the list import, enters
 * the window factories in the form registry, registers the choosers and points ProductPicker at
 * the data module. A chooser call carries its inputs and results in one ChooserCall: the lambda
 * builds the window from it, runs it modally and copies the choice back only after acceptance.
 */
#include "masterdata/ui/MasterDataForms.h"

#include "masterdata/ProductPicker.h"
#include "masterdata/ui/ChoiceBMForm.h"
#include "masterdata/ui/ChoiceCodeForm.h"
#include "masterdata/ui/ChoiceFzhsForm.h"
#include "masterdata/ui/ChoiceKMForm.h"
#include "masterdata/ui/ChoiceSPForm.h"
#include "masterdata/ui/ChoiceSP_KCForm.h"
#include "masterdata/ui/ChoiceWldwForm.h"
#include "masterdata/ui/ChoiceYGForm.h"
#include "masterdata/ui/ImportDataForm.h"
#include "masterdata/ui/ListImport.h"
#include "masterdata/ui/PriceManagerForm.h"
#include "masterdata/ui/SearchSPForm.h"
#include "masterdata/ui/ShowPictureForm.h"
#include "masterdata/ui/ShowSPForm.h"
#include "masterdata/ui/ShowWLDWForm.h"
#include "masterdata/ui/ZL_BMForm.h"
#include "masterdata/ui/ZL_CZLXForm.h"
#include "masterdata/ui/ZL_DWLBForm.h"
#include "masterdata/ui/ZL_HYJBForm.h"
#include "masterdata/ui/ZL_JSFSForm.h"
#include "masterdata/ui/ZL_KMForm.h"
#include "masterdata/ui/ZL_SPForm.h"
#include "masterdata/ui/ZL_SPLBForm.h"
#include "masterdata/ui/ZL_WLDWForm.h"
#include "masterdata/ui/ZL_YGForm.h"
#include "masterdata/ui/ZL_YJLXForm.h"
#include "masterdata/ui/ZL_ZWForm.h"
#include "masterdata/ui/ZpcxManagerForm.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/ChooserWindows.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/FormRegistry.h"

#include <QApplication>
#include <memory>

namespace {

// Runs the window modally with the application's main window as owner and frees it.
template <class Window> bool runWindow(std::unique_ptr<Window> window) {
    // The window is owned by the parameter and is gone when this returns, so it suits windows that
    // deliver their result through an object of the caller. The others must stay alive until their
    // choice has been read.
    return Prompt::instance().runModal(window.get()) == QDialog::Accepted;
}

// The member card typed as plain text: its holder when the card is known.
bool inputCardNumber(ChooserCall& call) {
    // A cancelled or blank entry returns false before the call is changed.
    QString card;
    if (!DMWindows::InputQuery(QStringLiteral("会员卡号输入"), QStringLiteral("会员卡号："), 0,
                               card) ||
        card.trimmed().isEmpty())
        return false;
    Dataset holder(&TFormDM::Instance().MainConnection);
    holder.open(QStringLiteral("select KHBM from HY_CARD where CARD=?"), {card.trimmed()});
    // An unknown card still counts as success: name carries the trimmed number and code stays
    // empty, so the caller has to check code to learn whether a holder was found.
    call.name = card.trimmed();
    call.code = holder.isEmpty() ? QString() : holder.asString(QStringLiteral("KHBM"));
    return true;
}

void registerChoosers() {
    using namespace ChooserWindows;
    // The window works on the caller's own list, so nothing is copied back here. The pointer is
    // dereferenced and must be set, as in the stock variant below.
    Register(QStringLiteral("TFormChoiceSP"), [](ChooserCall& c) {
        return runWindow(std::unique_ptr<TFormChoiceSP>(
            TFormChoiceSP::CreateWithList(FormWindows::mainWindow(), *c.list)));
    });
    Register(QStringLiteral("TFormChoiceSP_KC"), [](ChooserCall& c) {
        return runWindow(std::unique_ptr<TFormChoiceSP_KC>(
            TFormChoiceSP_KC::CreateWithList(FormWindows::mainWindow(), *c.list)));
    });
    // Does not use runWindow, because the chosen code and name are read from the window after it
    // closes. The unique_ptr frees it on both return paths.
    Register(QStringLiteral("TFormChoiceWldw"), [](ChooserCall& c) {
        std::unique_ptr<TFormChoiceWldw> w(
            TFormChoiceWldw::CreateForKind(FormWindows::mainWindow(), c.kind));
        if (Prompt::instance().runModal(w.get()) != QDialog::Accepted)
            return false;
        c.code = w->chosenCode();
        c.name = w->chosenName();
        return true;
    });
    // Caption, table and filter all come from the call, so this one registration can serve
    // different coded tables.
    Register(QStringLiteral("TFormChoiceCode"), [](ChooserCall& c) {
        std::unique_ptr<TFormChoiceCode> w(TFormChoiceCode::CreateForTable(
            FormWindows::mainWindow(), c.caption, c.table, c.filter));
        if (Prompt::instance().runModal(w.get()) != QDialog::Accepted)
            return false;
        c.code = w->chosenCode();
        c.name = w->chosenName();
        return true;
    });
    // Follows the code chooser, with a department code in place of the table name.
    Register(QStringLiteral("TFormChoiceYG"), [](ChooserCall& c) {
        std::unique_ptr<TFormChoiceYG> w(TFormChoiceYG::CreateForDept(
            FormWindows::mainWindow(), c.caption, c.deptCode, c.filter));
        if (Prompt::instance().runModal(w.get()) != QDialog::Accepted)
            return false;
        c.code = w->chosenCode();
        c.name = w->chosenName();
        return true;
    });
    // Uses none of the call's inputs. The window lives on the stack, which keeps it readable until
    // the results are copied.
    Register(QStringLiteral("TFormChoiceBM"), [](ChooserCall& c) {
        TFormChoiceBM w(FormWindows::mainWindow());
        if (Prompt::instance().runModal(&w) != QDialog::Accepted)
            return false;
        c.code = w.chosenCode();
        c.name = w.chosenName();
        return true;
    });
    // The code handed back is the chosen path and the name is the full name. This is the one
    // chooser here that also fills auxKind, so callers that need it must read it from the same
    // call.
    Register(QStringLiteral("TFormChoiceKM"), [](ChooserCall& c) {
        TFormChoiceKM w(FormWindows::mainWindow(), c.kind, c.filter);
        if (Prompt::instance().runModal(&w) != QDialog::Accepted)
            return false;
        c.code = w.ChosenPath;
        c.name = w.ChosenFullName;
        c.auxKind = w.ChosenAuxKind;
        return true;
    });
    // Takes kind and filter like the chooser above, but returns just a code and a name.
    Register(QStringLiteral("TFormChoiceFzhs"), [](ChooserCall& c) {
        TFormChoiceFzhs w(FormWindows::mainWindow(), c.kind, c.filter);
        if (Prompt::instance().runModal(&w) != QDialog::Accepted)
            return false;
        c.code = w.ChosenCode;
        c.name = w.ChosenName;
        return true;
    });
    // The beep comes before the modal run, which blocks until the window is closed. The dataset is
    // bound first as well, so the window has its rows when it appears.
    Register(QStringLiteral("TFormShowSP"), [](ChooserCall& c) {
        if (AllowBeep)
            QApplication::beep();
        TFormShowSP w(FormWindows::mainWindow());
        w.bind(c.dataSet);
        return Prompt::instance().runModal(&w) == QDialog::Accepted;
    });
    // Same sequence as the product window, without the beep.
    Register(QStringLiteral("TFormShowWLDW"), [](ChooserCall& c) {
        TFormShowWLDW w(FormWindows::mainWindow());
        w.bind(c.dataSet);
        return Prompt::instance().runModal(&w) == QDialog::Accepted;
    });
    // Here the dataset is passed by reference, so the caller must supply one; mode goes to the
    // window unchanged.
    Register(QStringLiteral("TFormSearchSP"), [](ChooserCall& c) {
        TFormSearchSP w(FormWindows::mainWindow(), *c.dataSet, c.mode);
        return Prompt::instance().runModal(&w) == QDialog::Accepted;
    });
    // Nothing is handed back except whether the window was accepted.
    Register(QStringLiteral("TFormShowPicture"), [](ChooserCall& c) {
        TFormShowPicture w(FormWindows::mainWindow(), c.deptCode, c.productCode);
        return Prompt::instance().runModal(&w) == QDialog::Accepted;
    });
    // Until the member-card window exists the card number is typed.
    if (!IsRegistered(QStringLiteral("TFormInputCard")))
        Register(QStringLiteral("TFormInputCard"), inputCardNumber);
}

} // namespace

void RegisterMasterDataForms() {
    // Filling this routine is what makes the list import available. The dialog is on the stack and
    // runs modally, so the caller's grid needs to stay valid only for the duration of the call.
    ListImport() = [](QWidget* owner, const QString& importKey, DBGrid* grid) {
        TFormImportData dialog(owner, importKey, grid);
        Prompt::instance().runModal(&dialog);
    };
    // The registry receives factories, not windows: nothing is built until one is called, and each
    // call creates a new window for the given owner. Whether a window is a child or a modal one is
    // fixed by the register function used here.
    FormRegistry& registry = FormRegistry::instance();
    registry.registerChild(QStringLiteral("ZL_BM"),
                           [](QWidget* owner) { return new TFormZL_BM(owner); });
    registry.registerChild(QStringLiteral("ZL_YG"),
                           [](QWidget* owner) { return new TFormZL_YG(owner); });
    registry.registerModal(QStringLiteral("ZL_ZW"),
                           [](QWidget* owner) { return new TFormZL_ZW(owner); });
    registry.registerChild(QStringLiteral("ZL_WLDW"),
                           [](QWidget* owner) { return new TFormZL_WLDW(owner); });
    registry.registerChild(QStringLiteral("ZL_DWLB"),
                           [](QWidget* owner) { return new TFormZL_DWLB(owner); });
    registry.registerModal(QStringLiteral("ZL_HYJB"),
                           [](QWidget* owner) { return new TFormZL_HYJB(owner); });
    registry.registerModal(QStringLiteral("ZL_CZLX"),
                           [](QWidget* owner) { return new TFormZL_CZLX(owner); });
    registry.registerChild(QStringLiteral("ZL_KM"),
                           [](QWidget* owner) { return new TFormZL_KM(owner); });
    registry.registerChild(QStringLiteral("ZL_JSFS"),
                           [](QWidget* owner) { return new TFormZL_JSFS(owner); });
    // The key is ZL_SPZL although the class is TFormZL_SP, so the class name cannot be used to
    // look this window up.
    registry.registerChild(QStringLiteral("ZL_SPZL"),
                           [](QWidget* owner) { return new TFormZL_SP(owner); });
    registry.registerChild(QStringLiteral("ZL_SPLB"),
                           [](QWidget* owner) { return new TFormZL_SPLB(owner); });
    registry.registerModal(QStringLiteral("ZL_YJLX"),
                           [](QWidget* owner) { return new TFormZL_YJLX(owner); });
    registry.registerChild(QStringLiteral("FZ_PriceManager"),
                           [](QWidget* owner) { return new TFormPriceManager(owner); });
    registry.registerChild(QStringLiteral("FZ_ZpcxManager"),
                           [](QWidget* owner) { return new TFormZpcxManager(owner); });
    // An input-card chooser registered before this point is kept; otherwise the plain text prompt
    // takes its place.
    registerChoosers();
    // The master-data windows pick products through the data module's pick-lists.
    ProductPicker::chooseProduct = [](QWidget*) {
        // Uses the same list convention as the stock window's pick-list button. A cancelled choice
        // gives an empty string, and value(0) does the same for an empty list where an index would
        // be out of range.
        QStringList list{QString(), QStringLiteral("0")};
        return TFormDM::ChooseProduct(list) ? list.value(0) : QString();
    };
    // The widget argument is ignored in both hooks, because the data module's pick-lists take no
    // owner.
    ProductPicker::pickProductRow = [](QWidget*, Dataset& rows) {
        return TFormDM::PickProductRow(rows, QString());
    };
}
