/*
 * Fills a dialog from one database row, with PrintFormat.ini as a second source, and writes the
 * edited values back to one of the two when it closes. The constructor reads the row and leaves
 * the dataset open on it, because FormClose later updates that same row. Every way of closing runs
 * through done, which saves before the base class ends the dialog. Browsing and typing change only
 * the fields. What is stored is the text as entered, while filePath turns it into the path used
 * for opening the file.
 */
#include "shell/ui/PrintFormat_ALLForm.h"

#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/PrintFormatFiles.h"
#include "shell/ui/PrintFormatDesign.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Filter for the browse dialog. The receipt format is added for every kind except "BB", as
// btBrowseClick passes the flag.
QString layoutFilter(bool withReceipts) {
    QString filter = QStringLiteral("FastReport 格式文件 (*.frf);;ReportMachine 格式文件 (*.rmf)");
    if (withReceipts)
        filter += QStringLiteral(";;小票打印格式文件 (*.rvx)");
    return filter;
}

} // namespace

// The kind is upper-cased first, so "bb" and "BB" choose the same table. ShortName serves as the
// key of the row and as the section name in the ini file.
TFormPrintFormat_ALL::TFormPrintFormat_ALL(QWidget* owner, const QString& kind,
                                           const QString& shortName)
    : QDialog(owner), kind_(kind.toUpper()), shortName_(shortName),
      admin_(IsAdministrator(LoginName)), query_(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormPrintFormat_ALL"));
    // Any kind other than "BB" counts as a bill and reads GG_PZ; only bills can have rows per page
    // and copies.
    const bool bill = kind_ != QLatin1String("BB");
    // The table name comes from two fixed literals; the ShortName is bound as a parameter.
    query_.open(QStringLiteral("select * from ") +
                    (bill ? QStringLiteral("GG_PZ") : QStringLiteral("GG_BB")) +
                    QStringLiteral(" where ShortName=?"),
                {shortName});
    // Without a row the full name stays empty, and an administrator's close stores nothing.
    const bool found = !query_.isEmpty();
    fullName_ = found ? query_.asString(QStringLiteral("FullName")) : QString();
    rows_ = bill && PrintFormatFiles::keepsRows(shortName);
    copies_ = bill && PrintFormatFiles::keepsCopies(shortName);
    // Needs fullName_, so it comes after the query. A FullName of "X" gives the kind's custom
    // folder followed by "X/".
    root_ = PrintFormatFiles::customFolder(kind_) + fullName_ + QLatin1Char('/');
    setWindowTitle(
        QStringLiteral("<<") + fullName_ + QStringLiteral(">>打印格式设置") +
        (admin_ ? QStringLiteral(" ( 全局打印格式 )") : QStringLiteral(" ( 自定义打印格式 )")));

    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("系统默认的打印格式存放位置是："), this));
    lbFolder = new QLabel(root_, this);
    lbFolder->setObjectName(QStringLiteral("lbFolder"));
    lbFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    root->addWidget(lbFolder);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("打印格式文件："), this), 0, 0);
    edFileName = new QLineEdit(this);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    edFileName->setMinimumWidth(360);
    grid->addWidget(edFileName, 0, 1);
    btBrowse = new QPushButton(QStringLiteral("浏览[&B]"), this);
    btBrowse->setObjectName(QStringLiteral("btBrowse"));
    grid->addWidget(btBrowse, 0, 2);
    cbPreview = new QCheckBox(QStringLiteral("打印前先预览"), this);
    cbPreview->setObjectName(QStringLiteral("cbPreview"));
    grid->addWidget(cbPreview, 1, 1);
    lbAllRows = new QLabel(QStringLiteral("每页打印行数："), this);
    edAllRows = new QLineEdit(this);
    edAllRows->setObjectName(QStringLiteral("edAllRows"));
    grid->addWidget(lbAllRows, 2, 0);
    grid->addWidget(edAllRows, 2, 1);
    lbAllCopies = new QLabel(QStringLiteral("打印份数："), this);
    edAllCopies = new QLineEdit(this);
    edAllCopies->setObjectName(QStringLiteral("edAllCopies"));
    grid->addWidget(lbAllCopies, 3, 0);
    grid->addWidget(edAllCopies, 3, 1);
    root->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btDesign = new QPushButton(QStringLiteral("设计[&D]"), this);
    btDesign->setObjectName(QStringLiteral("btDesign"));
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    buttons->addWidget(btDesign);
    buttons->addWidget(btExit);
    root->addLayout(buttons);
    // Keeps Enter in a text field from pressing one of these buttons.
    for (QPushButton* b : {btBrowse, btDesign, btExit})
        b->setAutoDefault(false);
    connect(btBrowse, &QPushButton::clicked, this, &TFormPrintFormat_ALL::btBrowseClick);
    connect(btDesign, &QPushButton::clicked, this, &TFormPrintFormat_ALL::btDesignClick);
    connect(btExit, &QPushButton::clicked, this, &TFormPrintFormat_ALL::btExitClick);

    // The same two flags decide in FormClose whether the values are written, so a hidden field is
    // not stored.
    lbAllRows->setVisible(rows_);
    edAllRows->setVisible(rows_);
    lbAllCopies->setVisible(copies_);
    edAllCopies->setVisible(copies_);

    const QString rowFile = found ? query_.asString(QStringLiteral("FileName")) : QString();
    const bool rowPreview =
        found && query_.asString(QStringLiteral("Preview")) == QLatin1String("T");
    // For an ordinary user the global row supplies the default of each key, so an entry holding
    // only FileName still takes Preview from the row.
    if (admin_ || !IniPrintFormat) {
        edFileName->setText(rowFile);
        cbPreview->setChecked(rowPreview);
    } else {
        edFileName->setText(
            IniPrintFormat->readString(shortName_, QStringLiteral("FileName"), rowFile));
        cbPreview->setChecked(
            IniPrintFormat->readBool(shortName_, QStringLiteral("Preview"), rowPreview));
    }
    if (bill && found) {
        const QString rows = query_.asString(QStringLiteral("AllRows"));
        const QString copies = query_.asString(QStringLiteral("AllCopies"));
        edAllRows->setText(
            IniPrintFormat ? IniPrintFormat->readString(shortName_, QStringLiteral("AllRows"), rows)
                           : rows);
        edAllCopies->setText(IniPrintFormat ? IniPrintFormat->readString(
                                                  shortName_, QStringLiteral("AllCopies"), copies)
                                            : copies);
        // A blank number of copies is shown as 1, and closing then stores that 1 where copies_ is
        // set.
        if (edAllCopies->text().trimmed().isEmpty())
            edAllCopies->setText(QStringLiteral("1"));
    }
}

