// The chooser wrappers: every pick-list window is opened through these routines, which hand the
// caller's arguments to the registered window and copy its choice back.
#include "platform/db/DatasetFields.h"
#include "platform/db/SqlQuote.h"
#include "shell/datamodule/ChooserWindows.h"
#include "shell/datamodule/DMForm.h"

#include <QCoreApplication>

namespace {

// Runs the window and lets pending window messages run, so the caller's window repaints
// before it goes on (also when the window failed).
bool runChooser(const QString& window, ChooserCall& call) {
    // A destructor covers both the normal return and an exception from Run. processEvents may also
    // deliver clicks and timers, so other code of the program can run before the caller gets its
    // answer.
    struct Repaint {
        ~Repaint() { QCoreApplication::processEvents(); }
    } repaint;
    return ChooserWindows::Run(window, call);
}

// code and name are written only after OK; a cancelled window leaves the caller's values as they
// were.
bool chooseCodeAndName(const QString& window, ChooserCall& call, QString& code, QString& name) {
    if (!runChooser(window, call))
        return false;
    code = call.code;
    name = call.name;
    return true;
}

// Shows exactly the fields listed, with their captions and display widths.
void showOnly(Dataset& rows, const QList<std::tuple<const char*, QString, int>>& shown) {
    // Hiding comes first and covers every field that has a definition; the listed ones are then
    // switched on again. A width of 0 keeps the display width the field already has.
    DatasetFields& fields = DatasetFields::of(rows);
    for (const QString& name : rows.fieldNames())
        if (FieldDef* def = fields.field(name))
            def->visible = false;
    for (const auto& [field, caption, width] : shown) {
        FieldDef& def = fields.define(QLatin1String(field));
        def.displayLabel = caption;
        if (width > 0)
            def.displayWidth = width;
        def.visible = true;
    }
}

} // namespace

bool TFormDM::ChooseProduct(QStringList& List) {
    ChooserCall call;
    // The window works on the caller's own list through this pointer, so there is nothing to copy
    // back afterwards.
    call.list = &List;
    return runChooser(QStringLiteral("TFormChoiceSP"), call);
}

bool TFormDM::ChooseStockProduct(QStringList& List) {
    ChooserCall call;
    call.list = &List;
    return runChooser(QStringLiteral("TFormChoiceSP_KC"), call);
}

bool TFormDM::ChoosePartner(QString& Code, QString& Name, const QString& Kind) {
    ChooserCall call;
    call.kind = Kind;
    return chooseCodeAndName(QStringLiteral("TFormChoiceWldw"), call, Code, Name);
}

bool TFormDM::ChooseCode(QString& Code, QString& Name, const QString& Caption, const QString& Table,
                         const QString& Filter) {
    ChooserCall call;
    call.caption = Caption;
    call.table = Table;
    call.filter = Filter;
    return chooseCodeAndName(QStringLiteral("TFormChoiceCode"), call, Code, Name);
}

bool TFormDM::ChooseEmployee(QString& Code, QString& Name, const QString& Caption,
                             const QString& DeptCode, const QString& Filter) {
    ChooserCall call;
    call.caption = Caption;
    call.deptCode = DeptCode;
    call.filter = Filter;
    return chooseCodeAndName(QStringLiteral("TFormChoiceYG"), call, Code, Name);
}

bool TFormDM::ChooseDepartment(QString& Code, QString& Name) {
    ChooserCall call;
    return chooseCodeAndName(QStringLiteral("TFormChoiceBM"), call, Code, Name);
}

// OK without a member code counts as cancelled, and both arguments keep their values. The card
// number comes back in the call's name member.
bool TFormDM::InputMemberCard(QString& MemberCode, QString& CardNo) {
    ChooserCall call;
    if (!runChooser(QStringLiteral("TFormInputCard"), call) || call.code.isEmpty())
        return false;
    MemberCode = call.code;
    CardNo = call.name;
    return true;
}

// The choice is the dataset's current row, not a returned value. No rows gives false and a single
// row gives true, both without a window; from two rows on the window decides.
bool TFormDM::PickProductRow(Dataset& DataSet, const QString& PriceColumns) {
    if (!DataSet.isOpen() || DataSet.isEmpty())
        return false;
    if (DataSet.recordCount() < 2)
        return true;
    // Prepared once: a dataset whose captions were set keeps the caller's look.
    if (DatasetFields::of(DataSet).caption(QStringLiteral("BM")) == QLatin1String("BM"))
        showOnly(DataSet, {{"BM", QStringLiteral("商品编码"), 15},
                           {"MC", QStringLiteral("商品名称"), 30},
                           {"SX01", AttrLabel1, 20},
                           {"SX02", AttrLabel2, 20},
                           {"JLDW", QStringLiteral("单位"), 4}});
    // Has to follow showOnly, which makes every defined field invisible. "A,B" is passed on as
    // "A,B,LSJ"; a blank list skips the call.
    if (!PriceColumns.trimmed().isEmpty())
        ShowPriceFields(DataSet, PriceColumns + QStringLiteral(",LSJ"));
    ChooserCall call;
    call.dataSet = &DataSet;
    if (!runChooser(QStringLiteral("TFormShowSP"), call)) {
        // After a cancel the dataset is closed, so the caller cannot go on with a row nobody
        // chose.
        DataSet.close();
        return false;
    }
    return true;
}

