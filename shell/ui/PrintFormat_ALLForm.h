#pragma once

#include "platform/db/Dataset.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "<<FullName>>打印格式设置": the format of one print kind. The administrator edits the
// kind's global row (GG_PZ or GG_BB), anybody else his own entry in PrintFormat.ini. Closing
// always stores what the dialog shows. Created with the kind ("DJ" or "BB") and ShortName,
// shown modally and freed by DMWindows::EditPrintFormat.
class TFormPrintFormat_ALL : public QDialog {
    Q_OBJECT
public:
    TFormPrintFormat_ALL(QWidget* owner, const QString& kind, const QString& shortName);
    ~TFormPrintFormat_ALL() override;

    // "浏览[&B]".
    void btBrowseClick();
    // "设计[&D]".
    void btDesignClick();
    // "退出[&E]" (and Esc): stores and closes.
    void btExitClick();
    // Stores what the dialog shows (run by closing).
    void FormClose();

    // The root folder R of the kind's custom layouts.
    const QString& rootFolder() const { return root_; }
    Dataset& query() { return query_; }

    QLabel* lbFolder = nullptr;
    QLineEdit* edFileName = nullptr;
    QCheckBox* cbPreview = nullptr;
    QLabel* lbAllRows = nullptr;
    QLineEdit* edAllRows = nullptr;
    QLabel* lbAllCopies = nullptr;
    QLineEdit* edAllCopies = nullptr;
    QPushButton* btBrowse = nullptr;
    QPushButton* btDesign = nullptr;
    QPushButton* btExit = nullptr;

protected:
    void done(int result) override;

private:
    // The field's file, prefixed with R when it is a bare name.
    QString filePath() const;

    QString kind_;
    QString shortName_;
    QString fullName_;
    QString root_;
    bool admin_ = false;
    bool rows_ = false;
    bool copies_ = false;
    bool stored_ = false;
    Dataset query_;
};
