/*
 * Builds the back office's main window and runs it until the program closes. Menu rows and toolbar
 * rows become actions keyed by item code; a click runs a handler, and most handlers pass that code
 * to openItem or runModalItem, which check itemRuns and let FormRegistry make the window.
 * ApplyMenuRights stores each item's permission, and UpdateCaption refreshes the title and status
 * panels from the global login state. The tab bar and the MDI area are published to the
 * form-window helpers, which place child windows and link tabs to them. ShowMainWindow fixes the
 * start order; closeEvent asks first and then shuts down.
 */
#include "shell/ui/MainForm.h"

#include "platform/core/ProgramFolder.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/GuardedApplication.h"
#include "platform/ui/qt/ReportPreview.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/FormPlacement.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/MdiChildForm.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#ifndef OPTICAL_UPDATE_URL
#define OPTICAL_UPDATE_URL ""
#endif

// Set by ShowMainWindow once the constructor has returned, so code that runs during construction
// still finds nullptr here. The destructor resets it only when it still points to the dying
// window.
TFormMain* FormMain = nullptr;

namespace {

// In pixels. The panel height is fixed, so it is already right when the constructor measures the
// window for FormPlacement, before anything has been laid out.
const int kTopPanelHeight = 50;
const int kStatusPanelWidth = 150;
const QColor kClientColour(0, 128, 128); // teal

// The handler of a menu item, or nullptr.
MainMenuItem::Handler handlerOf(const QString& code) {
    // The Latin-1 bytes are a temporary that lives until the end of this statement, so the pointer
    // passed here is good for the lookup alone and must not be stored.
    const MainMenuItem* item = findMainMenuItem(code.toLatin1().constData());
    return item ? item->handler : nullptr;
}

// One toolbar button. The handler code has three uses: it is the key in toolButtons_, the tail of
// the action's object name after "tb_", and the menu code looked up when the button is clicked.
struct ToolButtonDef {
    const char* hint;
    const char* handler; // menu item code, or TB_Exit
    const char* glyph;   // the character drawn on the button
    QRgb colour;
};

// The order of the rows is the order of the buttons from left to right. Colours are 0xRRGGBB:
// 0x2e7d32 is red 46, green 125, blue 50. A code without a menu handler would still get a button,
// but clicking it would do nothing.
const ToolButtonDef kToolButtons[] = {
    {"采购入库单", "CG_RKD", "入", 0x2e7d32},
    {"销售出库单", "XS_XSD", "出", 0xc62828},
    {"调拨单", "KC_DBD", "调", 0x6a1b9a},
    {"验光制镜", "FZ_YGZJ", "验", 0x00838f},
    {"库存明细", "KC_KCMX", "库", 0x4e342e},
    {"科目余额", "ZW_KMYEB", "科", 0x283593},
    {"商品资料", "ZL_SPZL", "商", 0xef6c00},
    {"会员管理", "FZ_HY", "会", 0xad1457},
    {"数据接口", "XT_JK", "接", 0x1565c0},
    {"公告信息", "FZ_MSG", "告", 0x558b2f},
    {"计算器", "FZ_JSQ", "算", 0x37474f},
    {"数据备份", "XT_Backup", "备", 0x00695c},
    {"打印机设置", "XT_PrinterSetup", "印", 0x5d4037},
    {"帮助", "Help_Help", "帮", 0x0277bd},
    {"退出", "TB_Exit", "退", 0x424242},
};

// The item is a menu code looked up in items_, the keys are text that QKeySequence parses.
// buildMenus passes over a row whose code has no menu item.
struct ShortCutDef {
    const char* item;
    const char* keys;
};

// The last row is bound to the menu item only; the others also stand in the window's action
// list, which here is the same action, so one key never has two owners.
const ShortCutDef kShortCuts[] = {
    {"CG_RKD", "Ctrl+Alt+R"}, {"XS_XSD", "Ctrl+Alt+C"},        {"XS_THD", "Ctrl+Alt+T"},
    {"KC_DBD", "Ctrl+Alt+D"}, {"XT_LockScreen", "Ctrl+Alt+L"}, {"XS_YGD", "Ctrl+Alt+Y"},
};

// Draws at 36 pixels although the toolbar shows icons at 18, which leaves twice the detail for
// high-density screens. The plate is 34 wide and starts at 1, so one transparent pixel remains on
// each side for the smoothed edge.
QIcon glyphIcon(const QString& glyph, QColor colour) {
    QPixmap pm(36, 36);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 34, 34), 7, 7);
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 36, 36), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

// Reads the globals afresh at each call. The window title does not follow them by itself, so
// whoever reloads the options or changes the account set has to set the title again.
QString captionText() {
    return ProductTitle + QLatin1Char(' ') + TFormDM::SoftVersion() + QStringLiteral(" － ") +
           CompanyName + QStringLiteral("专用");
}

// A switch of account set, user or shift waits until every child window is closed: "[" +
// action + "]前，请先关闭所有已打开的窗口!" while any is open.
bool refusedWhileChildrenOpen(QWidget* owner, int openChildren, const QString& action) {
    // The count comes from openChildCount, which leaves out the navigator, so an open navigator
    // does not block a switch. A result of true means the user has already been told, and the
    // caller just returns.
    if (openChildren == 0)
        return false;
    Prompt::instance().message(
        owner, QLatin1Char('[') + action + QStringLiteral("]前，请先关闭所有已打开的窗口!"),
        QStringLiteral("提示"), MB::OK | MB::ICONWARNING);
    return true;
}

} // namespace

