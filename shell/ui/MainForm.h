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

    // The menu handlers, in menu order (MainMenu.cpp's table names each item's handler).
    void XT_OptionClick(QObject* sender = nullptr);
    void ZT_ClearClick(QObject* sender = nullptr);
    void ZT_SPKCClick(QObject* sender = nullptr);
    void ZT_WLYEClick(QObject* sender = nullptr);
    void ZT_KMYEClick(QObject* sender = nullptr);
    void XT_ZTQYClick(QObject* sender = nullptr);
    void XT_ChangeZTClick(QObject* sender = nullptr);
    void XT_BackupClick(QObject* sender = nullptr);
    void XT_RestoreClick(QObject* sender = nullptr);
    void XT_JKClick(QObject* sender = nullptr);
    void XT_InOutClick(QObject* sender = nullptr);
    void XT_JZClick(QObject* sender = nullptr);
    void XT_ChangePassClick(QObject* sender = nullptr);
    void XT_ReLoginClick(QObject* sender = nullptr);
    void XT_QXClick(QObject* sender = nullptr);
    void XT_DJGSClick(QObject* sender = nullptr);
    void XT_BBGSClick(QObject* sender = nullptr);
    void XT_PrinterSetupClick(QObject* sender = nullptr);
    void XT_UpdateSoftClick(QObject* sender = nullptr);
    void XT_UpdateDBClick(QObject* sender = nullptr);
    void XT_LockScreenClick(QObject* sender = nullptr);
    void XT_ProtectClick(QObject* sender = nullptr);
    void ZL_BMClick(QObject* sender = nullptr);
    void ZL_ZWClick(QObject* sender = nullptr);
    void ZL_YGClick(QObject* sender = nullptr);
    void ZL_DWLBClick(QObject* sender = nullptr);
    void ZL_HYJBClick(QObject* sender = nullptr);
    void ZL_CZLXClick(QObject* sender = nullptr);
    void ZL_WLDWClick(QObject* sender = nullptr);
    void ZL_YJLXClick(QObject* sender = nullptr);
    void ZL_SPLBClick(QObject* sender = nullptr);
    void ZL_SPZLClick(QObject* sender = nullptr);
    void ZL_KMClick(QObject* sender = nullptr);
    void ZL_JSFSClick(QObject* sender = nullptr);
    void ZL_PYClick(QObject* sender = nullptr);
    void CG_DHDClick(QObject* sender = nullptr);
    void CG_RKDClick(QObject* sender = nullptr);
    void CG_THDClick(QObject* sender = nullptr);
    void XS_YGDClick(QObject* sender = nullptr);
    void XS_DHDClick(QObject* sender = nullptr);
    void XS_XSDClick(QObject* sender = nullptr);
    void XS_THDClick(QObject* sender = nullptr);
    void KC_DBDClick(QObject* sender = nullptr);
    void KC_DRQRClick(QObject* sender = nullptr);
    void KC_BSDClick(QObject* sender = nullptr);
    void KC_BYDClick(QObject* sender = nullptr);
    void KC_PDDClick(QObject* sender = nullptr);
    void KC_CLDClick(QObject* sender = nullptr);
    void KC_ZZDClick(QObject* sender = nullptr);
    void KC_TJDClick(QObject* sender = nullptr);
    void KC_TZDClick(QObject* sender = nullptr);
    void JS_SKDClick(QObject* sender = nullptr);
    void JS_FKDClick(QObject* sender = nullptr);
    void JS_HXDClick(QObject* sender = nullptr);
    void JS_SRDClick(QObject* sender = nullptr);
    void JS_ZCDClick(QObject* sender = nullptr);
    void JS_ZZDClick(QObject* sender = nullptr);
    void JS_FSDClick(QObject* sender = nullptr);
    void JS_TXDClick(QObject* sender = nullptr);
    void CG_DD_HZBClick(QObject* sender = nullptr);
    void CG_DD_MXBClick(QObject* sender = nullptr);
    void CG_KD_HZBClick(QObject* sender = nullptr);
    void CG_KD_MXBClick(QObject* sender = nullptr);
    void CG_JJFXClick(QObject* sender = nullptr);
    void CX_LSZ_CGClick(QObject* sender = nullptr);
    void XS_DD_HZBClick(QObject* sender = nullptr);
    void XS_DD_MXBClick(QObject* sender = nullptr);
    void XS_KD_HZBClick(QObject* sender = nullptr);
    void XS_KD_MXBClick(QObject* sender = nullptr);
    void XS_KD_RBBClick(QObject* sender = nullptr);
    void XS_SK_MXBClick(QObject* sender = nullptr);
    void XS_LXBClick(QObject* sender = nullptr);
    void XS_ZXClick(QObject* sender = nullptr);
    void XS_TCClick(QObject* sender = nullptr);
    void XS_GHSXSFXClick(QObject* sender = nullptr);
    void CX_LSZ_XSClick(QObject* sender = nullptr);
    void KC_KCMXClick(QObject* sender = nullptr);
    void KC_KCFXClick(QObject* sender = nullptr);
    void KC_KCBJClick(QObject* sender = nullptr);
    void KC_DBMXBClick(QObject* sender = nullptr);
    void KC_ZJBDBClick(QObject* sender = nullptr);
    void KC_TZClick(QObject* sender = nullptr);
    void JS_SFKHZBClick(QObject* sender = nullptr);
    void JS_SFKMXBClick(QObject* sender = nullptr);
    void JS_SFKFXBClick(QObject* sender = nullptr);
    void JS_YSYFKMXBClick(QObject* sender = nullptr);
    void JS_YSYFKFXBClick(QObject* sender = nullptr);
    void CX_FindDJClick(QObject* sender = nullptr);
    void CX_WJQDJQCClick(QObject* sender = nullptr);
    void FA_AddClick(QObject* sender = nullptr);
    void FA_CutClick(QObject* sender = nullptr);
    void FA_EditClick(QObject* sender = nullptr);
    void FA_InputWorkClick(QObject* sender = nullptr);
    void FA_DepreciationClick(QObject* sender = nullptr);
    void FA_ListClick(QObject* sender = nullptr);
    void FA_ChangesClick(QObject* sender = nullptr);
    void ZW_JZPZClick(QObject* sender = nullptr);
    void ZW_MakeJzpzClick(QObject* sender = nullptr);
    void ZW_JZClick(QObject* sender = nullptr);
    void ZW_PZCXClick(QObject* sender = nullptr);
    void ZW_ZZClick(QObject* sender = nullptr);
    void ZW_MXZClick(QObject* sender = nullptr);
    void ZW_KMYEBClick(QObject* sender = nullptr);
    void ZW_KMSSPHBClick(QObject* sender = nullptr);
    void ZW_LRBClick(QObject* sender = nullptr);
    void ZW_ZCFZBClick(QObject* sender = nullptr);
    void FZ_YGZJClick(QObject* sender = nullptr);
    void FZ_HFTXClick(QObject* sender = nullptr);
    void FZ_FCTXClick(QObject* sender = nullptr);
    void FZ_HYClick(QObject* sender = nullptr);
    void FZ_JBClick(QObject* sender = nullptr);
    void FZ_PriceManagerClick(QObject* sender = nullptr);
    void FZ_ZpcxManagerClick(QObject* sender = nullptr);
    void FZ_DJQClick(QObject* sender = nullptr);
    void FZ_PrintTMClick(QObject* sender = nullptr);
    void FZ_PrintJQClick(QObject* sender = nullptr);
    void FZ_KQClick(QObject* sender = nullptr);
    void FZ_GZClick(QObject* sender = nullptr);
    void FZ_SendSMSClick(QObject* sender = nullptr);
    void FZ_MSGClick(QObject* sender = nullptr);
    void FZ_RemindClick(QObject* sender = nullptr);
    void FZ_SystemLogClick(QObject* sender = nullptr);
    void FZ_JSQClick(QObject* sender = nullptr);
    void FZ_FXQClick(QObject* sender = nullptr);
    void Help_HelpClick(QObject* sender = nullptr);
    void Help_OperationGuideClick(QObject* sender = nullptr);
    void Help_RjylClick(QObject* sender = nullptr);
    void Help_AboutClick(QObject* sender = nullptr);
    void TB_ExitClick(QObject* sender = nullptr);

    // Runs the handler of a menu item by its code (navigator links); false for an unknown code.
    bool RunMenuItem(const QString& code);

    // True when closing should offer a backup: always for an embedded account set; for a server
    // account set only on the database server's own machine.
    static bool OffersBackupOnExit();

    // Widgets and state, for the services and the tests.
    QAction* menuItem(const QString& code) const;
    QMenu* topMenu(const QString& code) const;
    QMenuBar* mainMenu() const { return mainMenu_; }
    QAction* toolButton(const QString& handlerCode) const;
    QToolBar* toolBar() const { return toolBar_; }
    QTabBar* Pc() const { return pc_; }
    QMdiArea* clientArea() const { return clientArea_; }
    QWidget* topPanel() const { return topPanel_; }
    QString statusPanel(int index) const;
    QMdiSubWindow* navigatorWindow() const;
    QTimer* StartupTimer() const { return startupTimer_; }
    // Set by "软件升级" (the item's Tag 88): the updater starts when the window has closed.
    bool updateRequested() const { return updateRequested_; }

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
