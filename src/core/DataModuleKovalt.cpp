#include "core/DataModuleKovalt.h"

#include "core/AppContext.h"
#include "core/KvxFunctions.h"
#include "platform/ui/Icons.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/InterfaceStyle.h"
#include "platform/ui/SchemeColors.h"
#include "platform/i18n/Translator.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <cmath>
#include <numbers>
#include <stdexcept>

// ---------------------------------------------------------------------------------------------
// image lists
// ---------------------------------------------------------------------------------------------

TKvxImageList::TKvxImageList(const QString &name, QSize size, int count, std::function<QPixmap(int)> draw)
    : m_name(name), m_size(size), m_count(count), m_draw(std::move(draw))
{
}

TKvxImageList::TKvxImageList(const QString &name, QSize size, int count, std::function<QString(int)> iconName)
    : m_name(name), m_size(size), m_count(count), m_iconName(std::move(iconName))
{
}

QPixmap TKvxImageList::Image(int index) const
{
    if (index < 0 || index >= m_count)
        return QPixmap();
    if (m_iconName) // the theme's own cache keeps them, and they follow a change of theme
        return Icon(index).pixmap(m_size);
    auto it = m_cache.constFind(index);
    if (it != m_cache.constEnd())
        return *it;
    QPixmap pm = m_draw(index);
    m_cache.insert(index, pm);
    return pm;
}

QIcon TKvxImageList::Icon(int index) const
{
    if (m_iconName)
        return index < 0 || index >= m_count ? QIcon() : vx::themeIcon(m_iconName(index));
    const QPixmap pm = Image(index);
    return pm.isNull() ? QIcon() : QIcon(pm);
}

