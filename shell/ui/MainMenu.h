#pragma once

#include <QVector>

class QObject;
class TFormMain;

// The back-office main menu as data: every item in menu order with its caption, how its handler
// works and the handler itself. The main window builds its menus from it; tool buttons, short-cut
// keys and navigator links find their handlers here.
struct MainMenuItem {
    using Handler = void (TFormMain::*)(QObject* sender);

    enum How : char {
        TopMenu = 'T',
        SubMenu = 'S',
        Separator = '-',
        OneInstance = 'I', // an MDI child with one live instance and a tab
        Modal = 'M',
        Action = 'A', // no window of the system
    };
    const char* code;    // component name; empty for a separator
    const char* caption; // shown text with its accelerator
    const char* parent;  // code of the top menu or sub-menu holding the item
    How how;
    bool rightsInHandler; // false: the handler runs even when the item is disabled
    Handler handler;      // nullptr for top menus, sub-menus and separators
};

const QVector<MainMenuItem>& mainMenuItems();
// The item with that code, or nullptr.
const MainMenuItem* findMainMenuItem(const char* code);
