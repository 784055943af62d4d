// Receipt layouts: plain text lines with placeholders, sent as GBK bytes to the receipt printer.
#include "shell/datamodule/DMForm.h"

#include "platform/core/DateFormats.h"
#include "platform/db/SqlQuote.h"
#include "platform/devices/DeviceFile.h"
#include "platform/devices/GbkText.h"
#include "platform/devices/PortMap.h"
#include "platform/devices/RawPrinter.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DecimalRounding.h"

#include <QHash>
#include <stdexcept>

namespace {

// As the value of XPPort this selects the print system; other values are taken as the name of a
// port.
const QString kDriverPort = QStringLiteral("驱动");
const QByteArray kCrLf("\r\n");
// PrintReceipt sends this before the first line and kChineseOff after the last, so the receipt
// text lies between the two.
const QByteArray kChineseOn("\x1C\x26");
const QByteArray kChineseOff("\x1C\x2E");
const QByteArray kCut("\x1B\x69");

enum class Source { Header, Detail };
// Decides both the decimals and the side: Text aligns left, the three number formats align right.
enum class Format { Text, Qty, Price, Money };

struct FieldRule {
    Source source;
    // Only the pointer is kept, and the table lives as long as the program, so it must point to a
    // string literal.
    const char* field;
    Format format;
};

// Placeholders that are a field of the bill, with their number format (numbers align right).
const QHash<QString, FieldRule>& fieldRules() {
    // Built once, on first use. The keys are lower case and are matched exactly, so "[sl]" is a
    // placeholder while "[SL]" is not.
    static const QHash<QString, FieldRule> rules = [] {
        QHash<QString, FieldRule> r;
        const auto header = [&r](const char* name, const char* field, Format f) {
            r.insert(QString::fromLatin1(name), {Source::Header, field, f});
        };
        const auto detail = [&r](const char* name, const char* field, Format f) {
            r.insert(QString::fromLatin1(name), {Source::Detail, field, f});
        };
        // Here the placeholder doubles as the field name; placeholderValue puts it in upper case,
        // so "rq" reads RQ.
        for (const char* n :
             {"id", "rq", "dwbm", "dwmc", "bmmc", "ckmc", "jbrbm", "jbrmc", "jbr", "gbr"})
            header(n, n, Format::Text);
        header("jsfs", "JSFSMC", Format::Text);
        for (const char* n : {"spbm", "spmc", "jldw", "sx01", "sx02"})
            detail(n, n, Format::Text);
        detail("sl", "SL", Format::Qty);
        for (const char* n : {"yj", "dj", "dj_lsj"})
            detail(n, n, Format::Price);
        for (const char* n : {"zk", "se", "je", "hj"})
            detail(n, n, Format::Money);
        detail("zke", "ZKJE", Format::Money);
        for (const char* n : {"zhj", "tje", "yjs", "xjs", "wjs", "zzk", "yhe", "sk", "zl", "bcjf",
                              "csje", "qxje", "yyje", "bbye"})
            header(n, n, Format::Money);
        // From here on the placeholder and the field have different names, so each pair is spelled
        // out.
        header("kdsl", "SL1", Format::Money);
        header("tdsl", "SL2", Format::Money);
        header("czsl", "SL3", Format::Money);
        header("bbsk", "XJ1", Format::Money);
        header("bbtk", "XJ2", Format::Money);
        header("bbcz", "XJ3", Format::Money);
        header("yjs_jb", "YJS1", Format::Money);
        header("ejs_jb", "EJS1", Format::Money);
        header("wjs_jb", "WJS1", Format::Money);
        header("tje_jb", "TJE1", Format::Money);
        header("zzk_jb", "ZZK1", Format::Money);
        detail("jsfs_jb", "MC", Format::Text);
        detail("jsje_jb", "YE", Format::Money);
        return r;
    }();
    return rules;
}

// Fixed-point text, no thousands separators; exactly 0 gives ''.
QString numberText(double value, int decimals) {
    // Rounding comes before the test for zero, so 0.004 with two decimals prints as nothing and
    // not as "0.00". It also keeps a tiny negative value from printing as "-0.00".
    const double v = DecimalRounding::roundHalfAway(value, decimals);
    if (v == 0.0)
        return {};
    return QString::number(v, 'f', decimals);
}

// Dates and floating-point numbers get the program's own text forms; other types use Qt's
// conversion. No fixed number of decimals is applied, unlike in numberText.
QString valueText(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return DateFormats::toText(v.toDate());
    if (v.typeId() == QMetaType::QDateTime)
        return DateFormats::toText(v.toDateTime());
    if (v.typeId() == QMetaType::Double)
        return DecimalRounding::decimalText(v.toDouble());
    return v.toString();
}

// The first column of the first row of a look-up, '' when there is none.
QString lookup(const QString& sql, const QVariantList& binds = {}) {
    // Runs a query for each placeholder it fills, so one used in a detail line is looked up again
    // for every row.
    Dataset q(&TFormDM::Instance().MainConnection);
    q.open(sql, binds);
    if (q.isEmpty() || q.fieldCount() == 0)
        return {};
    q.first();
    return valueText(q.value(0));
}

QString partnerCode(const Dataset& header) {
    return header.asString(QStringLiteral("DWBM"));
}

// Values of the placeholders that need a look-up or a sum; false when name is none of them.
bool computedValue(const QString& name, const Dataset& header, const Dataset& detail,
                   QString& value) {
    if (name == QLatin1String("czybm"))
        value = UserCode;
    else if (name == QLatin1String("czymc"))
        value = OperatorName;
    else if (name == QLatin1String("jqh"))
        value = ComputerName;
    else if (name == QLatin1String("now"))
        value = DateFormats::toText(QDateTime::currentDateTime());
    else if (name == QLatin1String("zk_add_tj"))
        value = numberText(
            header.asFloat(QStringLiteral("ZZK")) + header.asFloat(QStringLiteral("TJE")), 2);
    else if (name == QLatin1String("ljjf") || name == QLatin1String("syjf"))
        value = lookup(QStringLiteral("select %1 from BM_WLDW where BM=").arg(name.toUpper()) +
                       sqlQuote(partnerCode(header)));
    else if (name == QLatin1String("qz_all"))
        value = lookup(QStringLiteral("select WLYE from BM_WLDW where BM=") +
                       sqlQuote(partnerCode(header)));
    else if (name == QLatin1String("qz_prior")) {
        // The net balance less this bill's WJS: a WLYE of 500 and a WJS of 120 give 380. That is
        // the balance before the bill only once WLYE includes it. A partner that is not found
        // counts as 0.
        const double all = lookup(QStringLiteral("select WLYE from BM_WLDW where BM=") +
                                  sqlQuote(partnerCode(header)))
                               .toDouble();
        value = DecimalRounding::decimalText(all - header.asFloat(QStringLiteral("WJS")));
    } else if (name == QLatin1String("hykh"))
        value = lookup(QStringLiteral("select CARD from HY_CARD where KHBM=") +
                       sqlQuote(partnerCode(header)));
    else if (name == QLatin1String("dwlb"))
        value = lookup(QStringLiteral("select L.MC from BM_WLDW W,BM_DWLB L where W.LB=L.BM and "
                                      "W.BM=") +
                       sqlQuote(partnerCode(header)));
    else if (name == QLatin1String("hyjb"))
        value = lookup(QStringLiteral("select J.MC from BM_WLDW W,BM_HYJB J where W.HYJB=J.BM "
                                      "and W.BM=") +
                       sqlQuote(partnerCode(header)));
    else if (name == QLatin1String("kcsl"))
        value = lookup(
            QStringLiteral("select KCSL from KC_KCDTB where BMBM=? and SPBM=?"),
            {header.asString(QStringLiteral("BMBM")), detail.asString(QStringLiteral("SPBM"))});
    else if (name == QLatin1String("hwbh")) {
        // The location kept for this department comes first; the one on the item itself is the
        // fallback when that is missing or empty.
        const QString item = detail.asString(QStringLiteral("SPBM"));
        value = lookup(QStringLiteral("select HWBH from SP_HWBH where BMBM=? and SPBM=?"),
                       {header.asString(QStringLiteral("BMBM")), item});
        if (value.isEmpty())
            value = lookup(QStringLiteral("select HWBH from BM_SP where BM=") + sqlQuote(item));
    } else
        return false;
    return true;
}

// The value of one placeholder and whether it aligns right; known is false for a name that is
// none of the placeholders (it stands for itself and is never padded).
QString placeholderValue(const QString& name, const Dataset& header, const Dataset& detail,
                         bool& alignRight, bool& known) {
    alignRight = false;
    known = true;
    const auto& rules = fieldRules();
    // Plain fields are tried before the computed names, so a name entered in both places would be
    // read as a field.
    const auto it = rules.constFind(name);
    if (it != rules.constEnd()) {
        const Dataset& ds = it->source == Source::Header ? header : detail;
        const QString field = QString::fromLatin1(it->field).toUpper();
        // Each case returns, so the code below the switch runs only for names without a rule.
        // Quantities and prices follow the decimals set for the program; money has two.
        switch (it->format) {
        case Format::Text:
            return valueText(ds.value(field));
        case Format::Qty:
            alignRight = true;
            return numberText(ds.asFloat(field), QtyDecimals);
        case Format::Price:
            alignRight = true;
            return numberText(ds.asFloat(field), PriceDecimals);
        case Format::Money:
            alignRight = true;
            return numberText(ds.asFloat(field), 2);
        }
    }
    QString value;
    // Computed values align left even when they are numbers, because alignRight is still false
    // here.
    if (computedValue(name, header, detail, value))
        return value;
    // The caller replaces the brackets as well, so an unknown "[abc]" prints as "abc".
    known = false;
    return name;
}

// Writes either to a device or file, or to a printer of the print system.
class ReceiptOutput {
public:
    // The failure message, '' when the output is open.
    QString open(const IniFile& layout) {
        const QString port = layout.readString(QStringLiteral("Public"), QStringLiteral("XPPort"),
                                               QStringLiteral("LPT1"));
        if (port == kDriverPort) {
            driver_ = true;
            const QString name =
                layout.readString(QStringLiteral("Public"), QStringLiteral("XPPrinter"));
            // A printer name that is not installed is replaced by an empty one, so a layout
            // brought from another computer does not select a printer that is missing here.
            RawPrinter::selectPrinter(RawPrinter::isInstalled(name) ? name : QString());
            if (!printer_.open(RawPrinter::selectedPrinter()))
                return QStringLiteral("没有正确安装打印机驱动程序！");
            return {};
        }
        if (!file_.open(PortMap::devicePath(port)))
            return QStringLiteral("未能打开") + port + QStringLiteral("端口！");
        return {};
    }
    void write(const QByteArray& bytes) {
        if (driver_)
            printer_.write(bytes);
        else
            file_.write(bytes);
    }
    void flush() {
        // Only a device or file is flushed; for a printer of the print system the outcome of the
        // job is learned in close.
        if (!driver_)
            file_.flush();
    }
    // Throws when the printer refused the job.
    void close() {
        if (driver_) {
            if (printer_.isOpen() && !printer_.close())
                throw std::runtime_error("打印机拒绝了打印任务");
        } else {
            file_.close();
        }
    }

private:
    bool driver_ = false;
    DeviceFile file_;
    RawPrinter printer_;
};

// Prints the lines of one layout section, whose keys are the prefix and a number from 0: with
// Count 3 the section Title gives T0, T1 and T2. A section without Count prints nothing.
void writeLines(ReceiptOutput& out, const IniFile& layout, const QString& section,
                const QString& prefix, const Dataset& header, const Dataset& detail) {
    const int count = layout.readInteger(section, QStringLiteral("Count"), 0);
    for (int i = 0; i < count; ++i) {
        QString line;
        // Placeholders are filled while the line is still Unicode, and only the finished line is
        // turned into GBK bytes.
        TFormDM::FillReceiptTemplate(header, detail,
                                     layout.readString(section, prefix + QString::number(i)), line);
        out.write(GbkText::encode(line) + kCrLf);
    }
}

// A count of zero or less writes nothing.
void writeBlankLines(ReceiptOutput& out, int count) {
    for (int i = 0; i < count; ++i)
        out.write(kCrLf);
}

} // namespace