// Builds from the outside in and calls FormCreate last, because that step fills the status panels
// and looks up menu items, which must exist by then.
TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FormMain"));

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    topPanel_ = new QWidget(central);
    topPanel_->setObjectName(QStringLiteral("PanelTop"));
    topPanel_->setFixedHeight(kTopPanelHeight);
    auto* panelColumn = new QVBoxLayout(topPanel_);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->setSpacing(0);

    mainMenu_ = new QMenuBar(topPanel_);
    mainMenu_->setObjectName(QStringLiteral("MainMenu1"));
    // Without this, a desktop with a global menu bar would take the menu out of the top panel,
    // whose fixed height counts on it.
    mainMenu_->setNativeMenuBar(false);
    panelColumn->addWidget(mainMenu_);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    toolBar_ = new QToolBar(topPanel_);
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar_->setIconSize(QSize(18, 18));
    toolBar_->setMovable(false);
    row->addWidget(toolBar_);
    row->addStretch(1);
    pc_ = new QTabBar(topPanel_);
    pc_->setObjectName(QStringLiteral("Pc"));
    pc_->setDocumentMode(true);
    pc_->setExpanding(false);
    pc_->setDrawBase(false);
    pc_->setUsesScrollButtons(true);
    // Tab 0 belongs to the navigator for the whole run. ShowNavigator, PcMouseUp and eventFilter
    // address it by that index, so no tab may be inserted before it.
    pc_->addTab(QStringLiteral("导航窗口"));
    pc_->setTabData(0, QVariantMap{{QStringLiteral("name"), QStringLiteral("ts_Navigator")}});
    // currentChanged stays silent when the tab clicked is already the current one. The filter
    // catches the mouse release, so that a click on tab 0 can bring back a navigator that was
    // closed.
    pc_->installEventFilter(this);
    row->addWidget(pc_, 0, Qt::AlignBottom);
    panelColumn->addLayout(row);
    column->addWidget(topPanel_);

    clientArea_ = new QMdiArea(central);
    clientArea_->setObjectName(QStringLiteral("ClientArea"));
    clientArea_->setBackground(kClientColour);
    clientArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    clientArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->addWidget(clientArea_, 1);
    setCentralWidget(central);

    buildMenus();
    buildToolBar();
    buildStatusBar();

    // Only prepared here. ShowMainWindow starts it after the navigator is up, and the 100 ms let
    // the window paint before start-up dialogs appear.
    startupTimer_ = new QTimer(this);
    startupTimer_->setObjectName(QStringLiteral("StartupTimer"));
    startupTimer_->setSingleShot(true);
    startupTimer_->setInterval(100);
    connect(startupTimer_, &QTimer::timeout, this, &TFormMain::StartupTimerTimer);

    // Connected after tab 0 was added: the first tab of a QTabBar becomes current and emits
    // currentChanged, which would otherwise reach PcChange before any window exists.
    connect(pc_, &QTabBar::currentChanged, this, &TFormMain::PcChange);

    // Gives the window a realistic size before it is shown, since FormCreate takes the first
    // placement measures from width() and height().
    if (const QScreen* s = screen())
        resize(s->availableGeometry().size());
    FormCreate();
}

// Withdraws the published pointers so that the form-window helpers do not keep a deleted tab bar
// or client area. Both tests leave the globals alone if another main window has taken over
// meanwhile.
TFormMain::~TFormMain() {
    if (FormMain == this)
        FormMain = nullptr;
    if (FormWindows::mainWindow() == this)
        DMWindows::PublishMainWindow(nullptr, nullptr, nullptr, FormPlacement());
}

// Works through the table in one pass, so a menu's row must come before the rows that name it as
// parent. Sub-menus go into both maps: menus_ so that children find them, items_ so that they can
// be looked up like ordinary items. Top menus go into menus_ only.
void TFormMain::buildMenus() {
    for (const MainMenuItem& def : mainMenuItems()) {
        const QString code = QString::fromLatin1(def.code);
        const QString caption = QString::fromUtf8(def.caption);
        if (def.how == MainMenuItem::TopMenu) {
            QMenu* menu = mainMenu_->addMenu(caption);
            menu->menuAction()->setObjectName(code);
            menus_.insert(code, menu);
            continue;
        }
        // value() gives nullptr for an unknown parent, and the row is then left out of the menu
        // and of items_, so lookups by its code find nothing.
        QMenu* parentMenu = menus_.value(QString::fromLatin1(def.parent));
        if (!parentMenu)
            continue;
        if (def.how == MainMenuItem::Separator) {
            parentMenu->addSeparator();
            continue;
        }
        if (def.how == MainMenuItem::SubMenu) {
            QMenu* sub = parentMenu->addMenu(caption);
            sub->menuAction()->setObjectName(code);
            menus_.insert(code, sub);
            items_.insert(code, sub->menuAction());
            continue;
        }
        QAction* action = parentMenu->addAction(caption);
        action->setObjectName(code);
        items_.insert(code, action);
        // A row without a handler still becomes a visible item, but triggering it does nothing.
        // The lambda has this window as its context object, so the connection ends with the
        // window.
        if (const MainMenuItem::Handler h = def.handler)
            connect(action, &QAction::triggered, this, [this, h, action] { (this->*h)(action); });
    }
    for (const ShortCutDef& s : kShortCuts)
        if (QAction* a = items_.value(QString::fromLatin1(s.item)))
            a->setShortcut(QKeySequence(QString::fromLatin1(s.keys)));
}

// These actions are separate from the menu items of the same code, and ApplyMenuRights walks only
// the menus. A button therefore stays enabled, and the handler it calls decides whether anything
// opens.
void TFormMain::buildToolBar() {
    for (const ToolButtonDef& def : kToolButtons) {
        const QString code = QString::fromLatin1(def.handler);
        QAction* action = toolBar_->addAction(
            glyphIcon(QString::fromUtf8(def.glyph), QColor::fromRgb(def.colour)),
            QString::fromUtf8(def.hint));
        action->setObjectName(QStringLiteral("tb_") + code);
        action->setToolTip(QString::fromUtf8(def.hint));
        toolButtons_.insert(code, action);
        // TB_Exit has no row in the menu table and is dispatched by hand; every other code is
        // resolved through handlerOf at the moment of the click.
        connect(action, &QAction::triggered, this, [this, code, action] {
            if (code == QLatin1String("TB_Exit"))
                TB_ExitClick(action);
            else if (const MainMenuItem::Handler h = handlerOf(code))
                (this->*h)(action);
        });
    }
}

