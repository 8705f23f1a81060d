/*
 * Puts the texts of live widgets into the active language and back, without the widgets knowing
 * about it. walk() visits the named objects under a window, slotsOf() turns each into a list of
 * readable and writable texts, and keyOf() builds the key under which the translation file is
 * asked. The English original and the text last shown are kept as dynamic properties on the object
 * itself, so a window can be translated again and again. One translator at a time is the current
 * one; it alone changes the application's default locale, and the free functions at the end work
 * through it.
 */
#include "platform/i18n/Translator.h"

#include "platform/ui/GridView.h"
#include "platform/ui/VerticalGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTabWidget>
#include <QTranslator>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace vx {

namespace {

// the default locale before the program's translator made a language active, given back at its end
std::optional<QLocale> g_localeBefore;

// The locale whose numbers, dates and money texts go with a language (the default locale while the
// language is active): the system's own where it is of that language (keeping its region), else the
// language's usual one; Arabic with Latin digits, as the catalogue numbers are written.
QLocale numberLocale(int language, const QLocale &system = QLocale::system())
{
    struct Usual {
        QLocale::Language language;
        QLocale::Script script;
        QLocale::Territory territory;
    };
    // languages in the order of the translation file; the Portuguese texts are Brazilian and the
    // Serbian ones Cyrillic
    static const Usual usual[kLanguageCount] = {
        {QLocale::English, QLocale::LatinScript, QLocale::UnitedStates},
        {QLocale::Slovenian, QLocale::LatinScript, QLocale::Slovenia},
        {QLocale::Spanish, QLocale::LatinScript, QLocale::Spain},
        {QLocale::Portuguese, QLocale::LatinScript, QLocale::Brazil},
        {QLocale::French, QLocale::LatinScript, QLocale::France},
        {QLocale::Croatian, QLocale::LatinScript, QLocale::Croatia},
        {QLocale::Serbian, QLocale::CyrillicScript, QLocale::Serbia},
        {QLocale::Italian, QLocale::LatinScript, QLocale::Italy},
        {QLocale::Polish, QLocale::LatinScript, QLocale::Poland},
        {QLocale::German, QLocale::LatinScript, QLocale::Germany},
        {QLocale::Arabic, QLocale::ArabicScript, QLocale::UnitedArabEmirates},
        {QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan},
    };
    if (language < 1 || language > kLanguageCount)
        language = kLanguageEnglish;
    const Usual &u = usual[language - 1];
    // The script must match as well as the language. With language 10, a system set to German
    // (Austria) is returned unchanged; with language 7, a system set to Serbian in Latin script is
    // passed over for the Cyrillic entry of the table.
    if (system.language() == u.language && system.script() == u.script
        && (language != kLanguageArabic || system.zeroDigit() == QLatin1String("0")))
        return system;
    return QLocale(u.language, u.script, u.territory);
}

} // namespace

