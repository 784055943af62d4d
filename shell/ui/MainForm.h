#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QAction;
class QDialog;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QTabBar;
class QTimer;
class QToolBar;

// Menu items whose handler only opens the item's window (or runs it modally).
// clang-format off
#define TFORMMAIN_PLAIN_ITEMS(X) \
    X(ZT_Clear) X(ZT_SPKC) X(ZT_WLYE) X(ZT_KMYE) X(XT_Backup) X(XT_JK) X(XT_InOut) \
    X(XT_ChangePass) X(XT_QX) X(XT_DJGS) X(XT_BBGS) X(XT_LockScreen) X(ZL_BM) X(ZL_ZW) X(ZL_YG) \
    X(ZL_DWLB) X(ZL_HYJB) X(ZL_CZLX) X(ZL_WLDW) X(ZL_YJLX) X(ZL_SPLB) X(ZL_SPZL) X(ZL_KM) \
    X(ZL_JSFS) X(ZL_PY) X(CG_DHD) X(CG_RKD) X(CG_THD) X(XS_YGD) X(XS_DHD) X(XS_XSD) X(XS_THD) \
    X(KC_DBD) X(KC_DRQR) X(KC_BSD) X(KC_BYD) X(KC_PDD) X(KC_CLD) X(KC_ZZD) X(KC_TJD) X(KC_TZD) \
    X(JS_SKD) X(JS_FKD) X(JS_HXD) X(JS_SRD) X(JS_ZCD) X(JS_ZZD) X(JS_FSD) X(JS_TXD) X(CG_DD_HZB) \
    X(CG_DD_MXB) X(CG_KD_HZB) X(CG_KD_MXB) X(CG_JJFX) X(CX_LSZ_CG) X(XS_DD_HZB) X(XS_DD_MXB) \
    X(XS_KD_HZB) X(XS_KD_MXB) X(XS_KD_RBB) X(XS_SK_MXB) X(XS_LXB) X(XS_ZX) X(XS_TC) \
    X(XS_GHSXSFX) X(CX_LSZ_XS) X(KC_KCMX) X(KC_KCFX) X(KC_KCBJ) X(KC_DBMXB) X(KC_ZJBDB) X(KC_TZ) \
    X(JS_SFKHZB) X(JS_SFKMXB) X(JS_SFKFXB) X(JS_YSYFKMXB) X(JS_YSYFKFXB) X(CX_FindDJ) \
    X(CX_WJQDJQC) X(FA_Add) X(FA_Cut) X(FA_Edit) X(FA_InputWork) X(FA_Depreciation) X(FA_List) \
    X(FA_Changes) X(ZW_JZPZ) X(ZW_MakeJzpz) X(ZW_PZCX) X(ZW_ZZ) X(ZW_MXZ) X(ZW_KMYEB) \
    X(ZW_KMSSPHB) X(ZW_LRB) X(ZW_ZCFZB) X(FZ_YGZJ) X(FZ_HFTX) X(FZ_FCTX) X(FZ_HY) \
    X(FZ_PriceManager) X(FZ_ZpcxManager) X(FZ_DJQ) X(FZ_PrintTM) X(FZ_PrintJQ) X(FZ_KQ) X(FZ_GZ) \
    X(FZ_SendSMS) X(FZ_MSG) X(FZ_SystemLog) X(FZ_FXQ) X(Help_OperationGuide) X(Help_Rjyl) \
    X(Help_About)

// Menu items whose handler does more than open a window.
#define TFORMMAIN_SPECIAL_ITEMS(X) \
    X(XT_Option) X(XT_ZTQY) X(XT_ChangeZT) X(XT_Restore) X(XT_JZ) X(XT_ReLogin) \
    X(XT_PrinterSetup) X(XT_UpdateSoft) X(XT_UpdateDB) X(XT_Protect) X(FZ_JB) X(FZ_Remind) \
    X(FZ_JSQ) X(ZW_JZ) X(Help_Help)