// Drops rows by the operator's rights, lets the operator pick when two or more are left, then
// reloads the query with that one partner. Except for a closed or empty query at the start, the
// original result set is gone afterwards, also after a cancel.
bool TFormDM::PickPartnerRow(Dataset& Query) {
    if (!Query.isOpen() || Query.isEmpty())
        return false;
    // Rows the operator may not see go before anything is decided; the deletions stay in
    // memory and are never written.
    const bool hideMembers = DenyOther(nullptr, QStringLiteral("HY_SEE"), false);
    const bool hideSuppliers = DenyOther(nullptr, QStringLiteral("SEE_GHS"), false);
    if (hideMembers || hideSuppliers) {
        // Runs from the last row to the first because a removal renumbers only the rows behind it:
        // with row 3 of 4 removed, the old row 4 becomes 3 and the loop goes on at 2.
        for (int row = Query.recordCount(); row >= 1; --row) {
            Query.setRecNo(row);
            const int kind = Query.asInteger(QStringLiteral("DWLX"));
            if ((hideMembers && kind == 3) || (hideSuppliers && kind == 1))
                Query.remove();
        }
        // Makes a remaining row current, since the partner's code is read from the current row
        // below, also when no window is shown.
        Query.first();
    }
    // A single remaining partner counts as chosen without asking; with none left the answer is
    // false.
    bool chosen = !Query.isEmpty();
    if (Query.recordCount() >= 2) {
        showOnly(Query, {{"BM", QStringLiteral("编码"), 0},
                         {"MC", QStringLiteral("名称"), 30},
                         {"DZ", QStringLiteral("地址"), 30},
                         {"DH", QStringLiteral("电话"), 20},
                         {"SJ", QStringLiteral("手机"), 20}});
        ChooserCall call;
        call.dataSet = &Query;
        chosen = runChooser(QStringLiteral("TFormShowWLDW"), call);
    }
    // The query holds exactly the partner that is current, whatever the answer.
    const QString code = Query.isEmpty() ? QString() : Query.asString(QStringLiteral("BM"));
    // The code was read before this because closing gives up the rows. The old parameters go too,
    // as the new statement has none.
    Query.close();
    Query.clearParams();
    // With no partner left the query is still opened, so the caller finds its columns but no
    // partner with a code. Otherwise the code goes into the statement as a quoted literal.
    Query.setSql(code.isEmpty()
                     ? QStringLiteral("select * from BM_WLDW where BM is null")
                     : QStringLiteral("select * from BM_WLDW where BM=") + sqlQuote(code));
    Query.open();
    return chosen;
}

// Gives no answer: the window works on the caller's dataset directly, and whether it closed with
// OK is not passed on.
void TFormDM::SearchProduct(Dataset& Query, int Mode) {
    ChooserCall call;
    call.dataSet = &Query;
    call.mode = Mode;
    runChooser(QStringLiteral("TFormSearchSP"), call);
}

void TFormDM::ShowPicture(const QString& ProductCode, const QString& DeptCode) {
    if (ProductCode.isEmpty())
        return;
    ChooserCall call;
    call.productCode = ProductCode;
    call.deptCode = DeptCode;
    runChooser(QStringLiteral("TFormShowPicture"), call);
}

bool TFormDM::ChooseAccount(const QString& classTab, const QString& preselectName,
                            QString& accountCode, QString& fullName) {
    ChooserCall call;
    call.kind = classTab;
    call.filter = preselectName;
    if (!runChooser(QStringLiteral("TFormChoiceKM"), call))
        return false;
    // The window answers with the whole path, and the account itself is its last part:
    // "1001,100101" gives "100101". A path without a comma is taken whole.
    accountCode = call.code.split(QLatin1Char(',')).last();
    fullName = call.name;
    return true;
}

// Uses the same window as ChooseAccount but keeps every level, "1001,100101" becoming the two
// entries "1001" and "100101", and also returns the auxiliary kind. Nothing is preselected.
bool TFormDM::ChooseAccountPath(const QString& classTab, QStringList& idPath, QString& fullName,
                                QString& auxKind) {
    ChooserCall call;
    call.kind = classTab;
    if (!runChooser(QStringLiteral("TFormChoiceKM"), call))
        return false;
    // An empty path gives a list with one empty entry, not an empty list.
    idPath = call.code.split(QLatin1Char(','));
    fullName = call.name;
    auxKind = call.auxKind;
    return true;
}

bool TFormDM::ChooseAuxAccounting(QString& code, QString& name, const QString& kind,
                                  const QString& initialCode) {
    ChooserCall call;
    call.kind = kind;
    // The window receives the initial code in the same member that carries search texts for the
    // other choosers.
    call.filter = initialCode;
    return chooseCodeAndName(QStringLiteral("TFormChoiceFzhs"), call, code, name);
}