namespace {

// Set by the first translator constructed and cleared when that one is destroyed. Another
// translator that is alive at that moment does not take over.
Translator *g_current = nullptr;

// One text of an object: its property name for the key, and how to read and write it. The
// functions hold bare pointers to the widget, so a slot must not outlive it; walk() builds the
// slots and uses them up at once.
struct TextSlot {
    QString suffix;
    std::function<QString()> get;
    std::function<void(const QString &)> set;
    // A part of the object keyed by a name of its own (a grid column, a band, a vertical-grid row);
    // empty for the object itself.
    QString part{};
};

bool isForm(const QObject *o)
{
    const auto *w = qobject_cast<const QWidget *>(o);
    if (!w)
        return false;
    if (w->property("vxForm").toBool() || w->property(kFormNameProperty).isValid())
        return true;
    // A menu is a window of its own to Qt. It is left out here so that its entries are keyed by
    // the form that owns it rather than by the menu.
    if (w->isWindow() && !qobject_cast<const QMenu *>(w))
        return true;
    return w->objectName().startsWith(QLatin1String("frm"));
}

// The form an object belongs to: itself when it is a form, else its nearest form ancestor.
QObject *formOf(QObject *o)
{
    for (QObject *p = o; p; p = p->parent())
        if (isForm(p))
            return p;
    return nullptr;
}

// An object without a name has nothing to form a key from, and names that begin with "qt_" belong
// to the inner parts of Qt's own widgets.
bool translatable(const QObject *o)
{
    const QString n = o->objectName();
    return !n.isEmpty() && !n.startsWith(QLatin1String("qt_")) && !o->property(kNoTranslateProperty).toBool();
}

// The captions of a grid's named columns and bands. A column that shows its field's name as its
// caption, or a caption the user chose, is no text of the program.
void gridSlots(GridView *grid, std::vector<TextSlot> &out)
{
    for (int i = 0; i < grid->columnCount(); ++i) {
        const GridColumn &c = grid->column(i);
        if (c.name.isEmpty() || c.userCaption || c.caption == c.field)
            continue;
        const QString name = c.name;
        out.push_back({QStringLiteral("Caption"),
                       [grid, name] {
                           // The column is looked up by name on each call, so one that has moved
                           // since the slot was made is still found, and one that has gone is
                           // passed over.
                           const int at = grid->columnIndex(name);
                           return at < 0 ? QString() : grid->column(at).caption;
                       },
                       [grid, name](const QString &t) {
                           const int at = grid->columnIndex(name);
                           if (at < 0 || grid->column(at).userCaption)
                               return;
                           // The column is changed in a copy and handed back whole through
                           // setColumn().
                           GridColumn col = grid->column(at);
                           col.caption = t;
                           grid->setColumn(at, col);
                           grid->fitColumnToCaption(at);
                       },
                       name});
    }
    const QList<GridBand> bands = grid->bands();
    for (int i = 0; i < bands.size(); ++i) {
        if (bands.at(i).name.isEmpty())
            continue;
        out.push_back({QStringLiteral("Caption"),
                       [grid, i] { return i < grid->bands().size() ? grid->bands().at(i).caption : QString(); },
                       [grid, i](const QString &t) {
                           // Bands are addressed by position, and the list is fetched afresh so
                           // that the index is checked against the bands of that moment.
                           QList<GridBand> now = grid->bands();
                           if (i >= now.size())
                               return;
                           now[i].caption = t;
                           grid->setBands(now);
                       },
                       bands.at(i).name});
    }
}

// The captions of a vertical grid's named rows and categories, but not those the user chose.
void verticalGridSlots(VerticalGrid *grid, std::vector<TextSlot> &out)
{
    for (const QString &name : grid->captionNames()) {
        out.push_back({QStringLiteral("Caption"), [grid, name] { return grid->caption(name); },
                       [grid, name](const QString &t) {
                           if (grid->captionNames().contains(name))
                               grid->setCaption(name, t);
                       },
                       name});
    }
}

// Collects the texts of one object according to its widget class. The classes in the long chain
// exclude one another, while the grid captions, the "caption" property and the tool tip are tested
// separately and can add to what the chain found.
std::vector<TextSlot> slotsOf(QObject *o)
{
    std::vector<TextSlot> out;
    auto *w = qobject_cast<QWidget *>(o);
    bool captionDone = false;
    // Only a real window has a title to translate. A form embedded in another window passes
    // isForm() but gets no title slot.
    if (w && isForm(w) && w->isWindow()) {
        out.push_back({QStringLiteral("Caption"), [w] { return w->windowTitle(); },
                       [w](const QString &t) { w->setWindowTitle(t); }});
        captionDone = true;
    }
    if (auto *l = qobject_cast<QLabel *>(o)) {
        out.push_back({QStringLiteral("Caption"), [l] { return l->text(); }, [l](const QString &t) { l->setText(t); }});
        captionDone = true;
    } else if (auto *b = qobject_cast<QAbstractButton *>(o)) {
        out.push_back({QStringLiteral("Caption"), [b] { return b->text(); }, [b](const QString &t) { b->setText(t); }});
        captionDone = true;
    } else if (auto *g = qobject_cast<QGroupBox *>(o)) {
        out.push_back({QStringLiteral("Caption"), [g] { return g->title(); }, [g](const QString &t) { g->setTitle(t); }});
        captionDone = true;
    } else if (auto *m = qobject_cast<QMenu *>(o)) {
        out.push_back({QStringLiteral("Caption"), [m] { return m->title(); }, [m](const QString &t) { m->setTitle(t); }});
        captionDone = true;
    } else if (auto *a = qobject_cast<QAction *>(o)) {
        out.push_back({QStringLiteral("Caption"), [a] { return a->text(); }, [a](const QString &t) { a->setText(t); }});
        captionDone = true;
    } else if (auto *e = qobject_cast<QLineEdit *>(o)) {
        out.push_back({QStringLiteral("TextHint"), [e] { return e->placeholderText(); },
                       [e](const QString &t) { e->setPlaceholderText(t); }});
    } else if (auto *c = qobject_cast<QComboBox *>(o)) {
        // One slot for each item present now. The setter tests the index again, as the list may
        // have become shorter.
        for (int i = 0; i < c->count(); ++i)
            out.push_back({QStringLiteral("Items.%1").arg(i), [c, i] { return c->itemText(i); },
                           [c, i](const QString &t) {
                               if (i < c->count())
                                   c->setItemText(i, t);
                           }});
    } else if (auto *tw = qobject_cast<QTabWidget *>(o)) {
        for (int i = 0; i < tw->count(); ++i)
            out.push_back({QStringLiteral("Tabs.%1").arg(i), [tw, i] { return tw->tabText(i); },
                           [tw, i](const QString &t) {
                               if (i < tw->count())
                                   tw->setTabText(i, t);
                           }});
    }
    if (auto *grid = qobject_cast<GridView *>(o))
        gridSlots(grid, out);
    else if (auto *vg = qobject_cast<VerticalGrid *>(o))
        verticalGridSlots(vg, out);
    // This finds properties declared by the class, not dynamic ones. The captionDone test keeps
    // such a property from adding a second "Caption" slot, which would share the key and the
    // remembered texts of the first.
    if (!captionDone && o->metaObject()->indexOfProperty("caption") >= 0)
        out.push_back({QStringLiteral("Caption"), [o] { return o->property("caption").toString(); },
                       [o](const QString &t) { o->setProperty("caption", t); }});
    // An empty tool tip gives no slot, so one that is set later is first picked up by the next
    // walk.
    if (w && !w->toolTip().isEmpty())
        out.push_back({QStringLiteral("Hint"), [w] { return w->toolTip(); }, [w](const QString &t) { w->setToolTip(t); }});
    return out;
}

// Builds the key in one of three shapes. A window "frmMain" gives "frmMain.Caption", a button
// "btnOk" in it "frmMain.btnOk.Caption", and a grid column "price" in it "frmMain.price.Caption".
// The grid's own name is absent from the last, so two grids of one form that both have a column
// "price" share that key.
QString keyOf(QObject *o, QObject *form, const TextSlot &slot)
{
    // a panel shown in another window keys its texts, its own among them, by the form it belongs to
    const QVariant owner = form->property(kFormNameProperty);
    const QString name = owner.isValid() ? owner.toString() : form->objectName();
    if (!slot.part.isEmpty())
        return name + QLatin1Char('.') + slot.part + QLatin1Char('.') + slot.suffix;
    if (o == form && !owner.isValid())
        return name + QLatin1Char('.') + slot.suffix;
    return name + QLatin1Char('.') + o->objectName() + QLatin1Char('.') + slot.suffix;
}

// Every translatable object under root (root first), each with its form.
template <typename F>
void walk(QWidget *root, F &&visit)
{
    QList<QObject *> objects{root};
    objects += root->findChildren<QObject *>();
    for (QObject *o : objects) {
        if (!translatable(o))
            continue;
        // The search for the form climbs above root where needed, so a panel walked alone still
        // gets the keys of the window around it.
        QObject *form = formOf(o);
        // A form that has no name or is marked as not to be translated takes the objects that
        // belong to it out of the walk too.
        if (!form || !translatable(form))
            continue;
        for (TextSlot &slot : slotsOf(o))
            visit(o, form, slot);
    }
}

// Names a slot within its object: "Caption" for the object's own text, "price.Caption" for a part.
// The part keeps the columns of one grid apart, since their texts are all remembered on the same
// grid object.
QByteArray slotName(const TextSlot &slot)
{
    return slot.part.isEmpty() ? slot.suffix.toLatin1() : (slot.part + QLatin1Char('.') + slot.suffix).toUtf8();
}
// The dynamic property with the English text found on the first translation, for example
// "_vx_en:Caption".
QByteArray originalName(const TextSlot &slot) { return "_vx_en:" + slotName(slot); }
// The dynamic property with the text that translateForm() last settled on. Comparing it with the
// widget's present text shows whether code has changed that text in between.
QByteArray shownName(const TextSlot &slot) { return "_vx_shown:" + slotName(slot); }

} // namespace

