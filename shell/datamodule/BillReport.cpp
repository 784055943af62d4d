/*
 * Bundles a bill's datasets and extra values into the source a printed layout reads from.
 */
#include "shell/datamodule/BillReport.h"

#include "shell/datamodule/DMForm.h"

ReportData BillReportData(const Dataset* header, Dataset* detail, const QString& titleSuffix,
                          double amount) {
    ReportData data;
    if (detail)
        data.addDataset(QStringLiteral("SQL_MX"), detail);
    // Copies the suffix and the amount but only the pointers to the datasets, so both must outlive
    // the returned data.
    data.variable = [=](const QString& name) -> std::optional<QString> {
        QString value;
        TFormDM::GetReportValue(header, detail, name, titleSuffix, amount, value);
        // The word "empty" marks a name without an answer; an empty text counts as a value.
        if (value == QLatin1String("empty"))
            return std::nullopt;
        return value;
    };
    return data;
}

QStringList BillReportVariables() {
    return {"TITLE",  "DX",       "DXJE",   "JQH",      "NOW",       "CZYBM",   "RECORDCOUNT",
            "PMGG",   "ZQHJ",     "YJHJ",   "LSJHJ",    "ZK_ADD_TJ", "HY_ZKL",  "HY_ZKE",
            "QZ_ALL", "QZ_PRIOR", "CZ_ALL", "CZ_PRIOR", "HYKH",      "DWLB",    "HYJB",
            "KCSL",   "HWBH",     "KHSPBM", "BZSL_JS",  "BZSL_SS",   "BZSL_DW", "BZSLHJ"};
}
