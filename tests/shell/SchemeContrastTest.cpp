// Every colour scheme keeps the program readable, measured on the drawn pixels: the texts of the
// main window with its home page, of the File page and of a dialog with check boxes on tab pages
// stand out from their backgrounds at least 4.5:1, and the border of every check box at least 3:1
// from its fill and from what surrounds it.
#include "ProgramContextTest.h"

#include "core/DataModuleKovalt.h"
#include "core/KvxFunctions.h"
#include "platform/ui/RibbonBackstage.h"
#include "platform/ui/SchemeColors.h"
#include "shell/ModulePlaceholders.h"
#include "shell/UserSettings.h"
#include "shell/frmVarnexMain.h"
#include "shell/frmVarnexSettings.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// The colour that most pixels of the area have.
QColor commonest(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            best = it.key();
            most = it.value();
        }
    return QColor(best);
}

// The pixel that stands out most from the area's commonest colour, and its contrast to it: the
// text's colour against its background, where the area holds a text.
struct Contrast {
    double ratio = 1;
    QColor text, background;
};
Contrast textContrast(const QImage &image, const QRect &area)
{
    Contrast most{1, QColor(), commonest(image, area)};
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (const double ratio = contrastRatio(QColor(image.pixel(x, y)), most.background); ratio > most.ratio)
                most = {ratio, QColor(image.pixel(x, y)), most.background};
    return most;
}

// What a window shows, as drawn: its image and where its parts are in it.
struct Drawn {
    QWidget *window;
    QImage image;

    explicit Drawn(QWidget *w) : window(w), image(w->grab().toImage().convertToFormat(QImage::Format_RGB32)) {}

    // The part of a widget's area that is shown in the window, in the window's pixels.
    QRect shown(const QWidget *w, const QRect &area) const
    {
        const QRect visible = w->visibleRegion().boundingRect() & area;
        if (visible.isEmpty())
            return QRect();
        const qreal dpr = image.devicePixelRatio();
        const QPoint at = w->mapTo(window, visible.topLeft()) * dpr;
        return QRect(at, visible.size() * dpr) & image.rect();
    }
};

// The texts of the widgets inside root that fall short of 4.5:1, described.
QStringList faintTexts(const Drawn &d, const QWidget *root)
{
    QStringList faint;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled())
            continue;
        QRect area;
        QString text;
        if (const auto *label = qobject_cast<QLabel *>(w)) {
            text = label->text();
            area = label->contentsRect();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            text = button->text();
            area = button->rect();
            if (const auto *tool = qobject_cast<QToolButton *>(w)) {
                if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                    continue; // shows no text
                // a text under an icon: the strip of the text, not the colours of the icon
                if (tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
                    area.setTop(area.bottom() - tool->fontMetrics().height() - 3);
            }
            // a push button's text stands on its face, inside the frame
            if (auto *push = qobject_cast<QPushButton *>(w)) {
                QStyleOptionButton option;
                option.initFrom(push);
                area = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
            }
            if (auto *check = qobject_cast<QCheckBox *>(w)) {
                QStyleOptionButton option;
                option.initFrom(check);
                area = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
            }
        }
        if (text.trimmed().isEmpty())
            continue;
        const QRect shown = d.shown(w, area);
        if (shown.width() < 4 || shown.height() < 4)
            continue;
        const Contrast c = textContrast(d.image, shown);
        if (c.ratio < 4.5)
            faint << QStringLiteral("%1 \"%2\" %3:1 (%4 on %5)")
                         .arg(w->objectName(), text)
                         .arg(c.ratio, 0, 'f', 2)
                         .arg(c.text.name(), c.background.name());
    }
    return faint;
}