Translator::Translator(QObject *parent)
    : QObject(parent)
{
    if (!g_current)
        g_current = this;
}

Translator::~Translator()
{
    // Only the current translator has touched the default locale, so only it gives the locale
    // back.
    if (g_current == this) {
        g_current = nullptr;
        if (g_localeBefore) {
            QLocale::setDefault(*g_localeBefore);
            g_localeBefore.reset();
        }
    }
}

Translator *Translator::current()
{
    return g_current;
}

QString Translator::defaultFilePath(const QString &programPath)
{
    const QFileInfo fi(programPath);
    // Only the last extension is replaced: "app.v2.exe" gives "app.v2.sil".
    const QString name = fi.completeBaseName() + QStringLiteral(".sil");
    const QDir dir(fi.absolutePath());
    if (!dir.exists(name)) {
        // the file may be spelt with other capitals than the program ("Varnex.sil" beside "varnex")
        const QStringList found = dir.entryList({QStringLiteral("*.sil"), QStringLiteral("*.SIL")}, QDir::Files);
        for (const QString &f : found)
            if (f.compare(name, Qt::CaseInsensitive) == 0)
                return dir.filePath(f);
    }
    // With no match the plain name is returned all the same, so the result may be a path to a file
    // that does not exist.
    return dir.filePath(name);
}