// Replaces each placeholder of one template line from left to right. A placeholder is a name with
// an optional width, as in "[sl,8]": a quantity of 2.5 with two decimals becomes "2.50" with four
// blanks before it.
void TFormDM::FillReceiptTemplate(const Dataset& Header, const Dataset& Detail,
                                  const QString& Template, QString& Line) {
    // Only the first character of each setting counts; without a setting the brackets are "[" and
    // "]".
    const QString open = PlaceholderOpen.isEmpty() ? QStringLiteral("[") : PlaceholderOpen.left(1);
    const QString close =
        PlaceholderClose.isEmpty() ? QStringLiteral("]") : PlaceholderClose.left(1);
    QString s = Template;
    // Replaced text is never searched again, so a value holding a separator stays as it is.
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = s.indexOf(open, from);
        if (p < 0)
            break;
        const qsizetype q = s.indexOf(close, p + 1);
        // An opening bracket without a closing one ends the search, and the rest of the line is
        // printed as it stands.
        if (q < 0)
            break;
        QString name = s.mid(p + 1, q - p - 1).trimmed();
        int width = 0;
        // The text after the first comma is the width. It has to be a whole number; "[sl,]" and
        // "[sl,x]" both throw, which ends the whole receipt.
        if (const qsizetype comma = name.indexOf(QLatin1Char(',')); comma >= 0) {
            const QString widthText = name.mid(comma + 1).trimmed();
            bool ok = false;
            width = widthText.toInt(&ok);
            if (!ok)
                throw std::runtime_error(
                    (QStringLiteral("'") + widthText + QStringLiteral("'不是有效的整数"))
                        .toStdString());
            name = name.left(comma).trimmed();
        }
        bool right = false;
        bool known = false;
        QString value = placeholderValue(name, Header, Detail, right, known);
        // A missing, zero or negative width means no padding.
        if (known && width > 0)
            value = right ? GbkText::padLeft(value, width) : GbkText::padRight(value, width);
        s = s.left(p) + value + s.mid(q + 1);
        // The search goes on right behind the inserted value: a four-character value put in at
        // position 3 continues at 7.
        from = p + value.size();
    }
    Line = s;
}

