#pragma once
// The report members as columns, shared by the databases' SQL texts.

#include <string>
#include <string_view>

#include "app/report-server/AdReport.h"

namespace Reporting {

// ", name<suffix>" for every report member, in wire order (e.g. suffix " TEXT NOT NULL").
inline std::string ReportColumns(std::string_view suffix) {
    std::string columns;
    for (const AdReportField& field : kAdReportFields) {
        columns += ", ";
        columns += field.name;
        columns += suffix;
    }
    return columns;
}

}  // namespace Reporting
