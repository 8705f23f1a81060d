#pragma once
// Colours the program derives from the colour scheme's palette, so that text stays readable on
// every scheme, light or dark.
#include <QColor>

class QPalette;

namespace vx {

// The contrast ratio of two colours as the accessibility guidelines define it: 1 (none) to 21.
double contrastRatio(const QColor &a, const QColor &b);
// The colour the given part of the way from one colour to another (0: from, 1: to).
QColor blend(const QColor &from, const QColor &to, double amount);
// The wanted colour, made lighter or darker as little as needed to reach the ratio on the background.
QColor readableOn(const QColor &wanted, const QColor &background, double ratio = 4.5);

// The background of the grid columns the list is sorted by: the base tinted with the highlight.
QColor sortedColumnBackground(const QPalette &scheme);

// The background of rows that stand out as stored (green): the light green on a light scheme where
// the scheme's text stays readable on it, otherwise the base tinted green as far as the text allows.
QColor storedRowBackground(const QPalette &scheme);

} // namespace vx