bool Translator::loadFile(const QString &path)
{
    // Read into a local object first. A failure empties the texts of an earlier file as well, so
    // the file name and the texts stay in step. Windows already open keep their texts until they
    // are translated again.
    TranslationFile f;
    if (!f.load(path)) {
        m_file.clear();
        m_fileName.clear();
        return false;
    }
    m_file = f;
    m_fileName = path;
    return true;
}

void Translator::setActiveLanguage(int language)
{
    if (language < 1 || language > kLanguageCount)
        return;
    // Choosing the language that is already active still goes through all the steps, which brings
    // the texts of a newly loaded file into the open windows; only the signal is held back.
    const bool changed = language != m_language;
    m_language = language;
    // Reads m_language, so it must come after the assignment.
    loadQtTexts();
    if (g_current == this) {
        // Remembered on the first change only. Later the default locale is one set here, and
        // saving that would lose the one to give back.
        if (!g_localeBefore)
            g_localeBefore = QLocale();
        QLocale::setDefault(numberLocale(language));
        // the open windows (and the editors and calendars in them) take the new locale; a widget
        // given a locale of its own keeps it
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!w->testAttribute(Qt::WA_SetLocale))
                w->unsetLocale();
    }
    const Qt::LayoutDirection direction = language == kLanguageArabic ? Qt::RightToLeft : Qt::LeftToRight;
    if (QGuiApplication::layoutDirection() != direction)
        QGuiApplication::setLayoutDirection(direction);
    // The windows are translated before the signal goes out, so whoever listens can put its own
    // composed texts on top of the finished ones.
    translateAllWindows();
    if (changed)
        emit activeLanguageChanged(language);
}

QString Translator::qtTextsLocale(int language)
{
    // languages in the order of the translation file; Qt has no Slovenian and no Serbian texts,
    // and Brazilian Portuguese is its only Portuguese
    static const char *const locales[kLanguageCount] = {"", "", "es", "pt_BR", "fr", "hr", "", "it", "pl", "de", "ar", "zh_TW"};
    return language < 1 || language > kLanguageCount ? QString() : QLatin1String(locales[language - 1]);
}

void Translator::loadQtTexts()
{
    // The old Qt texts go first. If the new language has none, or its file does not load, no
    // translator is left installed and Qt shows its built-in English.
    if (m_qtTexts) {
        QCoreApplication::removeTranslator(m_qtTexts);
        delete m_qtTexts;
        m_qtTexts = nullptr;
    }
    const QString locale = qtTextsLocale(m_language);
    if (locale.isEmpty())
        return;
    // Owned by this object, so the texts go away with the translator.
    auto *texts = new QTranslator(this);
    if (!texts->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete texts;
        return;
    }
    QCoreApplication::installTranslator(texts);
    m_qtTexts = texts;
}

QString Translator::translate(const QString &key, const QString &english) const
{
    return translate(key, english, m_language);
}

