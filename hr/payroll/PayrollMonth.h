#pragma once

#include "hr/payroll/PayItems.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

struct LoginOptions;

// A rule of the payroll refused the step (nothing was written); the text is shown as it is.
class PayrollRefusal : public DbError {
public:
    using DbError::DbError;
};

// One payroll month: its header GZ_ZB (one row per ND, YF) and its rows GZ_MX, edited in batch
// and written together. Every write is one transaction; audit, accrual, payment and their
// undo lock the month's header and read it again inside it, so two workstations never book
// one month twice and a flag never stands without its voucher.
class PayrollMonth {
public:
    explicit PayrollMonth(Connection& conn);

    Dataset header;
    Dataset rows;

    // Reads the pay items and with them the rows' columns.
    void setItems(const QList<PayItem>& items);
    const QList<PayItem>& items() const { return items_; }
    // "ND,YF,BM,MC", the F columns, "YFXMHJ", the K columns, "SDS,KCXMHJ,SFGZ,FYLX".
    QStringList queryColumns() const;
    // The amount columns: the query columns without ND, YF, BM, MC and FYLX.
    QStringList sumColumns() const;

    // Loads the month; a month without a header gets one appended (written at the first
    // save) with ZBR := maker. Refuses an empty year ("请输入年度！") or month ("请输入月份！").
    void load(const QString& year, const QString& month, const QString& maker);
    const QString& year() const { return year_; }
    const QString& month() const { return month_; }
    bool isOpen() const { return header.isOpen() && !header.isEmpty(); }
    bool audited() const;
    bool accrued() const;
    bool paid() const;
    QString accrualNumber() const;
    QString paymentNumber() const;
    // Rows added, changed or deleted and not yet saved.
    bool hasUnsavedChanges() const;
    // A new row's defaults (ND, YF, FYLX "管理费用").
    void newRowDefaults();

    // Every row from the last to the first: YFXMHJ, KCXMHJ, SDS and SFGZ from the F and K
    // columns (hidden items count), the tax of the base less the allowance. Refused on an
    // audited month.
    void compute(bool taxing);
    // Checks the rows (empty code or name, the cursor stays on that row), sums GLFY, YYFY, SDS
    // and ZJE into the header and writes header and rows. Refused on an audited month.
    void save();

    void audit(const QString& operatorName);
    void unaudit(const QString& operatorName);

    // What the vouchers book; codes of the GG_KM roles the caller resolved.
    struct Roles {
        QString adminExpense;   // 管理费用
        QString adminWages;     // 管理人员工资
        QString sellingExpense; // 营业费用
        QString sellingWages;   // 销售人员工资
        QString wagesPayable;   // 应付工资
        QString salesTax;       // 主营业务税金及附加
        QString taxPayable;     // 应交税金
        QString incomeTax;      // 个人所得税
    };
    struct Maker {
        QString operatorName;
        QString userCode;
        QDate today;
        const LoginOptions* options = nullptr; // the closed-period check, when given
    };
    // The accrual voucher date: the month's last day, or today when that comes first.
    QDate accrualDate(const QDate& today) const;
    // Writes the audited "JTGZ" voucher (series 3) and JT, PZH_JT. Returns its number.
    QString makeAccrual(const Roles& roles, const Maker& maker);
    // The account the payment is made from: BM_KM ID, BM and QC.
    struct Account {
        QString id;
        QString code;
        QString fullName;
    };
    // Writes the audited "ZFGZ" voucher dated today and ZF, PZH_ZF. Returns its number.
    QString makePayment(const Roles& roles, const Account& account, const Maker& maker);
    // Refusal before the question of a deletion, "" when it may go on.
    QString accrualDeletionRefusal();
    QString paymentDeletionRefusal();
    void deleteAccrual(const LoginOptions* options);
    void deletePayment(const LoginOptions* options);
    // The account line 2 of the payment voucher books (KMBM), "" without one.
    QString paymentAccountCode();

    // Appends the enabled employees not yet in the month; returns how many.
    int fetchEmployees();
    // Appends the rows of another month (every field but ND and YF), skipping employees the
    // month holds already; returns how many.
    int paste(const QString& year, const QString& month);
    // Refused on an audited month: "本月工资数据已审核，不能清除！".
    void clearAmounts();
    void clearRows();
    // Deletes every unaudited month, headers and rows, in one transaction.
    static void ClearUnaudited(Connection& conn);

private:
    void requireEditable(const QString& refusal) const;
    void markHeader(const QVariantMap& values);
    struct Stored {
        bool found = false;
        bool audited = false;
        QString accrual;
        QString payment;
        double total = 0, admin = 0, selling = 0, tax = 0;
    };
    // Locks the month's header (first statement of the caller's transaction) and reads it.
    Stored lockAndRead();
    void deleteVoucher(const QString& number, const LoginOptions* options);

    Connection& conn_;
    QList<PayItem> items_;
    int earnings_ = 0;
    int deductions_ = 0;
    QString year_;
    QString month_;
};