// Prints title lines, one block of lines for each detail row, then the footer. Detail fields in
// the title come from the row that is current on entry, those in the footer from the first row,
// where the walk leaves the cursor. A port that cannot be opened is reported to the user here;
// later failures are thrown to the caller.
void TFormDM::PrintReceipt(const Dataset& Header, Dataset& Detail, const IniFile& Layout) {
    const QString pub = QStringLiteral("Public");
    // Has to come before open, which turns the port name of the layout into a device path.
    ApplyPortSettings();
    ReceiptOutput out;
    if (const QString failure = out.open(Layout); !failure.isEmpty()) {
        Prompt::instance().message(nullptr, QStringLiteral("打印失败！原因：") + failure,
                                   QStringLiteral("提示"), MB::OK | MB::ICONWARNING);
        return;
    }
    try {
        out.write(kChineseOn);
        out.flush();
        // At least one blank line is written: a KH_BT of 0 gives one, 2 gives three. KH_BW at the
        // foot works the same way.
        writeBlankLines(out, Layout.readInteger(pub, QStringLiteral("KH_BT"), 0) + 1);
        writeLines(out, Layout, QStringLiteral("Title"), QStringLiteral("T"), Header, Detail);
        {
            // The inner block limits this object to the walk over the rows; it is gone before the
            // footer is printed.
            const ControlsDisabled walk(Detail);
            try {
                for (Detail.first(); !Detail.eof(); Detail.next())
                    writeLines(out, Layout, QStringLiteral("Data"), QStringLiteral("D"), Header,
                               Detail);
            } catch (...) {
                // The cursor goes back to the first row on failure as well, so the caller finds
                // Detail in the same place either way.
                Detail.first();
                throw;
            }
            Detail.first();
        }
        writeLines(out, Layout, QStringLiteral("Footer"), QStringLiteral("F"), Header, Detail);
        writeBlankLines(out, Layout.readInteger(pub, QStringLiteral("KH_BW"), 0) + 1);
        // The cut comes after the blank lines at the foot, so that the last text has moved on by
        // then. It is off unless the layout asks for it.
        if (Layout.readBool(pub, QStringLiteral("QZ_Auto"), false)) {
            out.write(kCut);
            out.flush();
        }
        out.write(kChineseOff);
        out.flush();
    } catch (...) {
        try {
            // A second failure while closing is dropped, so the caller gets the exception that
            // stopped the printing.
            out.close();
        } catch (...) {
        }
        throw;
    }
    // Outside the try block, so a print job refused at this point reaches the caller and close is
    // not run a second time.
    out.close();
}
