#pragma once

#include "inventory/StocktakingBill.h"
#include "inventory/StocktakingSheet.h"
#include "tests/inventory/InventoryFixture.h"

#include <QTemporaryDir>
#include <xlsxwriter.h>

// A store counting its stock: products A (镜片A, barcode 6901, shelf H1 of its own, H9 in
// store 01), B (镜框B, 6902) and C (镜布C, 6903) in category 02, D (停用D, 6904) disabled and
// E (护理液E, 6905) in category 03 on shelf H2; store 01 holds A 10 at 4.00, B 5 at 5.00, E 0
// with a residue of 1.50, P1 -2 at 80 and nothing of C.
class StocktakingTest : public InventoryTest {
protected:
    void SetUp() override {
        InventoryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        counted("A", "镜片A", "6901", "02", "H1", 60, "T");
        counted("B", "镜框B", "6902", "02", "", 90, "T");
        counted("C", "镜布C", "6903", "02", "", 5, "T");
        counted("D", "停用D", "6904", "02", "", 7, "F");
        counted("E", "护理液E", "6905", "03", "H2", 20, "T");
        exec("insert into SP_HWBH(BMBM,BMMC,SPBM,HWBH) values('01','门店01','A','H9')");
        stock("01", "A", 10, 40, 4);
        stock("01", "B", 5, 25, 5);
        stock("01", "E", 0, 1.5, 3);
        stock("01", "P1", -2, -160, 80);
    }

    void counted(const QString& code, const QString& name, const QString& barcode,
                 const QString& category, const QString& shelf, double price, const char* on) {
        exec("insert into BM_SP(BM,MC,TM,JLDW,JJ,LSJ,QY_FLAG,JP,LB,HWBH) "
             "values(?,?,?,'个',?,?,?,'',?,?)",
             {code, name, barcode, price, price * 2, QLatin1String(on), category, shelf});
    }

    // The sheet rows of a store as "SPBM/SPSL/HWBH" in XH order, XH checked to run 1..n.
    QStringList sheetRows(const QString& store = QStringLiteral("01")) {
        QStringList out;
        Dataset q(&db());
        q.open("select XH,SPBM,SPSL,HWBH from PDD_FB where BMBM=? order by XH", {store});
        for (int r = 0; r < q.recordCount(); ++r) {
            EXPECT_EQ(q.valueAt(r, "XH").toInt(), r + 1);
            out << q.valueAt(r, "SPBM").toString() + '/' +
                       QString::number(q.valueAt(r, "SPSL").toDouble()) + '/' +
                       q.valueAt(r, "HWBH").toString();
        }
        return out;
    }
    // Stored rows of a store's sheet: (product, count).
    void storeSheet(const QList<QPair<QString, double>>& rows,
                    const QString& store = QStringLiteral("01")) {
        int xh = 0;
        for (const auto& [code, count] : rows)
            exec("insert into PDD_FB(BMBM,XH,SPBM,SPMC,SPSL) values(?,?,?,?,?)",
                 {store, ++xh, code, code, count});
    }
    // A new stock-taking bill of store 01 with handler 000.
    void startBill(StocktakingBill& bill, const QString& no) {
        bill.startNew(no);
        bill.SQL_ZB.setValue("RQ", ServerDate);
        bill.SQL_ZB.setValue("BMBM", "01");
        bill.SQL_ZB.setValue("BMMC", QStringLiteral("门店01"));
        bill.SQL_ZB.setValue("JBRBM", "000");
    }
    // The lines as "SPBM/ZMSL/SPSL/SL/DJ/JE/FLAG" (an empty value stays empty).
    static QStringList lines(const Dataset& mx) {
        QStringList out;
        auto text = [&](int r, const char* f) {
            const QVariant v = mx.valueAt(r, QLatin1String(f));
            if (v.isNull() || !v.isValid())
                return QString();
            bool number = false;
            const double d = v.toString().toDouble(&number);
            return number ? QString::number(d) : v.toString();
        };
        for (int r = 0; r < mx.recordCount(); ++r)
            out << QStringList{text(r, "SPBM"), text(r, "ZMSL"), text(r, "SPSL"), text(r, "SL"),
                               text(r, "DJ"),   text(r, "JE"),   text(r, "FLAG")}
                       .join('/');
        return out;
    }

    // A terminal workbook: a title row, then (barcode, count) per row; a barcode given as a
    // number is written as a number cell, a null leaves the cell empty.
    QString terminalBook(const QList<QPair<QVariant, QVariant>>& rows,
                         const char* sheetName = "Sheet1") {
        const QString path = dir.filePath(QStringLiteral("terminal%1.xlsx").arg(++books));
        lxw_workbook* book = workbook_new(path.toUtf8().constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName);
        worksheet_write_string(sheet, 0, 0, "条码", nullptr);
        worksheet_write_string(sheet, 0, 1, "数量", nullptr);
        for (int i = 0; i < rows.size(); ++i) {
            const auto row = lxw_row_t(i + 1);
            for (int c = 0; c < 2; ++c) {
                const QVariant& v = c == 0 ? rows.at(i).first : rows.at(i).second;
                if (v.isNull() || !v.isValid())
                    continue;
                if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
                    worksheet_write_number(sheet, row, lxw_col_t(c), v.toDouble(), nullptr);
                else
                    worksheet_write_string(sheet, row, lxw_col_t(c),
                                           v.toString().toUtf8().constData(), nullptr);
            }
        }
        EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
        return path;
    }

    QTemporaryDir dir;
    int books = 0;
};

#define STOCKTAKING_ENGINES(Suite) TRADE_ENGINES(Suite)