QString Translator::translate(const QString &key, const QString &english, int language) const
{
    // Recording comes before the shortcut for English, so keys are collected in any active
    // language. Each key is kept once, with the English text of its first request.
    if (m_recording && !m_recordedKeys.contains(key)) {
        m_recordedKeys.insert(key);
        m_recorded.append({key, english});
    }
    // The English column of the file is not consulted; the text given by the code is used.
    if (language == kLanguageEnglish)
        return english;
    const QString t = m_file.text(key, language);
    return t.isEmpty() ? english : t;
}

// Works with three texts for each slot: the present one, the remembered English and the one last
// shown. A label "Save" with the German text "Speichern" first stores "Save" as English and
// "Speichern" as shown. On a change back to English the present text equals the shown one, so
// "Save" is put back. Had code written "Saving" meanwhile, it would match neither and stay.
void Translator::translateForm(QWidget *form)
{
    if (!form)
        return;
    walk(form, [this](QObject *o, QObject *owner, TextSlot &slot) {
        const QString current = slot.get();
        const QByteArray origName = originalName(slot);
        const QVariant orig = o->property(origName.constData());
        QString english;
        // The first visit takes whatever the widget shows as the English text, so it must come
        // before any run-time or translated text is put there.
        if (!orig.isValid()) {
            // Nothing is remembered for an empty text, so a text filled in later can still become
            // the original on a later call.
            if (current.isEmpty())
                return;
            english = current;
            o->setProperty(origName.constData(), english);
        } else {
            english = orig.toString();
            const QString shown = o->property(shownName(slot).constData()).toString();
            if (current != shown && current != english)
                return; // code has put its own text there since
        }
        const QString t = translate(keyOf(o, owner, slot), english);
        // The setter is skipped when nothing changes, which spares the widget a needless update.
        // The shown text is recorded either way.
        if (t != current)
            slot.set(t);
        o->setProperty(shownName(slot).constData(), t);
    });
}

// A dialog with a parent is met twice, below its parent and as a window of its own. The second
// visit finds the text it has just set and changes nothing.
void Translator::translateAllWindows()
{
    // Each top-level window once; windows inside other windows are top-level widgets themselves.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu *>(w) && w->parentWidget())
            continue; // translated with the window that owns it
        translateForm(w);
    }
}

QList<TranslationKey> Translator::listKeys(QWidget *form)
{
    QList<TranslationKey> out;
    QSet<QString> seen;
    if (!form)
        return out;
    walk(form, [&](QObject *o, QObject *owner, TextSlot &slot) {
        // The remembered English is preferred, so the list stays English after the window has been
        // translated. Nothing is stored on the objects here.
        const QVariant orig = o->property(originalName(slot).constData());
        const QString english = orig.isValid() ? orig.toString() : slot.get();
        if (english.isEmpty())
            return;
        const QString key = keyOf(o, owner, slot);
        // Texts that share a key appear once, with the English of the first one in the walk.
        if (seen.contains(key))
            return;
        seen.insert(key);
        out.append({key, english});
    });
    return out;
}

QString translate(const QString &key, const QString &english)
{
    Translator *t = Translator::current();
    return t ? t->translate(key, english) : english;
}

void translateForm(QWidget *form)
{
    if (Translator *t = Translator::current())
        t->translateForm(form);
}

int activeLanguage()
{
    Translator *t = Translator::current();
    return t ? t->activeLanguage() : kLanguageEnglish;
}

void nameLanguagesInTheirOwn(QComboBox *box, const QString &keyPrefix, const QStringList &english)
{
    // Everything is captured by value because the function runs again on later changes of
    // language, long after this call has returned.
    const auto name = [box, keyPrefix, english] {
        const Translator *t = Translator::current();
        for (int i = 0; i < box->count() && i < english.size(); ++i) {
            const QString key = keyPrefix + QString::number(i);
            const QString shown = t ? t->translate(key, english[i]) : english[i];
            // The item's data picks the language in which it names itself. If German is active and
            // the file has "Spanisch" and "Español" for the Spanish item, it reads "Spanisch
            // (Español)"; the German item has the same text twice and shows it once. Where the
            // file has no own name, the English one stands in.
            const QString own = t ? t->translate(key, english[i], box->itemData(i).toInt()) : english[i];
            box->setItemText(i, own == shown ? shown : shown + QStringLiteral(" (") + own + QLatin1Char(')'));
        }
    };
    name();
    // With the box as context the connection ends when the box is destroyed, so the captured
    // pointer is not used after that.
    if (Translator *t = Translator::current())
        QObject::connect(t, &Translator::activeLanguageChanged, box, name);
}

} // namespace vx