namespace {

QPixmap blank(QSize size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    return pm;
}

// The freedesktop names of the command icons by their place in the main image list.
QString glyphName(int index)
{
    static const QHash<int, const char *> names{
        {1, "go-home"},                // Home module
        {2, "folder-documents"},       // Collection module
        {3, "office-chart-bar"},       // Statistics module
        {12, "window-restore"},        // a minimised form in the navigation bar
        {20, "configure"},             // Settings
        {30, "globe"},                 // Country
        {31, "tag"},                   // Keywords
        {32, "flag"},                  // Status
        {33, "format-list-ordered"},   // Quantities
        {34, "system-users"},          // People
        {35, "document-properties"},   // Default Values
        {40, "server-database"},       // Manage Database
        {41, "document-revert"},       // Restore Database
        {42, "document-save-all"},     // Backup Database
        {50, "application-exit"},      // Exit
        {60, "help-contents"},         // Help
        {61, "help-feedback"},         // Online Support
        {62, "mail-message-new"},      // Contact Us
        {63, "applications-internet"}, // Homepage
        {64, "help-about"},            // About
        {70, "view-list-details"},     // Detail
        {71, "view-list-tree"},        // Detail and Image
        {72, "view-form"},             // Card Detail
        {73, "view-list-icons"},       // Card Image
        {74, "view-split-left-right"}, // Show Detail
        {75, "view-split-top-bottom"}, // Show Bottom Details
        {76, "transform-scale"},       // Picture Size
        {77, "show-grid"},             // Show Grid Lines
        {78, "zoom-fit-width"},        // Auto Width
        {79, "go-next"},               // Show Indicator
        {80, "document-import"},       // Import Data
        {81, "document-export"},       // Export Data
        {82, "accessories-calculator"},// Show Footer - Sums
        {83, "edit-find"},             // Advanced Search / Filter
        {84, "office-chart-bar"},      // Bar Diagram
        {85, "office-chart-bar-percentage"}, // Column Diagram
        {86, "office-chart-line"},     // Line Diagram
        {87, "office-chart-pie"},      // Pie Diagram
        {88, "edit-clear-all"},        // Clear Filter
    };
    return QLatin1String(names.value(index, ""));
}

// Status icons: eight per language set (Have, Wish, Trade, Sell unlit, then lit), each a tile
// with the status word's short form in that language; the first set, which the plain table shows
// in every language, carries a symbol instead of a letter.
struct StatusWords {
    int firstImage;
    const char *words[4];
};
const StatusWords kStatusSets[] = {
    {0, {nullptr, nullptr, nullptr, nullptr}},                                          // symbols
    {8, {"H", "C", "S", "V"}},                                                          // Italian: Ho, Cerco, Scambio, Vendo
    {16, {"I", "\xC5\xBD", "M", "P"}},                                                  // Slovenian: Imam, Želim, Menjam, Prodam
    {24, {"A", "D", "\xC3\x89", "V"}},                                                  // French: J'ai, Désir, Échange, Vente
    {32, {"H", "S", "T", "V"}},                                                         // German: Habe, Suche, Tausch, Verkauf
    {40, {"\xE6\x9C\x89", "\xE6\x83\xB3", "\xE4\xBA\xA4", "\xE5\x94\xAE"}},             // Chinese: 有 想 交 售
    {48, {"T", "D", "Tr", "V"}},                                                        // Portuguese: Tenho, Desejo, Troca, Venda
    {56, {"T", "D", "C", "V"}},                                                         // Spanish: Tengo, Deseo, Cambio, Vendo
    {64, {"H", "W", "T", "S"}},                                                         // spare set
};
const QColor kStatusColours[4] = {QColor(60, 160, 70), QColor(245, 124, 40), QColor(0, 118, 230), QColor(210, 50, 50)};

// The symbols of the first set on the 32 by 32 tile: Have a tick, Wish a star, Trade two arrows
// running opposite ways, Sell a price tag.
QPainterPath statusSymbol(int status)
{
    QPainterPath path;
    switch (status) {
    case 0:
        path.moveTo(9, 16.5);
        path.lineTo(14, 21.5);
        path.lineTo(23, 10.5);
        break;
    case 1:
        for (int k = 0; k < 10; ++k) {
            const double radius = k % 2 ? 4.2 : 10;
            const double angle = -std::numbers::pi / 2 + k * std::numbers::pi / 5;
            const QPointF point(16 + radius * std::cos(angle), 16.8 + radius * std::sin(angle));
            k ? path.lineTo(point) : path.moveTo(point);
        }
        path.closeSubpath();
        break;
    case 2:
        path.moveTo(8, 12.5);
        path.lineTo(23, 12.5);
        path.moveTo(19, 8.5);
        path.lineTo(23, 12.5);
        path.lineTo(19, 16.5);
        path.moveTo(24, 19.5);
        path.lineTo(9, 19.5);
        path.moveTo(13, 15.5);
        path.lineTo(9, 19.5);
        path.lineTo(13, 23.5);
        break;
    default:
        path.moveTo(16, 7);
        path.lineTo(25, 7);
        path.lineTo(25, 16);
        path.lineTo(15, 26);
        path.lineTo(6, 17);
        path.closeSubpath();
        path.addEllipse(QPointF(21, 11), 1.8, 1.8);
        break;
    }
    return path;
}

QPixmap drawStatus(int index)
{
    const QSize size(32, 32);
    QPixmap pm = blank(size);
    const int set = index / 8;
    const int inSet = index % 8;
    const int status = inSet % 4;
    const bool lit = inSet >= 4;
    const char *word = kStatusSets[qBound(0, set, 8)].words[status];
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor c = kStatusColours[status];
    p.setPen(QPen(lit ? c.darker(140) : QColor(170, 170, 170), 1.5));
    p.setBrush(lit ? c : QColor(236, 236, 236));
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 7, 7);
    const QColor mark = lit ? QColor(Qt::white) : QColor(150, 150, 150);
    if (!word) {
        const QPainterPath symbol = statusSymbol(status);
        const bool filled = status == 1 || status == 3;
        p.setPen(QPen(mark, filled ? 1.2 : 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(filled ? QBrush(mark) : QBrush(Qt::NoBrush));
        p.drawPath(symbol); // the tag's hole (odd-even fill) shows the tile through it
        return pm;
    }
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans CJK TC"), QStringLiteral("DejaVu Sans")});
    f.setBold(true);
    f.setPixelSize(QString::fromUtf8(word).size() > 1 ? 13 : 17);
    p.setFont(f);
    p.setPen(mark);
    p.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, QString::fromUtf8(word));
    return pm;
}

// Flags: 0 English, 1 German, 2 French, 3 Italian, 4 Slovenian, 5 Spanish, 6 Portuguese,
// 7 Arabic, 8 Chinese; each the country's flag from the flag package, centred on 16 by 16.
QPixmap drawFlag(int index)
{
    static const char *const codes[] = {"gb", "de", "fr", "it", "si", "es", "pt", "sa", "cn"};
    if (index < 0 || index >= int(std::size(codes)))
        return QPixmap();
    const QPixmap flag = vx::countryFlag(QLatin1String(codes[index]));
    if (flag.isNull())
        return QPixmap();
    QPixmap pm = blank(QSize(16, 16));
    QPainter p(&pm);
    p.drawPixmap((16 - flag.width()) / 2, (16 - flag.height()) / 2, flag);
    return pm;
}

QFont gridFont(bool bold = false)
{
    QFont f;
    f.setFamilies(vx::interfaceFontFamilies());
    f.setPixelSize(11);
    f.setBold(bold);
    return f;
}

TKvxStyle style(const char *name, QColor colour, QColor text = QColor(), bool bold = false)
{
    TKvxStyle s;
    s.Name = QLatin1String(name);
    s.Color = colour;
    s.TextColor = text;
    s.Bold = bold;
    s.Font = gridFont(bold);
    return s;
}

struct Scheme {
    const char *name;
    QColor window, base, alternate, button, text, highlight, highlightedText, mid;
};

// The style lightens the button colour for the frames of tab pages and the faces of buttons, the
// more the darker it is: on a dark scheme the button colour stays dark enough for the text to stand
// out 4.5:1 from the lightened frame.
const Scheme kSchemes[] = {
    {"Office2007Blue", QColor(213, 228, 242), Qt::white, QColor(237, 244, 251), QColor(220, 233, 247), QColor(21, 66, 139),
     QColor(255, 214, 141), Qt::black, QColor(141, 178, 227)},
    {"Office2007Black", QColor(83, 83, 83), QColor(60, 60, 60), QColor(70, 70, 70), QColor(70, 70, 70), QColor(245, 245, 245),
     QColor(255, 196, 98), Qt::black, QColor(45, 45, 45)},
    {"Office2007Silver", QColor(221, 225, 232), Qt::white, QColor(241, 243, 246), QColor(229, 232, 238), QColor(40, 40, 40),
     QColor(255, 214, 141), Qt::black, QColor(165, 172, 181)},
    {"Office2010Blue", QColor(207, 221, 238), Qt::white, QColor(235, 242, 250), QColor(224, 233, 245), QColor(30, 57, 91),
     QColor(253, 228, 158), Qt::black, QColor(132, 158, 194)},
    {"Office2010Silver", QColor(233, 236, 240), Qt::white, QColor(245, 246, 248), QColor(240, 242, 245), QColor(50, 50, 50),
     QColor(253, 228, 158), Qt::black, QColor(172, 176, 182)},
    {"Office2010Black", QColor(68, 68, 68), QColor(45, 45, 45), QColor(55, 55, 55), QColor(62, 62, 62), QColor(240, 240, 240),
     QColor(240, 180, 80), Qt::black, QColor(30, 30, 30)},
};

const char *const kDefaultScheme = "Office2010Blue";

} // namespace