TFormPrintFormat_ALL::~TFormPrintFormat_ALL() = default;

// With root_ "R/", the bare name "a.frf" becomes "R/a.frf", while "D:\f\a.frf" becomes
// "D:/f/a.frf". The text is copied first because replace changes the string it is called on.
QString TFormPrintFormat_ALL::filePath() const {
    const QString text = edFileName->text().trimmed();
    return PrintFormatFiles::isBareName(text)
               ? root_ + text
               : QString(text).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

void TFormPrintFormat_ALL::btBrowseClick() {
    const QString file = Prompt::instance().openFileName(
        this, QStringLiteral("选择“") + fullName_ + QStringLiteral("”打印格式文件"), root_,
        layoutFilter(kind_ != QLatin1String("BB")));
    // An empty result means no file was chosen, and the field keeps its text.
    if (!file.isEmpty())
        edFileName->setText(file);
}

void TFormPrintFormat_ALL::btDesignClick() {
    if (edFileName->text().trimmed().isEmpty())
        return;
    // The designer gets the resolved path, so a bare name opens from root_.
    DesignLayoutFile(this, kind_, shortName_, fullName_, filePath());
}

// QDialog::reject calls the virtual done, so leaving this way saves too, although the dialog's
// result is Rejected.
void TFormPrintFormat_ALL::btExitClick() {
    reject();
}

// Saving comes first, while the dialog is still up and its fields hold the final values.
void TFormPrintFormat_ALL::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TFormPrintFormat_ALL::FormClose() {
    if (stored_)
        return;
    // Set before the attempt, so a second call of done neither saves again nor repeats the message
    // of a failed save.
    stored_ = true;
    const QString file = edFileName->text().trimmed();
    if (!admin_) {
        // An ordinary user's values have no other place to go, so without the ini file they are
        // dropped.
        if (!IniPrintFormat)
            return;
        IniPrintFormat->writeString(shortName_, QStringLiteral("FileName"), file);
        IniPrintFormat->writeBool(shortName_, QStringLiteral("Preview"), cbPreview->isChecked());
        if (rows_)
            IniPrintFormat->writeString(shortName_, QStringLiteral("AllRows"),
                                        edAllRows->text().trimmed());
        if (copies_)
            IniPrintFormat->writeString(shortName_, QStringLiteral("AllCopies"),
                                        edAllCopies->text().trimmed());
        return;
    }
    // The row is only updated, never inserted, so there is nothing to save when the constructor
    // found none.
    if (query_.isEmpty())
        return;
    try {
        query_.setValue(QStringLiteral("FileName"), file);
        query_.setValue(QStringLiteral("Preview"),
                        cbPreview->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
        // The row takes both values through StrToIntOrZero, whereas the ini branch keeps the typed
        // text.
        if (rows_)
            query_.setValue(QStringLiteral("AllRows"),
                            TFormDM::StrToIntOrZero(edAllRows->text().trimmed()));
        if (copies_)
            query_.setValue(QStringLiteral("AllCopies"),
                            TFormDM::StrToIntOrZero(edAllCopies->text().trimmed()));
        QFile layout(filePath());
        // If the file is missing or unreadable, FileData and AddDate keep their values, but the
        // name and the options are still saved.
        if (!file.isEmpty() && layout.open(QIODevice::ReadOnly)) {
            // Only a changed file is restamped: a new AddDate makes every workstation fetch it.
            const QByteArray bytes = layout.readAll();
            // NULL is tested on its own because it converts to an empty array, which would equal
            // the bytes of an empty file and hide the change.
            if (query_.isNull(QStringLiteral("FileData")) ||
                query_.value(QStringLiteral("FileData")).toByteArray() != bytes) {
                query_.setValue(QStringLiteral("AddDate"), TFormDM::GetServerDate());
                query_.setValue(QStringLiteral("FileData"), bytes);
            }
        }
        // post finishes the edit in the dataset, and applyUpdates then sends it to the database. A
        // DbError from either is shown, and the dialog closes all the same.
        query_.post();
        query_.applyUpdates();
    } catch (const DbError& e) {
        Prompt::instance().warn(QStringLiteral("保存失败！") + QStringLiteral("原因：") + e.text());
    }
    query_.close();
}
