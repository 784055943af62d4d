/*
 * Gives ledger tests their input and a comparable form of the output. bill() fills only a kind's
 * _ZB and _MX tables through insert(), without going through a bill class, so a test that needs
 * stock rows sets them up itself. ledger() then builds from those tables, and shown() turns the
 * result into lines of text that a test can compare as a list.
 */
#pragma once

#include "inventory/StockLedger.h"
#include "platform/db/SqlQuote.h"
#include "shell/datamodule/DecimalRounding.h"
#include "tests/inventory/InventoryFixture.h"

#include <QVariantMap>

// Bills written straight into their tables (audited unless said), for every kind of the
// ledger, and the ledger read back as text.
class StockLedgerTest : public InventoryTest {
protected:
    using Fields = QVariantMap;

    // A header of kind dated rq (text "yyyy-mm-dd hh:nn:ss") with SH 'T' and the fields given,
    // and its lines numbered from 1.
    void bill(const QString& kind, const QString& id, const QString& rq, Fields header,
              const QList<Fields>& lines = {}) {
        // The header is a copy, so the caller's map stays as it was. ID and RQ replace values
        // given under those names, whereas SH is filled in only when absent, which lets a test
        // write an unaudited bill.
        header.insert("ID", id);
        header.insert("RQ", rq);
        if (!header.contains("SH"))
            header.insert("SH", "T");
        insert(kind + "_ZB", header);
        for (int i = 0; i < lines.size(); ++i) {
            Fields l = lines.at(i);
            l.insert("ID", id);
            l.insert("XH", i + 1);
            // P1 is also the default product of ledger(), so a test about one product need not
            // name it.
            if (!l.contains("SPBM"))
                l.insert("SPBM", "P1");
            insert(kind + "_MX", l);
        }
    }
    void insert(const QString& table, const Fields& f) {
        QStringList names, marks;
        QVariantList binds;
        // One pass fills all three lists, which keeps each value at the position of its column:
        // {ID, SH} gives "(ID,SH) values(?,?)" with the binds in the same order.
        for (auto it = f.begin(); it != f.end(); ++it) {
            // A column name cannot be bound as a parameter and is joined into the SQL text, so it
            // is checked first.
            requirePlainIdentifier(it.key());
            names << it.key();
            marks << "?";
            binds << it.value();
        }
        exec("insert into " + table + "(" + names.join(',') + ") values(" + marks.join(',') + ")",
             binds);
    }

    StockLedger::Ledger ledger(const QString& dept, const QDate& from, const QDate& to,
                               const QString& product = "P1",
                               StockLedger::Outcome expected = StockLedger::Outcome::Built) {
        StockLedger::Ledger l;
        // The outcome is checked with EXPECT, so the ledger is returned even when it differs;
        // tests of a refusal pass the outcome they expect.
        EXPECT_EQ(StockLedger::Build(db(), {product, dept, from, to}, PriceDecimals, l), expected);
        return l;
    }

    static QString cell(const QVariant& v) {
        // Null becomes empty text, so a column without a value stays distinct from one holding 0.
        return v.isNull() ? QString() : DecimalRounding::decimalText(v.toDouble());
    }
    // Each shown row as "SORT|RQ|ID|RKSL|RKDJ|RKJE|CKSL|CKDJ|CKJE|JCSL|CBJJ|JCJE".
    static QStringList shown(const StockLedger::Ledger& l) {
        QStringList out;
        for (const StockLedger::Row& r : l.rows)
            if (r.shown)
                out << QStringList{QString::number(r.SORT),
                                   r.RQ.toString("yyyy-MM-dd hh:mm:ss"),
                                   r.ID,
                                   cell(r.RKSL),
                                   cell(r.RKDJ),
                                   cell(r.RKJE),
                                   cell(r.CKSL),
                                   cell(r.CKDJ),
                                   cell(r.CKJE),
                                   cell(r.JCSL),
                                   cell(r.CBJJ),
                                   cell(r.JCJE)}
                           .join('|');
        return out;
    }

    // Headers, lines and stock rows of the kinds a re-allocation writes.
    QStringList reallocationTables() {
        QStringList out;
        // The fixed order of kinds makes snapshots taken before and after a re-allocation
        // comparable line by line; mid(0) is the whole list.
        for (const char* kind : {"XSD", "XTD", "DBD", "BSD", "BYD", "PDD", "QCKCD"})
            out << stockTables(QLatin1String(kind)).mid(0);
        return out;
    }
};
