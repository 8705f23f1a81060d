#pragma once
// Typing into a date editor whose minimum stands for "no date" (shown as its special-value text).
class QDateEdit;

namespace vx {

// Makes a date typed into the editor arrive whole:
// - while the editor shows "no date", the first character typed starts from today's date with the
//   first part (year, month or day, as the format orders them) selected, so that the typed date
//   replaces it part by part; without this the typed text is kept beside the blank and dropped;
// - a separator typed just after the editor moved on to the next part by itself is taken as
//   already typed, so "2020-05-17" does not skip the month.
void installDateTyping(QDateEdit *editor);

} // namespace vx
