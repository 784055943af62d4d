/*
 * Turns a document kind and number taken from a list row into an open window on that document.
 * OpenBill finds the kind in a fixed table, checks the operator's menu right, then takes one of
 * two paths: a modal dialog made by a factory registered under the window class, or a one-instance
 * child window from FormRegistry, whose number box is filled and whose handlers are called by
 * name. Modal factories have to be registered before OpenBill needs them, as a class without one
 * opens nothing.
 */
#include "shell/ui/OpenDJForm.h"

#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/MdiChildForm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QMetaObject>

namespace {

using Opens = BillKind::Opens;

// One row of the fixed table, in literals that BillKinds() converts once. A row with Mdi or
// MdiCombo needs a menuItem, since that is its key in FormRegistry; an empty one works only for
// Modal rows, which are looked up by window instead.
struct KindDef {
    const char* match;
    const char* menuItem;
    const char* caption;
    const char* window;
    Opens opens;
};

// The first match wins: "单" finds the opening-stock bill.
const KindDef kKinds[] = {
    {"QCKCD_ZB,期初库存单", "ZT_SPKC", "期初库存单", "TFormQC_KCD", Opens::MdiCombo},
    {"QCKMD_ZB,期初科目余额单", "ZT_KMYE", "期初科目余额", "TFormQC_KMD", Opens::MdiCombo},
    {"DHD_ZB,采购订货单", "CG_DHD", "采购订货单", "TFormCG_DHD", Opens::Mdi},
    {"RKD_ZB,采购入库单", "CG_RKD", "采购入库单", "TFormCG_RKD", Opens::Mdi},
    {"THD_ZB,采购退货单", "CG_THD", "采购退货单", "TFormCG_THD", Opens::Mdi},
    {"XDD_ZB,销售订货单", "XS_DHD", "销售订货单", "TFormXS_DHD", Opens::Mdi},
    {"XSD_ZB,销售出库单", "XS_XSD", "销售出库单", "TFormXS_XSD", Opens::Mdi},
    {"XTD_ZB,销售退货单", "XS_THD", "销售退货单", "TFormXS_THD", Opens::Mdi},
    {"BHD_ZB,销售补货单", "", "", "TFormXS_BHD", Opens::Modal},
    {"YGD_ZB,验光制镜单", "XS_YGD", "验光制镜单", "TFormXS_YGD", Opens::Modal},
    {"CLD_ZB,拆零单", "KC_CLD", "拆零单", "TFormKC_CLD", Opens::Mdi},
    {"ASS_ZB,组装单", "KC_ZZD", "组装单", "TFormKC_ZZD", Opens::Mdi},
    {"BSD_ZB,报损单", "KC_BSD", "报损单", "TFormKC_BSD", Opens::Mdi},
    {"BYD_ZB,报溢单", "KC_BYD", "报溢单", "TFormKC_BYD", Opens::Mdi},
    {"DBD_ZB,调拨单", "KC_DBD", "调拨单", "TFormKC_DBD", Opens::Mdi},
    {"PDD_ZB,盘点单", "KC_PDD", "盘点单", "TFormKC_PDD", Opens::Mdi},
    {"TZD_ZB,库存调整单", "KC_TZD", "库存调整单", "TFormKC_TZD", Opens::Mdi},
    {"TJD_ZB,调价(促销)单", "KC_TJD", "调价(促销)单", "TFormKC_TJD", Opens::Mdi},
    {"FKD_ZB,付款单", "JS_FKD", "付款单", "TFormJS_FKD", Opens::Mdi},
    {"SKD_ZB,收款单", "JS_SKD", "收款单", "TFormJS_SKD", Opens::Mdi},
    {"HXD_ZB,核销单", "JS_HXD", "核销单", "TFormJS_HXD", Opens::Mdi},
    {"CZD_ZB,充值单", "", "", "TFormJS_CZD", Opens::Modal},
    {"SRD_ZB,收入单", "JS_SRD", "收入单", "TFormJS_SRD", Opens::Mdi},
    {"ZCD_ZB,支出单", "JS_ZCD", "支出单", "TFormJS_ZCD", Opens::Mdi},
    {"ZZD_ZB,取现.存款.转帐单", "JS_ZZD", "取现.存款.转帐单", "TFormJS_ZZD", Opens::Modal},
    {"FSD_ZB,待摊费用发生单", "JS_FSD", "待摊费用发生单", "TFormJS_FSD", Opens::Mdi},
    {"TXD_ZB,待摊费用摊销单", "JS_TXD", "待摊费用摊销单", "TFormJS_TXD", Opens::Mdi},
    {"DFD_ZB,兑现积分单", "", "", "TFormHY_DFD", Opens::Modal},
    {"JBD_ZB,交(接)班单", "", "", "TFormXS204", Opens::Modal},
    {"JZPZ_ZB,记帐凭证", "ZW_JZPZ", "登记记帐凭证", "TFormZW_Jzpz", Opens::Mdi},
};

// Being a local static, the table is built at the first call, so even a registration made during
// static initialisation finds it ready.
QHash<QString, BillWindows::DialogFactory>& modalWindows() {
    static QHash<QString, BillWindows::DialogFactory> table;
    return table;
}

// Puts text into a number box, whether a line edit or a combo.
bool setBoxText(QWidget* form, const char* name, const QString& text) {
    if (auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(name))) {
        edit->setText(text);
        return true;
    }
    if (auto* combo = form->findChild<QComboBox*>(QString::fromLatin1(name))) {
        // A fixed-list combo takes the text only when one of its items matches; otherwise its
        // selection stays, and true is still returned.
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentText(text);
        return true;
    }
    return false;
}