void TFormMain::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    // The panels are, in order, account set, operator, machine and accounting period. The count of
    // four is repeated in the bounds check of statusPanel and must change together with it.
    for (int i = 0; i < 4; ++i) {
        panels_[i] = new QLabel(bar);
        panels_[i]->setFixedWidth(kStatusPanelWidth);
        bar->addWidget(panels_[i]);
    }
}

// Runs twice, from FormCreate and again at the first show. The status bar's size hint is used
// because its actual height is not settled before the window has been laid out.
void TFormMain::recordPlacementMeasures() {
    const FormPlacement measures = FormPlacement::fromClient(width(), height(), topPanel_->height(),
                                                             statusBar()->sizeHint().height());
    DMWindows::PublishMainWindow(this, pc_, clientArea_, measures);
}

void TFormMain::FormCreate() {
    recordPlacementMeasures();
    UpdateCaption();
    ApplyMenuRights();
}

// Returns nullptr for an unknown code and also for a top menu, because buildMenus does not enter
// those in items_.
QAction* TFormMain::menuItem(const QString& code) const {
    return items_.value(code);
}

// Finds sub-menus as well as top menus, since both are kept in menus_. An unknown code gives
// nullptr.
QMenu* TFormMain::topMenu(const QString& code) const {
    return menus_.value(code);
}

QAction* TFormMain::toolButton(const QString& handlerCode) const {
    return toolButtons_.value(handlerCode);
}

QString TFormMain::statusPanel(int index) const {
    return index >= 0 && index < 4 ? panels_[index]->text() : QString();
}

QMdiSubWindow* TFormMain::navigatorWindow() const {
    return navigator_;
}

// ---- caption and rights ------------------------------------------------------------------

void TFormMain::UpdateCaption() {
    // Besides the texts, each call writes the entry line to the log at the end, so a call after an
    // account-set switch or a restore is logged too. Handlers that need just one part, such as
    // XT_OptionClick and setOperatorPanel, update that part themselves and add no log line.
    setWindowTitle(captionText());
    panels_[0]->setText(QStringLiteral("帐套名称：") + AccountSetName);
    panels_[1]->setText(QStringLiteral("操作员：") + OperatorName);
    panels_[2]->setText(QStringLiteral("机器号：") + ComputerName);
    // The same item switches the account set on and off, so its text names the action that is
    // possible next. With StartYear 2024 and CurrentMonth 3 the last panel ends in 2024年3月.
    if (QAction* enabling = items_.value(QStringLiteral("XT_ZTQY"))) {
        if (AccountSetEnabled) {
            enabling->setText(QStringLiteral("帐套取消启用"));
            panels_[3]->setText(
                QStringLiteral("会计期间：%1年%2月").arg(StartYear).arg(CurrentMonth));
        } else {
            enabling->setText(QStringLiteral("帐套启用"));
            panels_[3]->setText(QStringLiteral("会计期间：帐套未启用"));
        }
    }
    if (QAction* confirm = items_.value(QStringLiteral("KC_DRQR")))
        confirm->setVisible(TransferNeedsConfirm);
    TFormDM::WriteLog(QStringLiteral("进入系统(后台)"));
}

// Sub-menus and rows marked Action need no registered window and count as present. Any other known
// row is present only if FormRegistry contains its code; an unknown code is not.
bool TFormMain::itemHasWindow(const QString& code) const {
    const MainMenuItem* def = findMainMenuItem(code.toLatin1().constData());
    if (!def)
        return false;
    if (def->how == MainMenuItem::SubMenu || def->how == MainMenuItem::Action)
        return true;
    return FormRegistry::instance().contains(code);
}

void TFormMain::ApplyMenuRights() {
    // Every item of every top menu, sub-menus included, by its own name; the top menus stay.
    const std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        // The lambda calls itself through the std::function captured by reference, which works
        // because it is not used after this method returns. Children of a disabled sub-menu are
        // still visited, so each one carries its own ItemEnabled value.
        const QList<QAction*> actions = menu->actions();
        for (QAction* a : actions) {
            if (a->isSeparator() || a->objectName().isEmpty())
                continue;
            // An item needs both: the right is not denied, and there is something to open. A
            // permitted item whose window is not registered is greyed just like a denied one.
            const bool on = !TFormDM::DenyMenu(a->objectName()) && itemHasWindow(a->objectName());
            a->setEnabled(on);
            // Kept apart from the action: a hidden action reads as disabled, a hidden item not.
            a->setProperty("ItemEnabled", on);
            if (a->menu())
                walk(a->menu());
        }
    };
    const QList<QAction*> tops = mainMenu_->actions();
    for (QAction* top : tops)
        if (top->menu())
            walk(top->menu());
}

// The gate used by openItem, runModalItem and several handlers directly. A code without a menu
// item never runs. A table row not marked rightsInHandler runs whenever its item exists; for the
// others the ItemEnabled value from the last ApplyMenuRights decides, so that method has to run
// again when the operator changes.
bool TFormMain::itemRuns(const char* code) const {
    QAction* item = items_.value(QString::fromLatin1(code));
    if (!item)
        return false;
    const MainMenuItem* def = findMainMenuItem(code);
    if (def && !def->rightsInHandler)
        return true;
    return item->property("ItemEnabled").toBool();
}

// The common path of the plain handlers. The registry's mode for the code chooses between an MDI
// child and a modal dialog, and a code with neither mode opens nothing.
void TFormMain::openItem(const char* code) {
    if (!itemRuns(code))
        return;
    const QString name = QString::fromLatin1(code);
    FormRegistry& registry = FormRegistry::instance();
    // Exceptions have to stop here: this runs inside a slot, and Qt does not support exceptions
    // passing through its event loop.
    try {
        if (registry.mode(name) == FormRegistry::Mode::MdiChild)
            registry.openChild(name, this);
        else if (registry.mode(name) == FormRegistry::Mode::Modal)
            registry.runModal(name, this);
    } catch (...) {
        // The window failed to open; the main window stays.
        GuardedApplication::reportCurrentError(name);
    }
}

