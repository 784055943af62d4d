#pragma once

#include <QString>

class Dataset;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

// The paging of a partner list window (partners, members): the page size, the current page and
// what the last query found, with the controls that show and move them.
class PartnerPaging {
public:
    int size = 0;
    int no = 1;
    int count = 0;
    int records = 0;

    QLineEdit* sizeEdit = nullptr;
    QLabel* info = nullptr;
    QPushButton* first = nullptr;
    QPushButton* prior = nullptr;
    QPushButton* next = nullptr;
    QPushButton* last = nullptr;

    // Adds "每页显示行数", the page size edit, the page label and the four page buttons to row.
    void addControls(QWidget* footer, QHBoxLayout* row);

    void toFirst() { no = 1; }
    void toPrior();
    void toNext();
    void toLast();
    // Takes the typed page size (back to page 1 when it changed); false when it stays.
    bool takeTypedSize();
    // After the page is read: an unpaged list is one page of all its rows; then the label and
    // the buttons show where the list is.
    void showPage(const Dataset& rows);
};

// Makes the node of key in tree current; false when no node has that key.
bool selectPartnerCategoryNode(QTreeWidget* tree, const QString& key);
