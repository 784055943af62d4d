#pragma once

#include "platform/db/Dataset.h"
#include "reports/SalesReports.h"
#include "tests/trade/TradeFixture.h"

#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// The trade fixture with sales: customers C1 (category K1) and C2 (K2), handlers E1 and E2,
// products P1 in category 01 and P2 in 02, and documents written as bare rows.
class SalesTest : public TradeTest {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("insert into BM_SPLB(BM,MC,CC,QY_FLAG) values('01','镜片',0,'T'),('02','镜架',0,'T')");
        exec("update BM_SP set LB='02' where BM='P2'");
        exec("insert into BM_DWLB(BM,MC) values('K1','零售客户'),('K2','批发客户')");
        exec("insert into BM_WLDW(BM,MC,DWLX,LB,QY_FLAG) values('C1','顾客甲',2,'K1','T'),"
             "('C2','顾客乙',2,'K2','T')");
    }

    struct Line {
        QString product;
        double SL, JE, SE, XSCB;
    };
    // A header of kind ("XSD", "XTD", "XDD") and its lines; HJ = JE + SE, XSML = JE - XSCB.
    void bill(const char* kind, const QString& id, const QString& when, const QString& dept,
              const QString& partner, const QList<Line>& lines, bool audited = true,
              const QString& handler = QStringLiteral("E1")) {
        const QString k = QLatin1String(kind);
        exec(QStringLiteral("insert into %1_ZB(ID,RQ,BMBM,BMMC,DWBM,DWMC,JBRBM,JBRMC,ZDR,SHR,SH) "
                            "values(?,?,?,?,?,?,?,?,'张三','李四',?)")
                 .arg(k),
             {id, when, dept, QStringLiteral("门店") + dept, partner,
              partner == QLatin1String("C1") ? QStringLiteral("顾客甲") : QStringLiteral("顾客乙"),
              handler, QStringLiteral("经办") + handler,
              audited ? QStringLiteral("T") : QStringLiteral("F")});
        int xh = 0;
        for (const Line& l : lines) {
            const bool sales = k != QLatin1String("XDD");
            QString sql = QStringLiteral("insert into %1_MX(ID,XH,SPBM,SPMC,SL,JE,SE,HJ%2) "
                                         "values(?,?,?,?,?,?,?,?%3)")
                              .arg(k, sales ? QStringLiteral(",XSCB,XSML") : QString(),
                                   sales ? QStringLiteral(",?,?") : QString());
            QVariantList binds{id, ++xh, l.product, l.product, l.SL, l.JE, l.SE, l.JE + l.SE};
            if (sales)
                binds << l.XSCB << l.JE - l.XSCB;
            exec(sql, binds);
        }
    }

    ReportSummary::Filter period(const QDate& from = QDate(2026, 3, 1),
                                 const QDate& to = QDate(2026, 3, 31)) {
        ReportSummary::Filter f;
        f.from = from;
        f.to = to;
        return f;
    }
    ReportSummary::Grouping grouping(const QString& name) {
        return ReportSummary::GroupingOf(db().dialect(), name);
    }

    // A cell as text: "" for an empty cell, numbers in their shortest form.
    static QString cell(const QVariant& v) {
        if (v.isNull())
            return QString();
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
            return QString::number(v.toDouble(), 'g', 12);
        return v.toString();
    }
    // "f1|f2|..." of the named fields of every data row, then "=" and the total row.
    static QStringList text(const ReportSummary::Table& t, const QStringList& fields) {
        QStringList out;
        auto line = [&](const QVariantList& r) {
            QStringList cells;
            for (const QString& f : fields)
                cells << cell(r[t.column(f)]);
            return cells.join('|');
        };
        for (const QVariantList& r : t.rows())
            out << line(r);
        out << QStringLiteral("=") + line(t.total());
        return out;
    }
    // The same over a filled table in its order.
    static QStringList text(const Dataset& d, const QStringList& fields) {
        QStringList out;
        for (int r = 0; r < d.recordCount(); ++r) {
            QStringList cells;
            for (const QString& f : fields)
                cells << cell(d.valueAt(r, f));
            out << cells.join('|');
        }
        return out;
    }
    void nonAdministrator(const QString& depts) {
        LoginName = QStringLiteral("li");
        RightsDept = depts;
    }
};