// Like openItem but for dialogs whose outcome matters. False also covers an item that may not run
// and an error already reported, so callers leave their state untouched on false. The optional
// inspect callback receives the dialog and its result code, for callers that need more than true
// or false.
bool TFormMain::runModalItem(const char* code, const std::function<void(QDialog*, int)>& inspect) {
    if (!itemRuns(code))
        return false;
    try {
        return FormRegistry::instance().runModal(QString::fromLatin1(code), this, inspect);
    } catch (...) {
        GuardedApplication::reportCurrentError(QString::fromLatin1(code));
        return false;
    }
}

// Leaves out the navigator and any MdiChildForm that is closed but still listed in the client
// area. With the navigator, one open document and one closed document the count is 1. A sub-window
// holding another kind of widget counts as open.
int TFormMain::openChildCount() const {
    int n = 0;
    const QList<QMdiSubWindow*> subs = clientArea_->subWindowList();
    for (QMdiSubWindow* sub : subs) {
        if (sub == navigator_)
            continue;
        if (auto* child = qobject_cast<MdiChildForm*>(sub->widget()); child && child->isClosed())
            continue;
        ++n;
    }
    return n;
}

// Used after a re-login or a shift handover, where the account set stays the same and only the
// operator's name has changed.
void TFormMain::setOperatorPanel() {
    panels_[1]->setText(QStringLiteral("操作员:") + OperatorName);
}

// Runs an item by code without a click, so the handler gets nullptr as its sender. True means that
// a handler was found and called, not that a window opened: the handler may still have refused.
bool TFormMain::RunMenuItem(const QString& code) {
    if (code == QLatin1String("TB_Exit")) {
        TB_ExitClick(nullptr);
        return true;
    }
    const MainMenuItem::Handler h = handlerOf(code);
    if (!h)
        return false;
    (this->*h)(nullptr);
    return true;
}

// ---- handlers ------------------------------------------------------------------------------

// Items whose handler only opens the item's window (or runs it modally).

void TFormMain::ZT_ClearClick(QObject*) {
    // Here and in the handlers below, the literal must equal the item's code in the menu table and
    // its name in FormRegistry, as openItem uses one string for both lookups. A misspelt code
    // makes the click do nothing, without a message.
    openItem("ZT_Clear");
}

void TFormMain::ZT_SPKCClick(QObject*) {
    openItem("ZT_SPKC");
}

void TFormMain::ZT_WLYEClick(QObject*) {
    openItem("ZT_WLYE");
}

void TFormMain::ZT_KMYEClick(QObject*) {
    openItem("ZT_KMYE");
}

void TFormMain::XT_BackupClick(QObject*) {
    openItem("XT_Backup");
}

void TFormMain::XT_JKClick(QObject*) {
    openItem("XT_JK");
}

void TFormMain::XT_InOutClick(QObject*) {
    openItem("XT_InOut");
}

void TFormMain::XT_ChangePassClick(QObject*) {
    openItem("XT_ChangePass");
}

void TFormMain::XT_QXClick(QObject*) {
    openItem("XT_QX");
}

void TFormMain::XT_DJGSClick(QObject*) {
    openItem("XT_DJGS");
}

void TFormMain::XT_BBGSClick(QObject*) {
    openItem("XT_BBGS");
}

void TFormMain::XT_LockScreenClick(QObject*) {
    openItem("XT_LockScreen");
}

void TFormMain::ZL_BMClick(QObject*) {
    openItem("ZL_BM");
}

void TFormMain::ZL_ZWClick(QObject*) {
    openItem("ZL_ZW");
}

void TFormMain::ZL_YGClick(QObject*) {
    openItem("ZL_YG");
}

void TFormMain::ZL_DWLBClick(QObject*) {
    openItem("ZL_DWLB");
}

void TFormMain::ZL_HYJBClick(QObject*) {
    openItem("ZL_HYJB");
}

void TFormMain::ZL_CZLXClick(QObject*) {
    openItem("ZL_CZLX");
}

void TFormMain::ZL_WLDWClick(QObject*) {
    openItem("ZL_WLDW");
}

void TFormMain::ZL_YJLXClick(QObject*) {
    openItem("ZL_YJLX");
}

void TFormMain::ZL_SPLBClick(QObject*) {
    openItem("ZL_SPLB");
}

void TFormMain::ZL_SPZLClick(QObject*) {
    openItem("ZL_SPZL");
}

void TFormMain::ZL_KMClick(QObject*) {
    openItem("ZL_KM");
}

void TFormMain::ZL_JSFSClick(QObject*) {
    openItem("ZL_JSFS");
}

void TFormMain::ZL_PYClick(QObject*) {
    openItem("ZL_PY");
}

void TFormMain::CG_DHDClick(QObject*) {
    openItem("CG_DHD");
}

void TFormMain::CG_RKDClick(QObject*) {
    openItem("CG_RKD");
}

void TFormMain::CG_THDClick(QObject*) {
    openItem("CG_THD");
}

void TFormMain::XS_YGDClick(QObject*) {
    openItem("XS_YGD");
}

void TFormMain::XS_DHDClick(QObject*) {
    openItem("XS_DHD");
}

void TFormMain::XS_XSDClick(QObject*) {
    openItem("XS_XSD");
}

void TFormMain::XS_THDClick(QObject*) {
    openItem("XS_THD");
}

void TFormMain::KC_DBDClick(QObject*) {
    openItem("KC_DBD");
}

void TFormMain::KC_DRQRClick(QObject*) {
    openItem("KC_DRQR");
}

void TFormMain::KC_BSDClick(QObject*) {
    openItem("KC_BSD");
}

void TFormMain::KC_BYDClick(QObject*) {
    openItem("KC_BYD");
}

void TFormMain::KC_PDDClick(QObject*) {
    openItem("KC_PDD");
}

void TFormMain::KC_CLDClick(QObject*) {
    openItem("KC_CLD");
}

void TFormMain::KC_ZZDClick(QObject*) {
    openItem("KC_ZZD");
}

void TFormMain::KC_TJDClick(QObject*) {
    openItem("KC_TJD");
}

