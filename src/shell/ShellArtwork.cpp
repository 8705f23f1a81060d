/*
 * Paints the shell's pictures with QPainter into images created on each call, with nothing cached
 * between calls. The start and welcome pictures take most of their geometry from fractions of the
 * requested size, while pens, margins and some spacings are fixed pixels; the pin is a fixed 16 by
 * 16. Later shapes cover earlier ones, so the drawing order matters, and turned or mirrored parts
 * depend on the painter's transform being restored before level text is drawn.
 */
#include "shell/ShellArtwork.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// The banknote's guilloche: interlaced ellipses around a centre.
void DrawRosette(QPainter &p, const QPointF &centre, double radius, const QColor &colour)
{
    // Eighteen ellipses 10 degrees apart cover 0 to 170 degrees. An ellipse looks the same after
    // half a turn, so that already closes the full circle. The inner save and restore keep each
    // angle counted from zero instead of adding up.
    p.save();
    p.setPen(QPen(colour, 1.0));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 18; ++i) {
        p.save();
        p.translate(centre);
        p.rotate(i * 10.0);
        p.drawEllipse(QPointF(0, 0), radius, radius * 0.38);
        p.restore();
    }
    p.restore();
}

} // namespace

// The note and the title band are fractions of the size and do not overlap before the turn: at 400
// by 300 the note spans y 48 to 216 and the band y 222 to 273.
QImage StartPicture(const QSize &Size, const QString &Title, const QString &YearGroup)
{
    QImage img(Size, QImage::Format_ARGB32_Premultiplied);
    const double w = Size.width(), h = Size.height();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // A new QImage has uninitialised pixels; this opaque gradient over the whole rectangle gives
    // each of them a value.
    QLinearGradient back(0, 0, 0, h);
    back.setColorAt(0, QColor(0x1f, 0x3b, 0x5c));
    back.setColorAt(1, QColor(0x0d, 0x1c, 0x2e));
    p.fillRect(img.rect(), back);

    // The note itself, slightly turned.
    const QRectF note(w * 0.10, h * 0.16, w * 0.80, h * 0.56);
    p.save();
    // Moving the origin to the note's centre and back makes the note turn about its own middle. A
    // negative angle turns it counter-clockwise. Everything up to the matching restore is drawn in
    // the note's upright coordinates and comes out turned with it.
    p.translate(note.center());
    p.rotate(-4);
    p.translate(-note.center());
    QLinearGradient paper(note.topLeft(), note.bottomRight());
    paper.setColorAt(0, QColor(0xe9, 0xe4, 0xc9));
    paper.setColorAt(1, QColor(0xc9, 0xd8, 0xb8));
    p.setPen(QPen(QColor(0x5b, 0x6e, 0x4a), 2));
    p.setBrush(paper);
    p.drawRoundedRect(note, 6, 6);
    p.setPen(QPen(QColor(0x7c, 0x8e, 0x62), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(note.adjusted(8, 8, -8, -8), 4, 4);
    DrawRosette(p, QPointF(note.left() + note.width() * 0.22, note.center().y()), note.height() * 0.32,
                QColor(0x6a, 0x86, 0x5a, 170));
    DrawRosette(p, QPointF(note.right() - note.width() * 0.16, note.top() + note.height() * 0.30),
                note.height() * 0.16, QColor(0x8a, 0x6a, 0x3a, 150));
    // the value in the corners
    QFont value(QStringLiteral("DejaVu Serif"));
    value.setPixelSize(int(note.height() * 0.16));
    value.setBold(true);
    p.setFont(value);
    p.setPen(QColor(0x4a, 0x5a, 0x38));
    p.drawText(note.adjusted(14, 10, -14, -10), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("100"));
    p.drawText(note.adjusted(14, 10, -14, -10), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("100"));
    // a serial number
    QFont serial(QStringLiteral("DejaVu Sans Mono"));
    serial.setPixelSize(int(note.height() * 0.08));
    p.setFont(serial);
    p.setPen(QColor(0x9a, 0x2a, 0x2a));
    p.drawText(QRectF(note.left() + note.width() * 0.45, note.bottom() - note.height() * 0.22, note.width() * 0.4,
                      note.height() * 0.12),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VX 0002050"));
    // Drops the turn, so that the title below is drawn level.
    p.restore();

    // Title and year group under the note.
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(int(h * 0.13));
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    const QRectF band(0, h * 0.74, w, h * 0.17);
    p.drawText(band, Qt::AlignCenter, Title + QLatin1Char(' ') + YearGroup);
    return img;
}

QImage WelcomePicture(const QSize &Size, const QString &Home, const QString &Collection, const QString &Statistics)
{
    QImage img(Size, QImage::Format_ARGB32_Premultiplied);
    const double w = Size.width(), h = Size.height();
    img.fill(QColor(0xf4, 0xf6, 0xfa));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // a window laid out from right to left has its navigation bar on the right: the picture is
    // drawn mirrored, its texts not
    const bool mirrored = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    if (mirrored) {
        // Maps x to w - x: at a width of 400 the frame's left edge at 6 lands at 394. The code
        // below keeps using left-to-right coordinates, whichever way the layout runs.
        p.translate(w, 0);
        p.scale(-1, 1);
    }

    // The window frame, its ribbon and the page.
    const QRectF frame(6, 6, w - 12, h - 12);
    p.setPen(QPen(QColor(0x7a, 0x8c, 0xa6), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(frame);
    const QRectF ribbon(frame.left(), frame.top(), frame.width(), h * 0.18);
    QLinearGradient rg(ribbon.topLeft(), ribbon.bottomLeft());
    rg.setColorAt(0, QColor(0xdf, 0xe9, 0xf5));
    rg.setColorAt(1, QColor(0xc3, 0xd5, 0xea));
    p.fillRect(ribbon, rg);
    for (int i = 0; i < 6; ++i) // ribbon buttons
        p.fillRect(QRectF(ribbon.left() + 12 + i * 34, ribbon.top() + ribbon.height() * 0.35, 26, ribbon.height() * 0.5),
                   QColor(0xa8, 0xbe, 0xda));
    const QRectF nav(frame.left(), ribbon.bottom(), w * 0.34, frame.bottom() - ribbon.bottom());
    p.fillRect(nav, QColor(0xe6, 0xee, 0xf8));
    p.setPen(QColor(0x9c, 0xb0, 0xcc));
    p.drawLine(nav.topRight(), nav.bottomRight());
    // grid lines of the page
    p.setPen(QColor(0xdd, 0xe3, 0xec));
    for (double y = ribbon.bottom() + 14; y < frame.bottom() - 4; y += 14)
        p.drawLine(QPointF(nav.right() + 6, y), QPointF(frame.right() - 6, y));

    // The three module buttons at the foot of the navigation bar, each ringed.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(qMax(9, int(h * 0.035)));
    f.setBold(true);
    p.setFont(f);
    const QString captions[] = {Home, Collection, Statistics};
    const double bh = nav.height() * 0.11;
    for (int i = 0; i < 3; ++i) {
        // Buttons are stacked upwards from the foot, Home on top. At a height of 300 the panel
        // ends at 294 and bh is 25.74, so the tops are about 200.8, 230.5 and 260.3, and the last
        // button ends 8 pixels above the foot.
        const QRectF b(nav.left() + 6, nav.bottom() - (3 - i) * (bh + 4) - 4, nav.width() - 12, bh);
        QLinearGradient bg(b.topLeft(), b.bottomLeft());
        // Only the first button, Home, gets the warm colours, which make it look selected.
        bg.setColorAt(0, i == 0 ? QColor(0xff, 0xe3, 0x9b) : QColor(0xf2, 0xf6, 0xfc));
        bg.setColorAt(1, i == 0 ? QColor(0xf6, 0xc3, 0x4e) : QColor(0xd5, 0xe1, 0xf0));
        p.setPen(QColor(0x8a, 0x9e, 0xbb));
        p.setBrush(bg);
        p.drawRoundedRect(b, 3, 3);
        p.setPen(QColor(0x20, 0x30, 0x48));
        const QRectF text = b.adjusted(8, 0, -4, 0);
        if (mirrored) {
            p.save();
            // Under the mirroring transform the letters would come out reversed, so the text is
            // drawn untransformed and its rectangle is reflected by hand: at a width of 400, x 20
            // to 132 becomes 268 to 380. The restore brings the mirroring back for the ring and
            // the next button.
            p.resetTransform();
            p.drawText(QRectF(w - text.right(), text.top(), text.width(), text.height()), Qt::AlignRight | Qt::AlignVCenter,
                       captions[i]);
            p.restore();
        } else {
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, captions[i]);
        }
        p.setPen(QPen(QColor(0xd0, 0x20, 0x20), 2.5));
        // Without an empty brush the ring would be filled and hide the button and its caption.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(b.adjusted(-4, -3, 4, 3));
    }
    // An arrow from the page to the buttons.
    const QPointF from(nav.right() + (frame.right() - nav.right()) * 0.45, ribbon.bottom() + nav.height() * 0.35);
    // The tip lies 4 pixels below the top of the middle button, just right of the panel. Changing
    // the button spacing above means changing this too.
    const QPointF to(nav.right() + 4, nav.bottom() - 2 * (bh + 4));
    p.setPen(QPen(QColor(0xd0, 0x20, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
    QPainterPath arrow(from);
    // The control point sits below the start and level with the tip, so the curve leaves straight
    // down and arrives horizontally. The brush is still empty from the last ring; otherwise
    // drawPath would fill the bend.
    arrow.quadTo(QPointF(from.x(), to.y()), to);
    p.drawPath(arrow);
    p.drawLine(to, to + QPointF(10, -7));
    p.drawLine(to, to + QPointF(10, 7));
    return img;
}

// The pin is drawn once, upright with its head on top. For the unpinned state the painter first
// turns 90 degrees clockwise about the centre (8, 8), which takes the needle's tip from (8, 15) to
// (1, 8), so it points left.
QPixmap PinPicture(bool Pinned)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (!Pinned) {
        p.translate(8, 8);
        p.rotate(90);
        p.translate(-8, -8);
    }
    p.setPen(QPen(QColor(0x40, 0x50, 0x68), 1.2));
    p.setBrush(QColor(0xd8, 0x40, 0x40));
    p.drawEllipse(QRectF(4.5, 1.5, 7, 7)); // head
    p.drawLine(QPointF(8, 8.5), QPointF(8, 15)); // needle
    return pm;
}
