#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class IniFile;

// The per-workstation part of the account-set options: Default.ini [Public] and [POS].
struct WorkstationOptions {
    int TC = 0; // commission rule: 0 by staff rate, 1 by product rate
    int JD = 0; // decimals of sale amounts: 0 yuan, 1 jiao, 2 fen
    int FS = 0; // product pictures: 0 in the database, 1 as files
    QString CodeBarStorage;
    QString SRF;
    QString JSFS;
    QString QXFS;
    QString QXBTL;
    QString QXSTR;
    QString GXType;
    QString GXPort;
    QString CardType;
    QString CardPort;
    bool DH = true;
    bool QX = false;
    bool DY = false;
    bool LJ = false;
    bool BX = false;

    // The device and input settings come from the loaded options (the shared globals); the
    // rest from the file, with this window's own defaults.
    static WorkstationOptions read(const IniFile* ini);
    // [Public] TC .. CardPort, then [POS] DH .. BX.
    void write(IniFile& ini) const;

    // The values the settings windows offer for the device keys.
    static const QStringList& DrawerPorts();
    static const QStringList& DrawerBaudRates();
    // "01:..." to "07:...": the first two characters choose the drawer pulse.
    static const QStringList& DrawerCommands();
    static const QStringList& DisplayModels();
    static const QStringList& DisplayPorts();
    static const QStringList& CardReaderModels();
    static const QStringList& CardReaderPorts();
};

// The account-set options edited by the options window: GG_XTBL, the decimals GG_TB_XS, the
// account roles GG_KM and the user-defined fields GG_ZD, each a batch-edited dataset on the
// account-set connection, plus the two look-up lists. Rows of the three grids are fixed: they
// can be edited, never added or removed.
class SystemOptions {
public:
    explicit SystemOptions(Connection* conn);

    Dataset SQL_XTBL;
    Dataset SQL_XS;
    Dataset SQL_KM;
    Dataset SQL_ZD;
    Dataset SQL_JSFS;
    Dataset SQL_JGGZFS;

    // Opens the six datasets. Throws DbError.
    void open();
    bool hasPendingChanges() const;
    // Writes the pending rows of GG_TB_XS, GG_ZD, GG_KM and GG_XTBL, in this order, in one
    // transaction. Throws DbError; then nothing is written and every row stays pending.
    void save();

    // The offered re-check periods in days, in their stored order.
    static const QList<int>& RecheckPeriods();
    // The periods ticked by a stored DEFAULT_FCZQ ("7,30,").
    static QList<int> TickedPeriods(const QString& stored);
    // DEFAULT_FCZQ for the ticked periods: each as its number followed by ",", in list order.
    static QString PeriodsText(const QList<int>& ticked);

    struct PartnerMatch {
        QString code;
        QString name;
    };
    // Partners whose BM is text or whose JP contains it; an empty text matches nothing.
    static QList<PartnerMatch> FindPartners(Connection& conn, const QString& text);

    enum class DecimalsCheck { Ok, NotInteger, OutOfRange };
    // Decimals typed in GG_TB_XS.XSW: empty is null, else an integer 0 to 4.
    static DecimalsCheck CheckDecimals(const QString& text, QVariant* value);
    // The refusal shown for a check that is not Ok.
    static QString DecimalsMessage(DecimalsCheck check, const QString& text);
    // The current GG_ZD row's LX changed: text clears XSW, number proposes width 12, 2 places.
    static void ApplyFieldType(Dataset& zd);

private:
    Connection* conn_;
};