void TFormMain::KC_TZDClick(QObject*) {
    openItem("KC_TZD");
}

void TFormMain::JS_SKDClick(QObject*) {
    openItem("JS_SKD");
}

void TFormMain::JS_FKDClick(QObject*) {
    openItem("JS_FKD");
}

void TFormMain::JS_HXDClick(QObject*) {
    openItem("JS_HXD");
}

void TFormMain::JS_SRDClick(QObject*) {
    openItem("JS_SRD");
}

void TFormMain::JS_ZCDClick(QObject*) {
    openItem("JS_ZCD");
}

void TFormMain::JS_ZZDClick(QObject*) {
    openItem("JS_ZZD");
}

void TFormMain::JS_FSDClick(QObject*) {
    openItem("JS_FSD");
}

void TFormMain::JS_TXDClick(QObject*) {
    openItem("JS_TXD");
}

void TFormMain::CG_DD_HZBClick(QObject*) {
    openItem("CG_DD_HZB");
}

void TFormMain::CG_DD_MXBClick(QObject*) {
    openItem("CG_DD_MXB");
}

void TFormMain::CG_KD_HZBClick(QObject*) {
    openItem("CG_KD_HZB");
}

void TFormMain::CG_KD_MXBClick(QObject*) {
    openItem("CG_KD_MXB");
}

void TFormMain::CG_JJFXClick(QObject*) {
    openItem("CG_JJFX");
}

void TFormMain::CX_LSZ_CGClick(QObject*) {
    openItem("CX_LSZ_CG");
}

void TFormMain::XS_DD_HZBClick(QObject*) {
    openItem("XS_DD_HZB");
}

void TFormMain::XS_DD_MXBClick(QObject*) {
    openItem("XS_DD_MXB");
}

void TFormMain::XS_KD_HZBClick(QObject*) {
    openItem("XS_KD_HZB");
}

void TFormMain::XS_KD_MXBClick(QObject*) {
    openItem("XS_KD_MXB");
}

void TFormMain::XS_KD_RBBClick(QObject*) {
    openItem("XS_KD_RBB");
}

void TFormMain::XS_SK_MXBClick(QObject*) {
    openItem("XS_SK_MXB");
}

void TFormMain::XS_LXBClick(QObject*) {
    openItem("XS_LXB");
}

void TFormMain::XS_ZXClick(QObject*) {
    openItem("XS_ZX");
}

void TFormMain::XS_TCClick(QObject*) {
    openItem("XS_TC");
}

void TFormMain::XS_GHSXSFXClick(QObject*) {
    openItem("XS_GHSXSFX");
}

void TFormMain::CX_LSZ_XSClick(QObject*) {
    openItem("CX_LSZ_XS");
}

void TFormMain::KC_KCMXClick(QObject*) {
    openItem("KC_KCMX");
}

void TFormMain::KC_KCFXClick(QObject*) {
    openItem("KC_KCFX");
}

void TFormMain::KC_KCBJClick(QObject*) {
    openItem("KC_KCBJ");
}

void TFormMain::KC_DBMXBClick(QObject*) {
    openItem("KC_DBMXB");
}

void TFormMain::KC_ZJBDBClick(QObject*) {
    openItem("KC_ZJBDB");
}

void TFormMain::KC_TZClick(QObject*) {
    openItem("KC_TZ");
}

void TFormMain::JS_SFKHZBClick(QObject*) {
    openItem("JS_SFKHZB");
}

void TFormMain::JS_SFKMXBClick(QObject*) {
    openItem("JS_SFKMXB");
}

void TFormMain::JS_SFKFXBClick(QObject*) {
    openItem("JS_SFKFXB");
}

void TFormMain::JS_YSYFKMXBClick(QObject*) {
    openItem("JS_YSYFKMXB");
}

void TFormMain::JS_YSYFKFXBClick(QObject*) {
    openItem("JS_YSYFKFXB");
}

void TFormMain::CX_FindDJClick(QObject*) {
    openItem("CX_FindDJ");
}

void TFormMain::CX_WJQDJQCClick(QObject*) {
    openItem("CX_WJQDJQC");
}

void TFormMain::FA_AddClick(QObject*) {
    openItem("FA_Add");
}

void TFormMain::FA_CutClick(QObject*) {
    openItem("FA_Cut");
}

void TFormMain::FA_EditClick(QObject*) {
    openItem("FA_Edit");
}

void TFormMain::FA_InputWorkClick(QObject*) {
    openItem("FA_InputWork");
}

void TFormMain::FA_DepreciationClick(QObject*) {
    openItem("FA_Depreciation");
}

void TFormMain::FA_ListClick(QObject*) {
    openItem("FA_List");
}

void TFormMain::FA_ChangesClick(QObject*) {
    openItem("FA_Changes");
}

void TFormMain::ZW_JZPZClick(QObject*) {
    openItem("ZW_JZPZ");
}

void TFormMain::ZW_MakeJzpzClick(QObject*) {
    openItem("ZW_MakeJzpz");
}

void TFormMain::ZW_PZCXClick(QObject*) {
    openItem("ZW_PZCX");
}

void TFormMain::ZW_ZZClick(QObject*) {
    openItem("ZW_ZZ");
}

void TFormMain::ZW_MXZClick(QObject*) {
    openItem("ZW_MXZ");
}

void TFormMain::ZW_KMYEBClick(QObject*) {
    openItem("ZW_KMYEB");
}

void TFormMain::ZW_KMSSPHBClick(QObject*) {
    openItem("ZW_KMSSPHB");
}

void TFormMain::ZW_LRBClick(QObject*) {
    openItem("ZW_LRB");
}

void TFormMain::ZW_ZCFZBClick(QObject*) {
    openItem("ZW_ZCFZB");
}

void TFormMain::FZ_YGZJClick(QObject*) {
    openItem("FZ_YGZJ");
}

void TFormMain::FZ_HFTXClick(QObject*) {
    openItem("FZ_HFTX");
}

void TFormMain::FZ_FCTXClick(QObject*) {
    openItem("FZ_FCTX");
}

