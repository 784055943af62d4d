#pragma once

#include "trade/document/DiscountSignOff.h"

#include <QDialog>
#include <memory>

class DBGrid;
class QLineEdit;
class QPushButton;

// "店长签单优惠": a store manager signs price changes on a saved sales bill. Thin over
// DiscountSignOff; nothing is written before the signer is accepted.
class TFormXS_QDYH : public QDialog {
    Q_OBJECT
public:
    static TFormXS_QDYH* CreateForBill(const QString& billNo, QWidget* owner = nullptr);
    ~TFormXS_QDYH() override;

    DiscountSignOff& signOff() { return *signOff_; }

    // ---- published handlers ----
    void BitBtn1Click();
    void BitBtn2Click() { reject(); }
    void btYGClick();
    void Edit_UserCodeChange();
    void Edit_UserCodeExit();
    void FormKeyDown(int key);

    DBGrid* DBGridEh1 = nullptr;
    QLineEdit* Edit_UserCode = nullptr;
    QLineEdit* Edit_UserName = nullptr;
    QLineEdit* Edit_Password = nullptr;
    QPushButton* btYG = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // The staff pick list of the bill's department: true with code and name.
    using SignerChooser = std::function<bool(QWidget* owner, const QString& dept,
                                             const QString& text, QString& code, QString& name)>;
    static void setSignerChooser(SignerChooser chooser);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormXS_QDYH(const QString& billNo, QWidget* owner);
    void lineChanged(const QString& field);
    void footers();
    void choose(const QString& text);

    std::unique_ptr<DiscountSignOff> signOff_;
    bool ready_ = true;
    bool codeEdited_ = false;
};
