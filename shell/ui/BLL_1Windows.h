#pragma once

#include <QString>

class Dataset;
class QComboBox;
class QLabel;
class QObject;
class QTreeWidget;
class QWidget;

// The widget forms of the shared list routines (shell/business/BLL_1.h): page buttons and
// label, search-field boxes and category trees. Tree nodes keep their code or marker in
// Qt::UserRole and the image indexes of the data module's tree images in the next two roles.
namespace CategoryTreeRoles {
constexpr int Data = 0x0100;          // Qt::UserRole
constexpr int Image = 0x0101;         // 3 for category nodes
constexpr int SelectedImage = 0x0102; // 4 for category nodes
} // namespace CategoryTreeRoles

// The page label "第n页 共m页 记录总数：r" and the four page buttons by the page state.
void ShowPageInfo(QWidget* firstButton, QWidget* priorButton, QWidget* nextButton,
                  QWidget* lastButton, QLabel* infoLabel, int pageSize, int pageNo, int pageCount,
                  int recordCount);

void FillPartnerSearchFields(QComboBox* combo, int kind);
void FillProductSearchFields(QComboBox* combo, bool noAttr5);

void BuildPartnerCategoryTree(QTreeWidget* tree, const QString& rootCaption, int partnerType,
                              int mode);
// Adds the child categories of the selected node when it has none; a null sender reloads them.
// parentCode "" means the selected node's own code.
void ExpandPartnerCategory(QObject* sender, QTreeWidget* tree, int partnerType,
                           const QString& parentCode, bool onlyEnabled);
// The tree's "Tag" property is ControlTag::Filling while it is being built (selection events
// are to be ignored).
void BuildCategoryTree(QTreeWidget* tree, const QString& rootData, const QString& rootCaption,
                       const QString& parentCode, bool onlyEnabled, bool showUnclassified,
                       const QString& table, const QString& where);
void ExpandCategory(QObject* sender, QTreeWidget* tree, const QString& parentCode, bool onlyEnabled,
                    const QString& table, const QString& where);

// Moves dataSet to the prior ("P") or next ("N") record and enables the buttons by the new
// position; without a dataset both buttons are hidden.
void StepRecord(QWidget* priorButton, QWidget* nextButton, Dataset* dataSet,
                const QString& direction);