void TFormMain::FZ_HYClick(QObject*) {
    openItem("FZ_HY");
}

void TFormMain::FZ_PriceManagerClick(QObject*) {
    openItem("FZ_PriceManager");
}

void TFormMain::FZ_ZpcxManagerClick(QObject*) {
    openItem("FZ_ZpcxManager");
}

void TFormMain::FZ_DJQClick(QObject*) {
    openItem("FZ_DJQ");
}

void TFormMain::FZ_PrintTMClick(QObject*) {
    openItem("FZ_PrintTM");
}

void TFormMain::FZ_PrintJQClick(QObject*) {
    openItem("FZ_PrintJQ");
}

void TFormMain::FZ_KQClick(QObject*) {
    openItem("FZ_KQ");
}

void TFormMain::FZ_GZClick(QObject*) {
    openItem("FZ_GZ");
}

void TFormMain::FZ_SendSMSClick(QObject*) {
    openItem("FZ_SendSMS");
}

void TFormMain::FZ_MSGClick(QObject*) {
    openItem("FZ_MSG");
}

void TFormMain::FZ_SystemLogClick(QObject*) {
    openItem("FZ_SystemLog");
}

void TFormMain::FZ_FXQClick(QObject*) {
    openItem("FZ_FXQ");
}

void TFormMain::Help_OperationGuideClick(QObject*) {
    openItem("Help_OperationGuide");
}

void TFormMain::Help_RjylClick(QObject*) {
    openItem("Help_Rjyl");
}

void TFormMain::Help_AboutClick(QObject*) {
    openItem("Help_About");
}

void TFormMain::XT_OptionClick(QObject*) {
    if (!runModalItem("XT_Option"))
        return;
    // The reload must come before the next lines, which show values held in globals: the title
    // text and whether the transfer confirmation item is visible.
    TFormDM::LoadOptions();
    setWindowTitle(captionText());
    if (QAction* confirm = items_.value(QStringLiteral("KC_DRQR")))
        confirm->setVisible(TransferNeedsConfirm);
}

void TFormMain::XT_ZTQYClick(QObject*) {
    // The dialog can change whether the account set is enabled, which alters both this item's own
    // text and the period panel.
    if (runModalItem("XT_ZTQY"))
        UpdateCaption();
}

void TFormMain::XT_ChangeZTClick(QObject*) {
    // Tested before the open windows are counted, so that a user without the right is not told to
    // close windows for nothing.
    if (!itemRuns("XT_ChangeZT"))
        return;
    // Switching closes the connection every open window reads from.
    if (refusedWhileChildrenOpen(this, openChildCount(), QStringLiteral("切换帐套")))
        return;
    // The dialog tells its outcome in "SwitchOutcome": 0 no attempt, 1 attempted, 2 switched.
    int outcome = 0;
    const bool ran = runModalItem("XT_ChangeZT", [&outcome](QDialog* dialog, int result) {
        // A dialog that does not set the property is judged by its result code: Accepted counts as
        // switched (2), anything else as no attempt (0).
        const QVariant v = dialog->property("SwitchOutcome");
        outcome = v.isValid() ? v.toInt() : (result == QDialog::Accepted ? 2 : 0);
    });
    if (!ran)
        return;
    // LoadOptions comes first so that LoginRefused is tested for the new set. If it is true,
    // outcome drops from 2 to 1, and the code below ends the program instead of refreshing the
    // window.
    if (outcome == 2)
        TFormDM::LoadOptions();
    // A set stamped by a newer program is not worked on: the program ends as at the login.
    if (outcome == 2 && LoginRefused)
        outcome = 1;
    if (outcome == 2) {
        UpdateCaption();
        ApplyMenuRights();
    } else if (outcome == 1) {
        // The previous connection is gone: end the program without the backup question.
        if (QAction* backup = items_.value(QStringLiteral("XT_Backup"))) {
            backup->setEnabled(false);
            // Set along with the enabled state because itemRuns reads this property, not the
            // action itself.
            backup->setProperty("ItemEnabled", false);
        }
        // Must be set before close(), which runs closeEvent and FormCloseQuery before it returns.
        // The flag skips the exit questions there; child windows would still be asked, but none is
        // open at this point.
        closeWithoutQuestion_ = true;
        close();
    }
}

void TFormMain::XT_RestoreClick(QObject*) {
    if (!runModalItem("XT_Restore"))
        return;
    // A restored database can differ in options, period and user rights, so all three refreshes
    // follow, with the options first because the caption is built from them.
    TFormDM::LoadOptions();
    UpdateCaption();
    ApplyMenuRights();
}

void TFormMain::XT_JZClick(QObject*) {
    if (!runModalItem("XT_JZ"))
        return;
    if (FormDM) {
        // Reads the enabled mark back from the database instead of assuming what the dialog did.
        // An empty table or any value other than "T" means not enabled. On a database error the
        // old value stays, the error is reported and the caption is still refreshed.
        try {
            Dataset q(&FormDM->MainConnection);
            q.open(QStringLiteral("select QYBJ from GG_XTBL"));
            AccountSetEnabled =
                !q.isEmpty() && q.asString(QStringLiteral("QYBJ")) == QLatin1String("T");
        } catch (const DbError&) {
            GuardedApplication::reportCurrentError(QStringLiteral("XT_JZ"));
        }
    }
    UpdateCaption();
}

void TFormMain::XT_ReLoginClick(QObject*) {
    if (!itemRuns("XT_ReLogin"))
        return;
    if (refusedWhileChildrenOpen(this, openChildCount(), QStringLiteral("切换用户")))
        return;
    // Starts as 0, the value of QDialog::Rejected, so rights and operator panel change only after
    // the dialog was really accepted.
    int result = 0;
    if (!runModalItem("XT_ReLogin", [&result](QDialog*, int r) { result = r; }))
        return;
    if (result == QDialog::Accepted) {
        ApplyMenuRights();
        setOperatorPanel();
    }
}

