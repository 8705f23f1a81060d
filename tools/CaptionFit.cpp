/*
 * Finds captions that do not fit the controls of a form. A first pass compares fixed-width
 * containers with the minimum width their layouts ask for. A second pass takes each named control
 * that has a width limit, asks its style how much of that width is left for text, and compares
 * this with the caption measured in the control's own font. Only captions in the given set are
 * measured, and each misfit is reported with the needed and the available size.
 */
#include "CaptionFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>

namespace {

bool layoutHolds(const QLayout *layout, const QWidget *w)
{
    // Nested layouts are searched as well, but not the inside of other widgets: their children
    // have a different parent and are judged against that one's layout.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == w)
            return true;
        if (item->layout() && layoutHolds(item->layout(), w))
            return true;
    }
    return false;
}

// The width a control can have whatever its text: its own width when it was placed by hand, its
// greatest width when a layout holds it; -1 when it grows with its text.
int widthLimit(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    // A window has no parent to confine it, and a splitter hands out the widths of its children
    // itself, so neither gives a limit to check against.
    if (!parent || qobject_cast<const QSplitter *>(parent))
        return -1;
    // QWIDGETSIZE_MAX is Qt's default maximum and means that no limit was set.
    if (parent->layout() && layoutHolds(parent->layout(), w))
        return w->maximumWidth() < QWIDGETSIZE_MAX ? w->maximumWidth() : -1;
    // a control that nobody ever gave a size is placed by something else when it is shown
    return w->testAttribute(Qt::WA_Resized) ? w->width() : -1;
}

// The text as the control shows it: "&&" is an ampersand, a single "&" marks the shortcut key.
QString shownText(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the marker and takes the next character as it is: "Save && E&xit" becomes "Save &
        // Exit". An ampersand at the very end has nothing to mark and is kept.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text.at(i);
    }
    return out;
}

int textWidth(const QFontMetrics &fm, const QString &text)
{
    // Lines stand below each other, so the widest one decides; an empty text gives 0.
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

QString nameOf(const QWidget *w, const QWidget *form)
{
    return form->objectName() + QLatin1Char('.') + w->objectName();
}

} // namespace

