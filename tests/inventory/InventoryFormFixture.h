#pragma once

#include "platform/db/DatasetFields.h"
#include "shell/datamodule/ChooserWindows.h"
#include "tests/inventory/InventoryFixture.h"
#include "trade/ui/BillChoosers.h"
#include "trade/ui/BillForm.h"

#include <QLineEdit>

// Pick-lists that answer from the test: the codes a product list returns (none: cancelled), the
// lists they were opened with, the pictures asked for.
class ScriptedChoosers : public BillChoosers {
public:
    ScriptedChoosers() { BillChoosers::install(this); }
    ~ScriptedChoosers() override { BillChoosers::install(nullptr); }
    bool ChooseProduct(QStringList& list) override { return answer("product", list); }
    bool ChooseStockProduct(QStringList& list) override { return answer("stock", list); }
    bool ChoosePartner(QString&, QString&, const QString&) override { return false; }
    // Several matches: the first is taken, or the pick is cancelled.
    bool PickProductRow(Dataset&, const QString&) override { return cancelPick; }
    void ShowPicture(const QString& code, const QString& dept) override {
        pictures << code + QLatin1Char('@') + dept;
    }
    void SearchProduct(Dataset&) override {}

    QStringList codes;  // what the next product pick-list returns
    QStringList opened; // "product:<list>" or "stock:<list>" per pick-list opened
    QStringList pictures;
    bool cancelPick = false;

private:
    bool answer(const char* which, QStringList& list) {
        opened << QLatin1String(which) + QLatin1Char(':') + list.join(QLatin1Char(','));
        if (codes.isEmpty())
            return false;
        list = codes;
        codes.clear();
        return true;
    }
};

// The stock bill windows' fixture: 20 of P1 in store 01 at 50, the loss reasons 破损 (PS),
// 破碎 (PSU) and 过期 (GQ), the code chooser answering from the test.
class InventoryFormTest : public InventoryTest {
protected:
    void SetUp() override {
        InventoryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        stock("01", "P1", 20, 1000, 50);
        exec("update BM_SP set TM='6901' where BM='P1'");
        for (const auto& [bm, mc, jp] : {std::tuple{"01", "破损", "PS"},
                                         {"02", "破碎", "PSU"},
                                         std::tuple{"03", "过期", "GQ"}})
            exec("insert into BM_BSYY(BM,MC,JP,QY_FLAG) values(?,?,?,'T')",
                 {QString::fromUtf8(bm), QString::fromUtf8(mc), QString::fromUtf8(jp)});
        ChooserWindows::Register(QStringLiteral("TFormChoiceCode"), [this](ChooserCall& call) {
            codeChooser << call.table + QLatin1Char(':') + call.filter;
            if (chosenName.isEmpty())
                return false;
            call.name = chosenName;
            call.code = chosenName;
            return true;
        });
    }
    void TearDown() override {
        ChooserWindows::Register(QStringLiteral("TFormChoiceCode"), {});
        InventoryTest::TearDown();
    }

    // Text typed into a line cell, as the grid hands it over.
    static void typeLine(TBillForm& f, const char* field, const QString& text) {
        DatasetFields::of(f.SQL_MX()).setText(QLatin1String(field), text);
    }
    // Text and Enter in a barcode box.
    static void scan(QLineEdit* box, const QString& text) {
        box->setText(text);
        Q_EMIT box->returnPressed();
    }
    // A window created as the main window creates it.
    template <class Form> std::unique_ptr<Form> window() {
        auto f = std::make_unique<Form>();
        f->FormCreate();
        return f;
    }
    // The number typed into the number box and the box left.
    static void openNumber(TBillForm& f, const QString& no) {
        f.Edit_ID->clear();
        f.Edit_ID->setText(no);
        f.Edit_IDExit();
    }

    ScriptedChoosers choosers;
    QStringList codeChooser; // "table:filter" per code chooser opened
    QString chosenName;      // what the code chooser answers; empty: cancelled
};
