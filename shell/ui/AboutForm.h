#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// "关于本软件": the program's title, version and the vendor's contact lines. Modal.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);
    ~TFormAbout() override;

    void FormCreate();
    // Opens the vendor's web address in the default browser.
    void lbWebsiteClick();

    QLabel* lbTitle = nullptr;
    QLabel* lbVersion = nullptr;
    QLabel* lbVendor = nullptr;
    QLabel* lbAddress = nullptr;
    QLabel* lbPhone = nullptr;
    QLabel* lbWebsite = nullptr;
    QLabel* lbSystem = nullptr;
    QLabel* lbDatabase = nullptr;
    QLabel* lbSlogan = nullptr;
    QPushButton* btOK = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
