#pragma once

#include <QDialog>

class Dataset;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "搜索商品": finds a product among the lines of the caller's document and leaves the lines on
// it; in stock-taking mode (1) the counted quantity SPSL of the found line is typed here.
class TFormSearchSP : public QDialog {
    Q_OBJECT
public:
    TFormSearchSP(QWidget* owner, Dataset& lines, int mode);
    ~TFormSearchSP() override;

    void Edit_SPBMChange();
    // Leaving the search box with text: the typed lookup, then in mode 1 the search at once.
    void Edit_SPBMExit();
    void btCodeClick();
    // "从开始处搜索[&S]" / "搜索下一处[&N]".
    void BitBtn1Click();
    void BitBtn2Click();
    // The counted quantity typed for the found line.
    void DBEdit_SPSLExit();
    // The found line the quantity box writes to (0: unbound).
    int boundLine() const { return bound_; }

    QLineEdit* Edit_SPBM = nullptr;
    QToolButton* btCode = nullptr;
    QLabel* stSPMC = nullptr;
    QLabel* lbSPSL = nullptr;
    QLineEdit* DBEdit_SPSL = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void lookup(bool typed);
    void bindLine(int bookmark);

    Dataset& lines_;
    int mode_ = 0;
    bool fromStart_ = true;
    int bound_ = 0;
    QString shown_;
};
