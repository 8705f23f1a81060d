#pragma once
// The report data sets as the report window publishes them (names, columns, details by COL_ID),
// over every item of a database in ID order, for tests and benchmarks of reports.

#include <QStringList>

namespace vx {
class SqlReportDataSource;
}

namespace vxtest {

// Adds the nine sets and the custom field captions ("Shelf", "Grade", empty unless given).
void addReportSets(vx::SqlReportDataSource &source,
                   const QStringList &customCaptions = {QStringLiteral("Shelf"), QStringLiteral("Grade"), QString()});

} // namespace vxtest