// ---------------------------------------------------------------------------------------------
// date format
// ---------------------------------------------------------------------------------------------

QDate TFormatSettings::StrToDate(const QString &text, bool *ok) const
{
    if (ok)
        *ok = false;
    QString t = text.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    if (blank > 0)
        t = t.left(blank);
    const QStringList parts = t.split(DateSeparator);
    if (parts.size() != 3)
        return QDate();
    // order of year, month and day in the format
    const QString fmt = ShortDateFormat.toLower();
    const qsizetype py = fmt.indexOf(QLatin1Char('y')), pm = fmt.indexOf(QLatin1Char('m')), pd = fmt.indexOf(QLatin1Char('d'));
    if (py < 0 || pm < 0 || pd < 0)
        return QDate();
    QList<QPair<qsizetype, char>> order{{py, 'y'}, {pm, 'm'}, {pd, 'd'}};
    std::sort(order.begin(), order.end());
    int y = 0, m = 0, d = 0;
    for (int i = 0; i < 3; ++i) {
        const QString part = parts.at(i).trimmed();
        if (!IsDigits(part) || part.size() > 4)
            return QDate();
        const int v = part.toInt();
        switch (order.at(i).second) {
        case 'y':
            y = v;
            if (part.size() <= 2) {
                const int now = QDate::currentDate().year();
                y += (now / 100) * 100;
                if (y > now + 50)
                    y -= 100;
                else if (y < now - 50)
                    y += 100;
            }
            break;
        case 'm': m = v; break;
        default: d = v; break;
        }
    }
    if (y < 1 || !QDate::isValid(y, m, d))
        return QDate();
    if (ok)
        *ok = true;
    return QDate(y, m, d);
}

