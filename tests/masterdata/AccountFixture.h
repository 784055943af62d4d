#pragma once

#include "masterdata/AccountRules.h"
#include "masterdata/ui/AccountChart.h"
#include "masterdata/ui/MasterEditorPanel.h"
#include "tests/masterdata/MasterDataFixture.h"

#include <QTreeWidget>

// Master-data tests over a small chart: the five classes, cash 1001 with petty cash 100101 and
// its till 10010101, receivables 1131, payables 2121.
class AccountChartTest : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        if (!set)
            return;
        AccountRules::ensureClassRows(db());
        account(QStringLiteral("1001"), QStringLiteral("现金"), QStringLiteral("1"));
        account(QStringLiteral("100101"), QStringLiteral("零用金"), QStringLiteral("1001"));
        account(QStringLiteral("10010101"), QStringLiteral("前台"), QStringLiteral("1001,100101"));
        account(QStringLiteral("1131"), QStringLiteral("应收账款"), QStringLiteral("1"),
                QStringLiteral("T"));
        account(QStringLiteral("2121"), QStringLiteral("应付账款"), QStringLiteral("2"));
    }
    // An account row as a save writes it, under the parent of path parent (a class number for a
    // first-level account).
    void account(const QString& code, const QString& name, const QString& parent,
                 const QString& byPartner = QStringLiteral("F")) {
        const bool top = parent.size() == 1;
        const QString id = top ? code : parent + QLatin1Char(',') + code;
        const QString qc =
            top ? name
                : value(QStringLiteral("select QC from BM_KM where ID=?"), {parent}) + " - " + name;
        exec(QStringLiteral("insert into BM_KM(ID,BM,MC,QC,FL,CC,FX,FZ_DW,FZ_BM,FZ_YG,QY_FLAG) "
                            "values(?,?,?,?,?,?,?,?,'F','F','T')"),
             {id, code, name, qc, parent, int(id.count(QLatin1Char(','))),
              parent.startsWith(QLatin1Char('2')) ? QStringLiteral("贷") : QStringLiteral("借"),
              byPartner});
    }
    void partner(const QString& code, const QString& name, int kind,
                 const QString& enabled = QStringLiteral("T")) {
        exec(QStringLiteral("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG) values(?,?,?,?)"),
             {code, name, kind, enabled});
    }
    // Selects the node of path key in the chart's tree, loading each level down to it as clicks
    // do.
    static void select(MasterEditorPanel* panel, AccountChart* chart, const QString& key) {
        const QStringList codes = key.split(QLatin1Char(','));
        QString path;
        for (const QString& code : codes) {
            path = path.isEmpty() ? code : path + QLatin1Char(',') + code;
            QTreeWidgetItem* found = nullptr;
            for (QTreeWidgetItemIterator it(panel->tv); *it && !found; ++it)
                if (MasterEditorPanel::keyOf(*it) == path)
                    found = *it;
            ASSERT_NE(found, nullptr) << "no node " << path.toStdString();
            panel->tv->setCurrentItem(found);
            chart->tv_kmClick();
        }
    }
    static QStringList listedCodes(Dataset& rows) {
        QStringList codes;
        for (int r = 0; r < rows.recordCount(); ++r)
            codes << rows.valueAt(r, QStringLiteral("BM")).toString();
        return codes;
    }
};