// The check boxes inside root whose border falls short of 3:1 against their fill or surroundings.
QStringList faintCheckBoxes(const Drawn &d, const QWidget *root)
{
    QStringList faint;
    for (QCheckBox *check : root->findChildren<QCheckBox *>()) {
        if (!check->isVisible() || !check->isEnabled())
            continue;
        QStyleOptionButton option;
        option.initFrom(check);
        const QRect box = d.shown(check, check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check));
        if (box.width() < 8 || box.height() < 8)
            continue;
        const int middle = box.center().y();
        // the fill: the commonest colour of the column just inside the border (a tick crosses it
        // in a few pixels at most)
        const QColor fill = commonest(d.image, QRect(box.left() + 2, box.top() + 3, 1, box.height() - 6));
        const QColor border = d.image.pixelColor(box.left(), middle);
        // what surrounds the box: the commonest colour of the columns just left and right of it
        QRect around = QRect(box.left() - 2, box.top(), 1, box.height()) & d.image.rect();
        if (around.isEmpty())
            around = QRect(box.right() + 2, box.top(), 1, box.height()) & d.image.rect();
        const QColor outside = commonest(d.image, around);
        const double toFill = contrastRatio(border, fill), toOutside = contrastRatio(border, outside);
        if (toFill < 3 || toOutside < 3)
            faint << QStringLiteral("%1: border %2 is %3:1 to the fill %4 and %5:1 to the surroundings %6")
                         .arg(check->objectName(), border.name())
                         .arg(toFill, 0, 'f', 2)
                         .arg(fill.name())
                         .arg(toOutside, 0, 'f', 2)
                         .arg(outside.name());
    }
    return faint;
}

// One line a finding, readable in a failure.
std::string listed(const QStringList &found) { return found.join(u'\n').toStdString(); }

// Lays out and polishes what was shown: those are posted events, done once none is left.
void settle()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

struct SchemeContrastTest : ProgramContextTest {
    void SetUp() override
    {
        ProgramContextTest::SetUp();
        makeKovalt();
        ASSERT_TRUE(openTemplateCopy());
        makeListModule();
        ASSERT_TRUE(ManageUserSettingsFile(ctx.settings(), gaLoad, dm->FDatabasePath));
        ctx.settings().ApplicationLanguage = -1;
    }
};

} // namespace

TEST_F(SchemeContrastTest, TextsAndCheckBoxesStandOutInEveryScheme)
{
    TfrmVarnexMainParts parts;
    parts.ModuleForms[ModuleCollection] = FormClassOf<TfrmVarnexCollectionPlaceholder>();
    parts.ShowWelcome = [](QWidget *) {};
    parts.ScreenGeometry = parts.DesktopGeometry = [] { return QRect(0, 0, 1920, 1080); };
    auto *w = ctx.own(new TfrmVarnexMain(parts));
    w->show();
    QElapsedTimer t;
    t.start();
    while (w->tmrOnShow->isActive() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    w->acnModuleHome->trigger();

    for (const QString &scheme : TDMKovalt::ColorSchemeNames()) {
        SCOPED_TRACE(scheme.toStdString());
        w->SetLook(scheme, Settings().RibbonStyleName);
        settle();
        {
            const Drawn d(w);
            EXPECT_EQ(listed(faintTexts(d, w)), "") << "main window";
            EXPECT_EQ(listed(faintCheckBoxes(d, w)), "") << "main window";
        }

        // File > Database
        w->BackstageView->openView(w);
        w->BackstageView->setActivePage(w->BackstageView->pages().constFirst());
        settle();
        {
            const Drawn d(w);
            EXPECT_EQ(listed(faintTexts(d, w->BackstageView)), "") << "File page";
        }
        w->BackstageView->closeView();

        // a dialog with check boxes on its tab pages
        TfrmVarnexSettings settings(w);
        settings.show();
        auto *tabs = settings.findChild<QTabWidget *>(QStringLiteral("PC1"));
        ASSERT_NE(tabs, nullptr);
        int checkBoxes = 0;
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            settle();
            const Drawn d(&settings);
            EXPECT_EQ(listed(faintTexts(d, &settings)), "") << "settings page " << page;
            EXPECT_EQ(listed(faintCheckBoxes(d, &settings)), "") << "settings page " << page;
            for (const QCheckBox *c : tabs->widget(page)->findChildren<QCheckBox *>())
                checkBoxes += c->isVisible();
        }
        EXPECT_GT(checkBoxes, 5);
        settings.hide();
    }
}
