// The one place that knows every store: picks the database from the `--db` text.

#include "app/report-server/ReportStore.h"
#include "app/report-server/store/PostgresReportStore.h"
#include "app/report-server/store/SqliteReportStore.h"

namespace Reporting {

bool ReportStore::IsPostgresUri(std::string_view db) noexcept {
    return db.starts_with("postgresql://") || db.starts_with("postgres://");
}

std::unique_ptr<ReportStore> ReportStore::Open(const Options& options, std::string& error) {
    if (IsPostgresUri(options.path.native())) return PostgresReportStore::Open(options, error);
    return SqliteReportStore::Open(options, error);
}

}  // namespace Reporting