// clang-format on

// The back-office main window: the menus, the tool buttons, the tab bar of the open child
// windows over the client area, and the status bar. Every piece of work starts from one of its
// menu handlers (XS_XSDClick for the item XS_XSD), reached from the menu, a tool button, a
// short-cut key or a navigator link; a handler does nothing while its item is disabled.
class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // Window events.
    void FormCreate();
    // True when the window may close; asks the exit or backup question.
    bool FormCloseQuery();
    void FormClose();
    void PcChange(int index);
    void PcMouseUp(Qt::MouseButton button, int index);
    // Run once by the start-up timer.
    void StartupTimerTimer();

    void UpdateCaption();
    void ApplyMenuRights();
    void ShowNavigator();

#define TFORMMAIN_DECLARE_HANDLER(code) void code##Click(QObject* sender = nullptr);
    TFORMMAIN_PLAIN_ITEMS(TFORMMAIN_DECLARE_HANDLER)
    TFORMMAIN_SPECIAL_ITEMS(TFORMMAIN_DECLARE_HANDLER)
#undef TFORMMAIN_DECLARE_HANDLER
    void TB_ExitClick(QObject* sender = nullptr);

    // Runs the handler of a menu item by its code (navigator links); false for an unknown code.
    bool RunMenuItem(const QString& code);

    // True when closing should offer a backup: always for an embedded account set; for a server
    // account set only on the database server's own machine.
    static bool OffersBackupOnExit();

    // Widgets and state, for the services and the tests.
    QAction* menuItem(const QString& code) const;
    QMenu* topMenu(const QString& code) const;
    QMenuBar* mainMenu() const {
        return mainMenu_;
    }
    QAction* toolButton(const QString& handlerCode) const;
    QToolBar* toolBar() const {
        return toolBar_;
    }
    QTabBar* Pc() const {
        return pc_;
    }
    QMdiArea* clientArea() const {
        return clientArea_;
    }
    QWidget* topPanel() const {
        return topPanel_;
    }
    QString statusPanel(int index) const;
    QMdiSubWindow* navigatorWindow() const;
    QTimer* StartupTimer() const {
        return startupTimer_;
    }
    // Set by "软件升级" (the item's Tag 88): the updater starts when the window has closed.
    bool updateRequested() const {
        return updateRequested_;
    }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void recordPlacementMeasures();
    // The handler rule: the item's own enabled state decides, unless the item has no rights
    // check in its handler.
    bool itemRuns(const char* code) const;
    void openItem(const char* code);
    // Runs a modal item's dialog; false when the item may not run or has no window yet.
    bool runModalItem(const char* code, const std::function<void(QDialog*, int)>& inspect = {});
    // Child windows other than the navigator.
    int openChildCount() const;
    void setOperatorPanel();
    bool itemHasWindow(const QString& code) const;

    QWidget* topPanel_ = nullptr;
    QMenuBar* mainMenu_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QTabBar* pc_ = nullptr;
    QMdiArea* clientArea_ = nullptr;
    QLabel* panels_[4] = {nullptr, nullptr, nullptr, nullptr};
    QTimer* startupTimer_ = nullptr;
    QHash<QString, QAction*> items_;
    QHash<QString, QMenu*> menus_;
    QHash<QString, QAction*> toolButtons_;
    QPointer<QMdiSubWindow> navigator_;
    QPointer<QDialog> startupRemind_;
    bool collectingStartupWindows_ = false;
    bool closeWithoutQuestion_ = false;
    bool updateRequested_ = false;
    bool closing_ = false;
    bool shown_ = false;
};

// The main window while the program runs (one per process).
extern TFormMain* FormMain;

// Start-up after a successful login: creates the main window, gives its first tab the
// navigator page, shows it maximised and starts the one-shot start-up timer. The caller runs
// the event loop; the program ends when the window has closed (the window frees itself).
TFormMain* ShowMainWindow();
