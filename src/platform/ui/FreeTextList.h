#pragma once
// An editable list of the values already in use, into which the user may also type a new value.
// What is typed is the value: the values beginning with the typed text are offered in a pop-up
// below the box, and one of them is taken only when the user picks it (a click, or the arrow keys,
// which show it in the line). Nothing is filled in by itself, so leaving the box keeps the typed text even
// where a longer value in the list begins with it ("10" stays 10 beside 100), and a value that
// differs from a listed one only in case stays as typed.
class QComboBox;
class QString;
class QWidget;

namespace vx {

// Makes box such a list: editable, adding nothing to its items, 15 rows in its drop-down.
void makeFreeTextList(QComboBox *box);

// A new box made so, named name, taking at most maxLength characters (0: as many as a line takes).
QComboBox *newFreeTextList(QWidget *parent, const QString &name, int maxLength = 0);

} // namespace vx
