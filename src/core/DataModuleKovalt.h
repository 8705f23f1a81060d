#pragma once
// The shared look and language of the program: grid styles, colour schemes, image lists, the fixed
// date format of date texts and the translation dispatcher. One object (DMKovalt()) is made right
// after the translation strings and before every other module and window.
#include <QColor>
#include <QDate>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPalette>
#include <QPixmap>
#include <QSize>
#include <QStringList>

#include <functional>

namespace vx {
class Translator;
}

// One grid style: a background colour (or none), a text colour (or none) and a font.
struct TKvxStyle {
    QString Name;
    QColor Color;     // invalid: no background of its own
    QColor TextColor; // invalid: the view's text colour
    QFont Font;
    bool Bold = false;
};

// The styles a grid view takes from its style sheet.
struct TKvxStyleSheet {
    QString Name;
    const TKvxStyle *Background = nullptr;
    const TKvxStyle *Content = nullptr;
    const TKvxStyle *ContentEven = nullptr;
    const TKvxStyle *ContentOdd = nullptr;
    const TKvxStyle *Inactive = nullptr;
    const TKvxStyle *IncSearch = nullptr;
    const TKvxStyle *Header = nullptr;
    const TKvxStyle *BandHeader = nullptr;
    const TKvxStyle *CaptionRow = nullptr;
};

// A fixed list of pictures of one size, addressed by index; pictures are drawn on first use.
class TKvxImageList {
public:
    TKvxImageList(const QString &name, QSize size, int count, std::function<QPixmap(int)> draw);
    // A list of icons of the icon theme, by their names (an empty name: no picture at that index).
    TKvxImageList(const QString &name, QSize size, int count, std::function<QString(int)> iconName);
    QString Name() const { return m_name; }
    QSize Size() const { return m_size; }
    int Count() const { return m_count; }
    // The picture at index; a null picture outside 0..Count-1.
    QPixmap Image(int index) const;
    QIcon Icon(int index) const;

private:
    QString m_name;
    QSize m_size;
    int m_count = 0;
    std::function<QPixmap(int)> m_draw;
    std::function<QString(int)> m_iconName;
    mutable QHash<int, QPixmap> m_cache;
};

// Date format of date texts from the catalogue service and from files: "yyyy-mm-dd" with "-",
// independent of the user's regional settings.
struct TFormatSettings {
    QChar DateSeparator = QLatin1Char('-');
    QString ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    QChar DecimalSeparator = QLatin1Char('.');

    // Day, month and year in the order of ShortDateFormat, separated by DateSeparator (a time
    // after a blank is ignored; two-digit years fall into the 50 years around today). An invalid
    // date (and *ok false) when the text is not such a date.
    QDate StrToDate(const QString &text, bool *ok = nullptr) const;
    QString DateToStr(const QDate &date) const;
};

class TDMKovalt : public QObject {
    Q_OBJECT
public:
    // translationFile: the ".sil" file to load; empty = the one beside the program.
    explicit TDMKovalt(QObject *parent = nullptr, const QString &translationFile = QString());
    ~TDMKovalt() override;

    // The six colour schemes: "Office2007Blue", "Office2007Black", "Office2007Silver",
    // "Office2010Blue", "Office2010Silver", "Office2010Black".
    static const QStringList &ColorSchemeNames();
    // The palette of a scheme (the default scheme's palette for an unknown name).
    static QPalette SchemePalette(const QString &schemeName);

    // The skin of every window: the Fusion style with the scheme's palette. An unknown name is
    // ignored.
    QString SkinName() const { return m_skinName; }
    void SetSkinName(const QString &schemeName);

    // Grid styles.
    TKvxStyle scWhite, csRowInactive, csRowIncSearch, csRowSortField, csRowNone, scBlackBold, scCardCaptions,
        scCardDetails, csRed, csGreen, scVerticalGridGroup, scColumnQtyHave, scColumnQtyWish, scColumnQtyTrade,
        scColumnQtySell, scColumnValueSell, scColumnValuePrice, scColumnValueEstValue, scColumnValueCatalog,
        scColumnValueCatalog2, scColumnValuePurchaseSum, scColumnValueSaleSum;
    // A style by its name (null when there is none).
    const TKvxStyle *Style(const QString &name) const;
    // Style sheets.
    TKvxStyleSheet dbgTableView, dbgBandTableView, dbgCardView;

    // Image lists: ribbon and large button glyphs (32 px, 257), small glyphs (16 px, 9), status
    // icons (32 px, 72: sets of eight per language, Have/Wish/Trade/Sell unlit then lit) and
    // language flags (16 px, 9).
    TKvxImageList MainImageList;
    TKvxImageList ImageList16;
    TKvxImageList ImageListStatus32;
    TKvxImageList ImageListFlags16;

    // First status icon of each language's set in ImageListStatus32.
    static int StatusImageSetStart(int language);
    // Flag index in ImageListFlags16 of a language (English for the others).
    static int FlagImageIndex(int language);

    TFormatSettings DateFormat;

    // The translation dispatcher: the active language (1..12) of every window and text.
    vx::Translator *siLangDispatcher = nullptr;

    void DataModuleCreate(const QString &translationFile);
    void DataModuleDestroy() {}

private:
    QString m_skinName;
};

// The program's styles module (raises std::logic_error when there is none).
TDMKovalt &DMKovalt();