QString TFormatSettings::DateToStr(const QDate &date) const
{
    if (!date.isValid())
        return QString();
    QString fmt = ShortDateFormat;
    fmt.replace(QLatin1String("yyyy"), QString::number(date.year()));
    fmt.replace(QLatin1String("mm"), ZeroPad(date.month(), 2));
    fmt.replace(QLatin1String("dd"), ZeroPad(date.day(), 2));
    fmt.replace(QLatin1Char('-'), DateSeparator);
    return fmt;
}

// ---------------------------------------------------------------------------------------------
// the module
// ---------------------------------------------------------------------------------------------

TDMKovalt::TDMKovalt(QObject *parent, const QString &translationFile)
    : QObject(parent)
    , MainImageList(QStringLiteral("MainImageList"), QSize(32, 32), 257, std::function<QString(int)>(glyphName))
    , ImageList16(QStringLiteral("ImageList16"), QSize(16, 16), 9, std::function<QString(int)>(glyphName))
    , ImageListStatus32(QStringLiteral("ImageListStatus32"), QSize(32, 32), 72, drawStatus)
    , ImageListFlags16(QStringLiteral("ImageListFlags16"), QSize(16, 16), 9, drawFlag)
{
    setObjectName(QStringLiteral("DMKovalt"));

    const QColor white(255, 255, 255);
    scWhite = style("scWhite", white, Qt::black);
    csRowInactive = style("csRowInactive", QColor(242, 242, 242));
    csRowIncSearch = style("csRowIncSearch", QColor(254, 177, 101));
    csRowSortField = style("csRowSortField", QColor(242, 242, 242));
    csRowNone = style("csRowNone", QColor());
    scBlackBold = style("scBlackBold", white, Qt::black, true);
    scCardCaptions = style("scCardCaptions", QColor(185, 209, 234));
    scCardDetails = style("scCardDetails", QColor(215, 228, 242));
    csRed = style("csRed", QColor(255, 151, 151));
    csGreen = style("csGreen", QColor(187, 242, 181));
    scVerticalGridGroup = style("scVerticalGridGroup", QColor(185, 209, 234), QColor(), true);
    scColumnQtyHave = style("scColumnQtyHave", QColor(187, 242, 181));
    scColumnQtyWish = style("scColumnQtyWish", QColor(255, 128, 64));
    scColumnQtyTrade = style("scColumnQtyTrade", QColor(0, 128, 255));
    scColumnQtySell = style("scColumnQtySell", QColor(255, 151, 151));
    const QColor value(128, 128, 255);
    scColumnValueSell = style("scColumnValueSell", value);
    scColumnValuePrice = style("scColumnValuePrice", value);
    scColumnValueEstValue = style("scColumnValueEstValue", value);
    scColumnValueCatalog = style("scColumnValueCatalog", value);
    scColumnValueCatalog2 = style("scColumnValueCatalog2", value);
    scColumnValuePurchaseSum = style("scColumnValuePurchaseSum", value);
    scColumnValueSaleSum = style("scColumnValueSaleSum", value);

    dbgTableView.Name = QStringLiteral("dbgTableView");
    dbgTableView.Background = dbgTableView.Content = dbgTableView.ContentEven = dbgTableView.ContentOdd = &scWhite;
    dbgTableView.Inactive = &csRowInactive;
    dbgTableView.IncSearch = &csRowIncSearch;
    dbgBandTableView = dbgTableView;
    dbgBandTableView.Name = QStringLiteral("dbgBandTableView");
    dbgBandTableView.Header = dbgBandTableView.BandHeader = &scWhite;
    dbgCardView.Name = QStringLiteral("dbgCardView");
    dbgCardView.Background = dbgCardView.Content = &scWhite;
    dbgCardView.Inactive = &csRowInactive;
    dbgCardView.CaptionRow = &csRowSortField;

    DataModuleCreate(translationFile);
}

TDMKovalt::~TDMKovalt()
{
    DataModuleDestroy();
}

void TDMKovalt::DataModuleCreate(const QString &translationFile)
{
    // 1. the date format of date texts
    DateFormat = TFormatSettings();
    DateFormat.DateSeparator = QLatin1Char('-');
    DateFormat.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    // 2. the skin: Fusion with the default scheme
    SetSkinName(QLatin1String(kDefaultScheme));
    // 3. the translation file beside the program, when there is one
    siLangDispatcher = new vx::Translator(this);
    siLangDispatcher->setObjectName(QStringLiteral("siLangDispatcher"));
    const QString file = translationFile.isEmpty() ? vx::Translator::defaultFilePath() : translationFile;
    if (QFileInfo::exists(file))
        siLangDispatcher->loadFile(file);
}