QList<CutCaption> cutCaptions(QWidget *form, const QSet<QString> &captions)
{
    QList<CutCaption> out;
    QList<QWidget *> widgets = form->findChildren<QWidget *>();
    // a window or panel of fixed width must have room for what its layout needs: the captions at
    // their whole width
    for (QWidget *w : QList<QWidget *>{form} + widgets) {
        // Equal minimum and maximum mean a fixed width; widgets whose names start with "qt_" are
        // Qt's own helpers. The caption set plays no part in this pass, so the entry says
        // "(layout)" instead of a caption.
        if (!w->layout() || w->minimumWidth() != w->maximumWidth() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const int needed = w->layout()->totalMinimumSize().width();
        if (needed > w->maximumWidth())
            out.append({w == form ? form->objectName() : nameOf(w, form), QStringLiteral("(layout)"), needed, w->maximumWidth()});
    }
    for (QWidget *w : widgets) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const int limit = widthLimit(w);
        if (limit < 0)
            continue;
        const QFontMetrics fm = w->fontMetrics();
        QStyle *style = w->style();
        // A caption that fills the room exactly still fits; only a wider one is reported.
        const auto check = [&](const QString &caption, int needed, int available) {
            if (needed > available)
                out.append({nameOf(w, form), caption, needed, available});
        };
        if (auto *label = qobject_cast<QLabel *>(w)) {
            const QString text = label->text();
            // Rich text is left out because measuring its source would count the markup as visible
            // characters.
            if (text.isEmpty() || !captions.contains(text) || label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
                continue;
            // A label treats "&" as a shortcut marker only when it has a buddy; otherwise the
            // character is drawn and has to be measured.
            const QString shown = label->buddy() ? shownText(text) : text;
            const int frame = label->width() - label->contentsRect().width();
            // The indent is -1 by default and then counts as 0: a limit of 120 with a frame total
            // of 2 and no margin leaves 118.
            const int room = limit - frame - 2 * label->margin() - qMax(0, label->indent());
            if (label->wordWrap()) {
                // a wrapped caption placed by hand needs the height of its lines at its width
                if (!w->parentWidget()->layout() || !layoutHolds(w->parentWidget()->layout(), w))
                    check(text, label->heightForWidth(limit), label->height());
                continue;
            }
            check(text, textWidth(fm, shown), room);
        } else if (auto *box = qobject_cast<QCheckBox *>(w); box || qobject_cast<QRadioButton *>(w)) {
            // Both types derive from QAbstractButton, so the cast holds for either; box is null
            // for a radio button and selects the style element below.
            auto *button = static_cast<QAbstractButton *>(w);
            if (!captions.contains(button->text()))
                continue;
            QStyleOptionButton opt;
            opt.initFrom(button);
            // The style is asked about the limit instead of the current width, because a control
            // in a layout may be narrower now than it can become.
            opt.rect = QRect(0, 0, limit, button->height());
            opt.text = button->text();
            opt.icon = button->icon();
            opt.iconSize = button->iconSize();
            const QRect contents = style->subElementRect(box ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, button);
            // An icon takes its width plus a gap of 4: 16 pixels wide means 20 more needed.
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            check(button->text(), textWidth(fm, shownText(button->text())) + icon, contents.width());
        } else if (auto *push = qobject_cast<QPushButton *>(w)) {
            if (!captions.contains(push->text()))
                continue;
            QStyleOptionButton opt;
            opt.initFrom(push);
            opt.rect = QRect(0, 0, limit, push->height());
            opt.features = push->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
            if (push->menu())
                opt.features |= QStyleOptionButton::HasMenu;
            const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &opt, push);
            int room = contents.width();
            // The menu arrow is drawn inside the contents rectangle, so its width is lost to the
            // text.
            if (push->menu())
                room -= style->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, push);
            const int icon = push->icon().isNull() ? 0 : push->iconSize().width() + 4;
            check(push->text(), textWidth(fm, shownText(push->text())) + icon, room);
        } else if (auto *tool = qobject_cast<QToolButton *>(w)) {
            // A button that shows only its icon cannot cut its text; one that follows the style
            // and has an icon is treated the same way.
            if (!captions.contains(tool->text()) || tool->toolButtonStyle() == Qt::ToolButtonIconOnly
                || (tool->toolButtonStyle() == Qt::ToolButtonFollowStyle && !tool->icon().isNull()))
                continue;
            // Text under an icon has the full width to itself, so the icon counts only when it
            // stands beside the text.
            const bool beside = tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !tool->icon().isNull();
            const int icon = beside ? tool->iconSize().width() + 4 : 0;
            const int frame = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tool);
            check(tool->text(), textWidth(fm, shownText(tool->text())) + icon, limit - frame);
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            if (!captions.contains(group->title()))
                continue;
            QStyleOptionGroupBox opt;
            opt.initFrom(group);
            // At least two text lines of height, so that the style has room to place title and
            // frame even in a very low box.
            opt.rect = QRect(0, 0, limit, qMax(group->height(), 2 * fm.height()));
            opt.text = group->title();
            opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            if (group->isCheckable())
                opt.subControls |= QStyle::SC_GroupBoxCheckBox;
            opt.lineWidth = 1;
            opt.textAlignment = group->alignment();
            const QRect label = style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, group);
            const QRect frame = style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, group);
            // The title can run from its own left edge to the frame's right edge: with a frame 200
            // wide and the title starting 9 inside it, 191 is available.
            check(group->title(), label.width(), frame.width() - (label.left() - frame.left()));
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            QStyleOptionComboBox opt;
            opt.initFrom(combo);
            opt.rect = QRect(0, 0, limit, combo->height());
            opt.editable = combo->isEditable();
            opt.frame = combo->hasFrame();
            const QRect field = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
            // Every entry is checked, not just the chosen one, so one box can be reported several
            // times. Entries show "&" as it is, hence no shownText here.
            for (int i = 0; i < combo->count(); ++i) {
                const QString text = combo->itemText(i);
                if (!captions.contains(text))
                    continue;
                const int icon = combo->itemIcon(i).isNull() ? 0 : combo->iconSize().width() + 4;
                check(text, fm.horizontalAdvance(text) + icon, field.width());
            }
        }
    }
    return out;
}