// Calls the window's handler by name (a slot or an invokable of the window).
void callHandler(QObject* form, const char* handler) {
    // A direct call finishes before the next statement, so handlers called in a row run strictly
    // in order. A missing one is logged and skipped.
    if (!QMetaObject::invokeMethod(form, handler, Qt::DirectConnection))
        qWarning("document window %s has no handler %s", form->metaObject()->className(), handler);
}

} // namespace

const QList<BillKind>& BillKinds() {
    static const QList<BillKind> list = [] {
        QList<BillKind> out;
        for (const KindDef& d : kKinds)
            out << BillKind{QString::fromUtf8(d.match), QString::fromLatin1(d.menuItem),
                            QString::fromUtf8(d.caption), QString::fromLatin1(d.window), d.opens};
        return out;
    }();
    return list;
}

const BillKind* FindBillKind(const QString& billName) {
    if (billName.isEmpty())
        return nullptr;
    // A partial name goes to the earliest row holding it: "退货单" gives CG_THD, because the purchase
    // return stands before the sales return, which needs "销售退货单" or "XTD_ZB". The pointer refers
    // into the static list and stays valid.
    for (const BillKind& k : BillKinds())
        if (k.matchText.contains(billName, Qt::CaseSensitive))
            return &k;
    return nullptr;
}

bool MenuRightDenied(const QString& menuItem, const QString& caption) {
    if (IsAdministrator(LoginName))
        return false;
    QString list;
    // Tells a failed read from a truly empty list: both leave list empty, yet an empty one allows
    // everything, while a failure or a null FormDM must refuse.
    bool readFailed = !FormDM;
    if (FormDM) {
        try {
            list = FormDM->MainConnection
                       .scalar(QStringLiteral("select QX_CD from BM_YG where BM=?"), {UserCode})
                       .toString();
        } catch (const DbError&) {
            readFailed = true;
        }
    }
    // A list that cannot be read grants nothing.
    if (!readFailed && list.trimmed().isEmpty())
        return false;
    if (!readFailed && TFormDM::RightsContain(list, menuItem))
        return false;
    Prompt::instance().message(
        FormWindows::mainWindow(),
        QStringLiteral("对不起，您没有[") + caption +
            QStringLiteral("]操作权限！\n\n请在[系统维护->权限设置->菜单]中设置！"),
        QStringLiteral("提示"), MB::OK | MB::ICONWARNING);
    return true;
}

void OpenBill(const QString& billName, const QString& billNo) {
    if (billName.isEmpty() || billNo.isEmpty())
        return;
    const BillKind* kind = FindBillKind(billName);
    if (!kind)
        return;
    // Kinds with no menu item, such as 充值单, open without a right check.
    if (!kind->menuItem.isEmpty() && MenuRightDenied(kind->menuItem, kind->caption))
        return;
    QWidget* owner = FormWindows::mainWindow();
    if (kind->opens == Opens::Modal) {
        QDialog* dialog = BillWindows::createDialog(kind->window, owner, billNo);
        if (dialog)
            FormRegistry::runAndFree(dialog);
        return;
    }
    FormRegistry& registry = FormRegistry::instance();
    if (registry.mode(kind->menuItem) != FormRegistry::Mode::MdiChild)
        return;
    MdiChildForm* form = registry.openChild(kind->menuItem, owner);
    if (!form)
        return;
    // Events queued while the window opened run now, before the number is entered; one of them may
    // close the window, hence the check that follows.
    QCoreApplication::processEvents();
    if (form->isClosed())
        return;
    // The text goes in first, then the handlers run as if the operator had typed the number and
    // left the box.
    if (kind->opens == Opens::MdiCombo) {
        setBoxText(form, "ComboBox1", billNo);
        callHandler(form, "ComboBox1Change");
        callHandler(form, "ComboBox1Exit");
    } else {
        setBoxText(form, "Edit_ID", billNo);
        callHandler(form, "Edit_IDExit");
    }
}

// Registering a class again replaces its factory.
void BillWindows::registerModal(const QString& windowClass, DialogFactory factory) {
    modalWindows().insert(windowClass, std::move(factory));
}

void BillWindows::unregister(const QString& windowClass) {
    modalWindows().remove(windowClass);
}

QStringList BillWindows::classes() {
    QStringList names = modalWindows().keys();
    names.sort();
    return names;
}

bool BillWindows::contains(const QString& windowClass) {
    return modalWindows().contains(windowClass);
}

QDialog* BillWindows::createDialog(const QString& windowClass, QWidget* owner,
                                   const QString& billNo) {
    const auto it = modalWindows().constFind(windowClass);
    // An empty std::function can be registered; calling it would throw, so it counts as missing
    // here although contains() reports it.
    if (it == modalWindows().constEnd() || !*it)
        return nullptr;
    return (*it)(owner, billNo);
}

void BillWindows::clear() {
    modalWindows().clear();
}