const QStringList &TDMKovalt::ColorSchemeNames()
{
    static const QStringList names = [] {
        QStringList n;
        for (const Scheme &s : kSchemes)
            n << QLatin1String(s.name);
        return n;
    }();
    return names;
}

QPalette TDMKovalt::SchemePalette(const QString &schemeName)
{
    const Scheme *scheme = nullptr;
    for (const Scheme &s : kSchemes)
        if (schemeName == QLatin1String(s.name))
            scheme = &s;
    if (!scheme)
        for (const Scheme &s : kSchemes)
            if (QLatin1String(s.name) == QLatin1String(kDefaultScheme))
                scheme = &s;
    QPalette p;
    p.setColor(QPalette::Window, scheme->window);
    p.setColor(QPalette::WindowText, scheme->text);
    p.setColor(QPalette::Base, scheme->base);
    p.setColor(QPalette::AlternateBase, scheme->alternate);
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    p.setColor(QPalette::ToolTipText, Qt::black);
    // placeholders: the text colour faded towards the base, still legible on it
    p.setColor(QPalette::PlaceholderText, vx::blend(scheme->text, scheme->base, 0.45));
    p.setColor(QPalette::Text, scheme->text);
    p.setColor(QPalette::Button, scheme->button);
    p.setColor(QPalette::ButtonText, scheme->text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Mid, scheme->mid);
    p.setColor(QPalette::Highlight, scheme->highlight);
    p.setColor(QPalette::HighlightedText, scheme->highlightedText);
    const bool dark = IsDarkSkin(QLatin1String(scheme->name));
    // links in blue, lightened or darkened as needed to stay readable on the windows and the lists;
    // with a margin, as the thin strokes of a small text are drawn a little fainter than its colour
    constexpr double linkContrast = 5;
    const QColor link = vx::readableOn(dark ? QColor(120, 170, 255) : QColor(0, 70, 180), scheme->window, linkContrast);
    p.setColor(QPalette::Link, vx::readableOn(link, scheme->base, linkContrast));
    p.setColor(QPalette::Disabled, QPalette::Text, dark ? QColor(130, 130, 130) : QColor(150, 150, 150));
    p.setColor(QPalette::Disabled, QPalette::WindowText, dark ? QColor(130, 130, 130) : QColor(150, 150, 150));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, dark ? QColor(130, 130, 130) : QColor(150, 150, 150));
    return p;
}

void TDMKovalt::SetSkinName(const QString &schemeName)
{
    if (!ColorSchemeNames().contains(schemeName))
        return;
    m_skinName = schemeName;
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        if (!qobject_cast<vx::InterfaceStyle *>(QApplication::style()))
            QApplication::setStyle(new vx::InterfaceStyle);
        QApplication::setPalette(SchemePalette(schemeName));
        // the commands' icons: the dark variant of the theme on a dark scheme
        vx::useIconTheme(IsDarkSkin(schemeName));
    }
}

const TKvxStyle *TDMKovalt::Style(const QString &name) const
{
    const TKvxStyle *all[] = {&scWhite, &csRowInactive, &csRowIncSearch, &csRowSortField, &csRowNone, &scBlackBold,
                              &scCardCaptions, &scCardDetails, &csRed, &csGreen, &scVerticalGridGroup,
                              &scColumnQtyHave, &scColumnQtyWish, &scColumnQtyTrade, &scColumnQtySell,
                              &scColumnValueSell, &scColumnValuePrice, &scColumnValueEstValue,
                              &scColumnValueCatalog, &scColumnValueCatalog2, &scColumnValuePurchaseSum,
                              &scColumnValueSaleSum};
    for (const TKvxStyle *s : all)
        if (s->Name == name)
            return s;
    return nullptr;
}

int TDMKovalt::StatusImageSetStart(int language)
{
    switch (language) {
    case 2: return 16;
    case 3: return 56;
    case 4: return 48;
    case 5: return 24;
    case 8: return 8;
    case 10: return 32;
    case 12: return 40;
    default: return 0;
    }
}

int TDMKovalt::FlagImageIndex(int language)
{
    switch (language) {
    case 10: return 1;
    case 5: return 2;
    case 8: return 3;
    case 2: return 4;
    case 3: return 5;
    case 4: return 6;
    case 11: return 7;
    case 12: return 8;
    default: return 0;
    }
}

TDMKovalt &DMKovalt()
{
    vx::AppContext &ctx = vx::AppContext::current();
    if (!ctx.DMKovalt)
        throw std::logic_error("The styles module does not exist.");
    return *ctx.DMKovalt;
}