void TFormMain::XT_PrinterSetupClick(QObject*) {
    // Declared before the dialog, which keeps a pointer to it: locals are destroyed in reverse
    // order, so the printer outlives the dialog.
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    PreparePrintDialog(dialog);
    Prompt::instance().runModal(&dialog);
}

void TFormMain::XT_UpdateSoftClick(QObject*) {
    if (!itemRuns("XT_UpdateSoft"))
        return;
    const int answer = Prompt::instance().message(
        this, QStringLiteral("升级前必须选关闭软件。\n\n您确信要升级吗？"), QStringLiteral("提示"),
        MB::YESNO | MB::DEFBUTTON2 | MB::ICONQUESTION);
    if (answer != ID::YES)
        return;
    // The lookup cannot give nullptr here, because itemRuns has already returned false for a code
    // missing from items_.
    items_.value(QStringLiteral("XT_UpdateSoft"))->setProperty("Tag", ControlTag::UpdateRequested);
    // Set before close(), since FormClose runs inside that call and starts the updater only when
    // it finds this flag.
    updateRequested_ = true;
    close();
}

void TFormMain::XT_UpdateDBClick(QObject*) {
    if (runModalItem("XT_UpdateDB"))
        TFormDM::LoadOptions();
}

void TFormMain::XT_ProtectClick(QObject*) {
    if (!itemRuns("XT_Protect"))
        return;
    // The desktop's screen saver; a desktop without one simply does nothing.
    QProcess::startDetached(QStringLiteral("xdg-screensaver"), {QStringLiteral("activate")});
}

void TFormMain::FZ_JBClick(QObject*) {
    if (!itemRuns("FZ_JB"))
        return;
    // The incoming operator's rights hold in every window: none stays open across the handover,
    // as for the re-login.
    if (refusedWhileChildrenOpen(this, openChildCount(), QStringLiteral("交(接)班")))
        return;
    int result = 0;
    if (!runModalItem("FZ_JB", [&result](QDialog*, int r) { result = r; }))
        return;
    if (result == QDialog::Accepted) {
        ApplyMenuRights();
        setOperatorPanel();
    }
}

void TFormMain::FZ_RemindClick(QObject*) {
    if (!itemRuns("FZ_Remind"))
        return;
    // StartupTimerTimer sets this flag just around its own call. The dialog is then only created
    // and left in startupRemind_, and the timer handler runs and frees it later; a click in the
    // menu takes the modal path below.
    if (collectingStartupWindows_) {
        // At start-up the reminder is made now and shown after the operation guide.
        startupRemind_ = FormRegistry::instance().createDialog(QStringLiteral("FZ_Remind"), this);
        return;
    }
    runModalItem("FZ_Remind");
}

void TFormMain::FZ_JSQClick(QObject*) {
    const QString calculator = ProgramFolder::file(QStringLiteral("Calc.exe"));
    // Opened through the desktop as a file rather than as a registry window. If it is not in the
    // program folder, the click has no effect.
    if (QFileInfo::exists(calculator))
        QDesktopServices::openUrl(QUrl::fromLocalFile(calculator));
}

void TFormMain::ZW_JZClick(QObject*) {
    if (runModalItem("ZW_JZ"))
        UpdateCaption();
}

void TFormMain::Help_HelpClick(QObject*) {
    const QString manual =
        ProgramFolder::file(ProductTitle + QStringLiteral("操作手册-") + QStringLiteral(".doc"));
    if (QFileInfo::exists(manual))
        QDesktopServices::openUrl(QUrl::fromLocalFile(manual));
}

void TFormMain::TB_ExitClick(QObject*) {
    // Goes through closeEvent like the window's own close button, so unsaved child windows and the
    // exit questions still apply.
    close();
}

// ---- tabs and the navigator ----------------------------------------------------------------

void TFormMain::ShowNavigator() {
    if (QMdiSubWindow* old = navigator_) {
        // The member is cleared and the filter removed before the old window goes, so its closing
        // can no longer reset the tag of tab 0. removeSubWindow only detaches it; deleteLater then
        // frees it once control is back in the event loop.
        navigator_ = nullptr;
        old->removeEventFilter(this);
        clientArea_->removeSubWindow(old);
        old->deleteLater();
    }
    const QList<QMdiSubWindow*> subs = clientArea_->subWindowList();
    for (QMdiSubWindow* sub : subs)
        sub->hide();
    {
        // Selecting tab 0 would otherwise emit currentChanged, and PcChange would look up a window
        // through a tag that has not yet been updated for the new page.
        const QSignalBlocker quiet(pc_);
        pc_->setCurrentIndex(0);
    }
    QWidget* page = FormRegistry::instance().createNavigator(this);
    page->setObjectName(QStringLiteral("FormNavigator"));
    if (page->windowTitle().isEmpty())
        page->setWindowTitle(QStringLiteral("导航窗口"));
    QMdiSubWindow* sub = clientArea_->addSubWindow(page);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The filter has to see the Close event, because WA_DeleteOnClose deletes the sub-window
    // afterwards and navigator_ must not go on naming it.
    sub->installEventFilter(this);
    navigator_ = sub;
    DMWindows::PlaceForm(page, QStringLiteral("F"), QStringLiteral("N"));
    sub->show();
    // Ties tab 0 to the new page. PcChange follows this tag from the tab to the sub-window it
    // brings forward.
    FormWindows::setTabTag(0, FormWindows::handleOf(page));
}

void TFormMain::PcChange(int index) {
    FormWindows::bringForward(FormWindows::subWindowOf(FormWindows::tabTag(index)));
}

void TFormMain::PcMouseUp(Qt::MouseButton button, int index) {
    // Acts only while no navigator exists; if one is open, switching tabs is left to PcChange.
    if (button == Qt::LeftButton && index == 0 && !navigator_)
        ShowNavigator();
}

