#pragma once
// The report data sets as the report window publishes them (names, columns, details by COL_ID),
// over every item of a database in ID order, for tests and benchmarks of reports.

namespace vx {
class SqlReportDataSource;
}

namespace vxtest {

// Adds the nine sets and the custom field captions ("Shelf", "Grade", empty).
void addReportSets(vx::SqlReportDataSource &source);

} // namespace vxtest
