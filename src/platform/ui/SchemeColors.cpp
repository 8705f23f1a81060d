/*
 * Measures how well two colours can be told apart and mixes colours until text reaches a wanted
 * contrast. The palette functions and readableOn() build on blend() and, where text must stay
 * legible, on contrastRatio(). Nothing is stored between calls.
 */
#include "platform/ui/SchemeColors.h"

#include <QPalette>
#include <cmath>

namespace vx {

namespace {

// Turns an sRGB channel from 0 to 1 into linear light; 0.5 gives about 0.21.
double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // Larger over smaller makes the order of the arguments irrelevant, and 0.05 keeps black from
    // dividing by zero: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor blend(const QColor &from, const QColor &to, double amount)
{
    // From 200 to 100 at 0.25 gives 175. Alpha is not mixed; the result is opaque.
    const auto mix = [amount](int f, int t) { return int(std::lround(f + (t - f) * amount)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

QColor readableOn(const QColor &wanted, const QColor &background, double ratio)
{
    if (contrastRatio(wanted, background) >= ratio)
        return wanted;
    // towards black on a light background, towards white on a dark one
    const QColor end = luminance(background) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    // Steps of 5 % stop at the first colour that suffices. If even pure black or white misses the
    // ratio, that end colour is returned.
    for (int step = 1; step <= 20; ++step) {
        const QColor c = blend(wanted, end, step / 20.0);
        if (contrastRatio(c, background) >= ratio)
            return c;
    }
    return end;
}

QColor sortedColumnBackground(const QPalette &scheme)
{
    return blend(scheme.color(QPalette::Base), scheme.color(QPalette::Highlight), 0.25);
}

QColor storedRowBackground(const QPalette &scheme)
{
    const QColor text = scheme.color(QPalette::Text);
    const QColor lightGreen(187, 242, 181);
    if (contrastRatio(text, lightGreen) >= 4.5)
        return lightGreen;
    const QColor base = scheme.color(QPalette::Base);
    // The strongest tint is tried first, so the greenest legible one wins.
    for (double amount = 0.4; amount > 0.05; amount -= 0.05) {
        const QColor tinted = blend(base, QColor(0, 160, 0), amount);
        if (contrastRatio(text, tinted) >= 4.5)
            return tinted;
    }
    return base;
}

} // namespace vx