// Only observes: both branches fall through to the base class, so the tab bar and the navigator
// still handle their events. A release beside the tabs makes tabAt return -1, which PcMouseUp
// ignores.
bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pc_ && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        PcMouseUp(mouse->button(), pc_->tabAt(mouse->position().toPoint()));
    } else if (watched == navigator_ && event->type() == QEvent::Close) {
        navigator_ = nullptr;
        FormWindows::setTabTag(0, 0);
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- start-up and closing ------------------------------------------------------------------

void TFormMain::StartupTimerTimer() {
    startupTimer_->stop();
    FormRegistry& registry = FormRegistry::instance();
    QDialog* guide = nullptr;
    if (IniDefault &&
        !IniDefault->readBool(QStringLiteral("Public"), QStringLiteral("ShowOperationGuide"), true))
        guide = registry.createDialog(QStringLiteral("Help_OperationGuide"), this);
    if (!IniDefault ||
        IniDefault->readBool(QStringLiteral("Remind"), QStringLiteral("Show"), true)) {
        // The flag brackets this one call, so the reminder is prepared now but not yet run. Both
        // dialogs then run in turn: the guide first, if there is one, and the reminder after it
        // has closed.
        collectingStartupWindows_ = true;
        FZ_RemindClick(nullptr);
        collectingStartupWindows_ = false;
    }
    if (guide)
        FormRegistry::runAndFree(guide);
    if (QDialog* remind = startupRemind_) {
        // Cleared before the dialog runs, so the member never points to a dialog that has been
        // freed.
        startupRemind_ = nullptr;
        FormRegistry::runAndFree(remind);
    }
}

// Decides between the backup question and the plain exit question in FormCloseQuery. Any DBType
// other than 1 offers the backup; for type 1 the database host must be this machine.
bool TFormMain::OffersBackupOnExit() {
    if (DBType != 1)
        return true;
    if (!FormDM)
        return false;
    // Only the database server's own machine can back the database up to its own disk.
    const QString host = FormDM->MainConnection.params().host.trimmed();
    // No host, or a path such as /tmp for a local socket, means that the connection does not leave
    // this machine.
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')))
        return true;
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
        host.compare(ComputerName, Qt::CaseInsensitive) == 0 || host == ComputerIP)
        return true;
    // Only a numeric address parses here. A host name gives a null address and so false, as no
    // name lookup is made; names of this machine were already compared above, without regard to
    // case.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool TFormMain::FormCloseQuery() {
    // Child windows with unsaved work may keep the program open.
    const QList<QMdiSubWindow*> subs = clientArea_->subWindowList();
    // Stops at the first child that refuses, and the ones after it are not asked. Children already
    // closed are passed over.
    for (QMdiSubWindow* sub : subs)
        if (auto* child = qobject_cast<MdiChildForm*>(sub->widget()))
            if (!child->isClosed() && !child->FormCloseQuery())
                return false;

    // With either condition the program closes without any question, not even the plain one at the
    // end, which is for users who may back up but are not offered it here.
    if (closeWithoutQuestion_ || TFormDM::DenyMenu(QStringLiteral("XT_Backup")))
        return true;
    if (itemHasWindow(QStringLiteral("XT_Backup")) && OffersBackupOnExit()) {
        const int answer = Prompt::instance().message(
            this, QStringLiteral("退出时备份数据吗(是-备份；否-不备份；取消-不退出)?"),
            QStringLiteral("提示"), MB::YESNOCANCEL | MB::DEFBUTTON2 | MB::ICONQUESTION);
        // Yes runs the backup item and then lets the close go on, No closes at once, and Cancel
        // keeps the program open. No is the default button.
        if (answer == ID::YES) {
            XT_BackupClick(nullptr);
            return true;
        }
        return answer == ID::NO;
    }
    return Prompt::instance().message(this, QStringLiteral("您确认要退出系统吗?"),
                                      QStringLiteral("提示"),
                                      MB::YESNO | MB::ICONQUESTION) == ID::YES;
}

void TFormMain::FormClose() {
    // Runs once, after FormCloseQuery has agreed and closing_ is set, so nothing in here can still
    // stop the close.
    TFormDM::WriteLog(QStringLiteral("退出系统(后台)"));
    const QString address = QStringLiteral(OPTICAL_UPDATE_URL);
    if (IniDefault && !address.isEmpty()) {
        IniDefault->writeString(QStringLiteral("Update1"), QStringLiteral("URL"), address);
        // Update1 takes over the path stored under Update2, while both sections receive the same
        // address.
        IniDefault->writeString(
            QStringLiteral("Update1"), QStringLiteral("Path"),
            IniDefault->readString(QStringLiteral("Update2"), QStringLiteral("Path")));
        IniDefault->writeString(QStringLiteral("Update2"), QStringLiteral("URL"), address);
    }
    TFormDM::CloseAll();
    // Comes after CloseAll, so the updater starts when the data module has already been shut down.
    // It is started detached because it has to outlive this process.
    if (updateRequested_) {
        const QString updater = ProgramFolder::file(QStringLiteral("Vernup.exe"));
        if (QFileInfo::exists(updater))
            QProcess::startDetached(updater, {});
    }
}

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The client area has its real size only once the window is up: measure it once more, before
    // the first child is placed, and keep that for the whole run.
    if (!shown_) {
        // Show events come again, for instance when a minimised window is restored, so the flag
        // keeps the second measurement to the first one.
        shown_ = true;
        recordPlacementMeasures();
    }
}

// The single way out for the exit button, the update, a failed account-set switch and the window
// frame. Ignoring the event keeps the window open; accepting it lets WA_DeleteOnClose free the
// window.
void TFormMain::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // Set before FormClose so that another close request, during the shutdown or after it, is
    // accepted above without repeating the questions or the shutdown.
    closing_ = true;
    FormClose();
    event->accept();
}

// The order matters. FormMain is set before anything is shown; showMaximized triggers showEvent,
// which takes the final placement measures; only then does ShowNavigator place its page by them.
// The window deletes itself on closing, so the caller must not delete the returned pointer.
TFormMain* ShowMainWindow() {
    auto* window = new TFormMain;
    window->setAttribute(Qt::WA_DeleteOnClose);
    FormMain = window;
    window->showMaximized();
    window->ShowNavigator();
    window->StartupTimer()->start();
    return window;
}
