/*
 * Sets up the shared row picker for partners: caption, object name and a header mode in which
 * users cannot resize columns by hand.
 */
#include "masterdata/ui/ShowWLDWForm.h"

#include "platform/ui/qt/DBGrid.h"

#include <QHeaderView>

TFormShowWLDW::TFormShowWLDW(QWidget* owner)
    : RowPickDialog(owner, QStringLiteral("<<往来单位>>选择")) {
    setObjectName(QStringLiteral("FormShowWLDW"));
    // The columns share the window's width.
    DBGridEh1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

TFormShowWLDW::~TFormShowWLDW() = default;
