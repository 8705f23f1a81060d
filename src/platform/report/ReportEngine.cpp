/*
 * Turns a report template and the rows of a data source into a document of laid-out pages. Texts
 * in the template are compiled into tokens first, which also marks the columns that must be
 * fetched, so compiling has to come before reading. Rows of detail sets go to a temporary file
 * indexed by key, while the main set is streamed row by row and looks up its details there. Each
 * printed row feeds the running aggregates, its bands are laid out as items measured from the
 * band's top, and the paginator puts them on pages. A request to stop is looked for along the way.
 */
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/report/ReportEngine.h"

#include "platform/report/PageRenderer.h"
#include "platform/report/Paginator.h"
#include "platform/report/PreparedDocument.h"
#include "platform/report/ReportDataSource.h"
#include "platform/ui/DateText.h"
#include "platform/ui/GridFormat.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace vx {

namespace {

// Under Qt 6 a variant that holds a null QString is not itself null, so such a value passes as
// text here and prints as an empty string.
bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// The program's locale for the values of one preparation, with and without thousands separators
// (made once: a locale whose options change is copied).
struct ValueLocales
{
    QLocale grouped;
    QLocale ungrouped;
    ValueLocales()
    {
        ungrouped.setNumberOptions(QLocale::OmitGroupSeparator);
    }
};

// Falls back rather than fails: a null prints as nothing, and a value that cannot be read as the
// number or date its format asks for prints as its own text. The General kind goes by the value's
// type instead of the format.
QString formatValue(const QVariant &v, const ReportFormat &f, const ValueLocales &locales)
{
    if (isNullValue(v))
        return QString();
    const QLocale &locale = locales.grouped;
    switch (f.kind) {
    case ReportFormat::Kind::Number:
    case ReportFormat::Kind::Currency: {
        // A numeric value is converted directly. Anything else counts as a number only when its
        // text parses in C notation, with a decimal point, whatever the program's locale is.
        bool ok = isNumericValue(v);
        double d = ok ? v.toDouble() : v.toString().toDouble(&ok);
        if (!ok)
            return v.toString();
        // a display format as the grids' cells have it (amounts: ",0.00##" prints 1,50 and 0,0025),
        // else the fixed number of decimals
        QString text = f.pattern.isEmpty() ? (f.thousands ? locale : locales.ungrouped).toString(d, 'f', qBound(0, f.decimals, 10))
                                           : formatNumber(d, f.pattern, locale);
        // The symbol follows the number after a space; a Currency format without a symbol prints
        // like a plain number.
        if (f.kind == ReportFormat::Kind::Currency && !f.symbol.isEmpty())
            text += QLatin1Char(' ') + f.symbol;
        return text;
    }
    case ReportFormat::Kind::Date: {
        QDate date = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        // A second try by the value's ISO text, before the value is given up as a date and printed
        // as it stands.
        if (!date.isValid())
            date = QDate::fromString(v.toString(), Qt::ISODate);
        if (!date.isValid())
            return v.toString();
        return locale.toString(date, f.pattern.isEmpty() ? shortDateFormat(locale) : f.pattern);
    }
    case ReportFormat::Kind::General:
        break;
    }
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding: the double of 0.1 + 0.2 prints as 0.3,
        // with the locale's decimal mark, and not as 0.30000000000000004.
        return locales.ungrouped.toString(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return locale.toString(v.toDate(), shortDateFormat(locale));
    case QMetaType::QDateTime:
        return locale.toString(v.toDateTime(), shortDateTimeFormat(locale));
    default:
        return v.toString();
    }
}

// One piece of a text: literal text, or an expression in square brackets.
struct Token
{
    // Empty stands for a reference that could not be resolved: it prints nothing, but keeps its
    // brackets from showing up as text.
    enum class Kind { Literal, Field, Date, Aggregate, Empty };
    Kind kind = Kind::Literal;
    QString text;
    // Position in the run's list of sets; it and the column are filled in for Field tokens and
    // stay -1 for the other kinds.
    int set = -1;
    int column = -1;
    // Position in the run's list of aggregates, for Aggregate tokens.
    int aggregate = -1;
};

Token token(Token::Kind kind, const QString &text = QString())
{
    Token t;
    t.kind = kind;
    t.text = text;
    return t;
}

struct CompiledText
{
    QList<Token> tokens;
    bool hasExpression() const
    {
        for (const Token &t : tokens)
            if (t.kind != Token::Kind::Literal)
                return true;
        return false;
    }
    // A text that is one field and nothing else: its value is the field's typed value.
    const Token *singleField() const
    {
        // A single space beside the brackets already makes a second token, so such a text no
        // longer has a typed value and is evaluated as text.
        return tokens.size() == 1 && tokens.first().kind == Token::Kind::Field ? &tokens.first() : nullptr;
    }
};

// The running state of one SUM, COUNT or AVG expression. Each occurrence in the template gets an
// entry of its own, so the same SUM in two group footers keeps two separate totals.
struct Aggregate
{
    enum class Function { Sum, Count, Avg };
    Function function = Function::Sum;
    int set = -1;
    int column = -1; // -1 for COUNT(Set)
    double sum = 0;
    // For SUM and AVG this counts just the values that were added, so an average divides by those:
    // 10, null and 20 give 30 / 2 = 15.
    qint64 count = 0;

    void reset()
    {
        sum = 0;
        count = 0;
    }
    QVariant result() const
    {
        switch (function) {
        case Function::Count:
            return count;
        case Function::Sum:
            return sum;
        case Function::Avg:
            // An average over no values is null and prints nothing, while a sum over no values is
            // 0.
            return count ? QVariant(sum / double(count)) : QVariant();
        }
        return QVariant();
    }
};

// One comparison of a visibility condition. The wanted value stays text here; visible() decides
// for each test whether to compare as numbers or as text.
struct CompiledTest
{
    CompiledText field;
    ReportTest::Op op;
    QString value;
};

struct CompiledCondition
{
    bool matchAll = true;
    QList<CompiledTest> tests;
};

struct CompiledObject
{
    // Points into the template, which therefore has to outlive the run.
    const ReportObject *object = nullptr;
    CompiledText text;
    CompiledCondition visibility;
    // Stays -1 when the object names no picture field or the field could not be resolved; layout()
    // then leaves the object out, unless the template holds the picture itself.
    int pictureSet = -1;
    int pictureKeyColumn = -1;
    QString pictureTable;
    QString pictureColumn;
};

struct CompiledBand
{
    const ReportBand *band = nullptr;
    int set = -1; // data bands
    CompiledCondition visibility;
    QList<CompiledObject> objects;
    CompiledText groupCondition;
    QList<int> aggregates; // aggregates of the band's objects, reset when its scope begins
    // Lets a band that starts a new page skip the break before its first printing.
    bool printedOnce = false;
};

// The values of detail rows as bytes: the kinds a statement gives are written as they are in
// memory, a tag before each; any other value (a null of a type, say) as a stream writes it.
namespace rowbytes {

// write() and read() have to agree on each tag and on the bytes that follow it; a new kind needs a
// branch in both.
enum Tag : char { Invalid, String, NullString, Int, LongLong, Double, Date, Streamed };

// A tag and a fixed-size value after it.
template <typename T>
void put(QByteArray &out, Tag tag, T v)
{
    out.append(char(tag));
    // Written in the machine's own byte order and size, which suits a file that is read back by
    // the same object that wrote it.
    out.append(reinterpret_cast<const char *>(&v), qsizetype(sizeof v));
}

// Appends one value. Rows have no header or separator of their own, so reading relies on a value
// being written for each column, the unused ones too.
void write(QByteArray &out, const QVariant &v)
{
    // A null variant is sent to UnknownType whatever type it carries, so the typed cases below
    // meet real values only. One that is valid but null then leaves the switch and is streamed,
    // which keeps its type.
    switch (v.isNull() ? QMetaType::UnknownType : v.metaType().id()) {
    case QMetaType::UnknownType:
        if (!v.isValid()) {
            out.append(char(Invalid));
            return;
        }
        break;
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(v.constData());
        // Told apart from an empty text, which is written as a String of size 0.
        if (text.isNull()) {
            out.append(char(NullString));
            return;
        }
        // The size counts characters, not bytes: "AB" takes one byte of tag, eight of size and
        // four of text, 13 in all.
        put(out, String, qint64(text.size()));
        out.append(reinterpret_cast<const char *>(text.constData()), text.size() * qsizetype(sizeof(QChar)));
        return;
    }
    case QMetaType::Int:
        return put(out, Int, *static_cast<const int *>(v.constData()));
    case QMetaType::LongLong:
        return put(out, LongLong, *static_cast<const qint64 *>(v.constData()));
    case QMetaType::Double:
        return put(out, Double, *static_cast<const double *>(v.constData()));
    case QMetaType::QDate:
        // A Julian day is a 64-bit number, which is why read() can take it into the same variable
        // as the sizes. An invalid date comes back invalid.
        return put(out, Date, static_cast<const QDate *>(v.constData())->toJulianDay());
    default:
        break;
    }
    // Streamed into bytes of its own first, because the size has to stand before them.
    QByteArray streamed;
    {
        QDataStream stream(&streamed, QIODevice::WriteOnly);
        stream << v;
    }
    put(out, Streamed, qint64(streamed.size()));
    out.append(streamed);
}

// A fixed-size value from *at, moving it on; false when the bytes end too soon.
template <typename T>
bool take(const char *&at, const char *end, T *value)
{
    // Checked before anything moves, so the position never passes the end.
    if (end - at < qsizetype(sizeof *value))
        return false;
    // Copied byte by byte, since values stand right behind one-byte tags and are not aligned for
    // their type.
    std::memcpy(value, at, sizeof *value);
    at += sizeof *value;
    return true;
}

template <typename T>
bool takeVariant(const char *&at, const char *end, QVariant *v)
{
    T value{};
    if (!take(at, end, &value))
        return false;
    *v = QVariant::fromValue(value);
    return true;
}

// One value from *at, moving it on; false when the bytes end too soon or are not a value.
bool read(const char *&at, const char *end, QVariant *v)
{
    char tag = 0;
    if (!take(at, end, &tag))
        return false;
    qint64 size = 0;
    switch (tag) {
    case Invalid:
        *v = QVariant();
        return true;
    case NullString:
        *v = QVariant(QString());
        return true;
    case String: {
        // The room left is divided instead of the size being multiplied, so a damaged, huge size
        // cannot overflow. With 10 bytes left, a size of up to 5 characters passes.
        if (!take(at, end, &size) || size < 0 || (end - at) / qsizetype(sizeof(QChar)) < size)
            return false;
        // Left uninitialized because the copy below fills the whole text.
        QString text(qsizetype(size), Qt::Uninitialized);
        std::memcpy(text.data(), at, size_t(size) * sizeof(QChar));
        at += size * qsizetype(sizeof(QChar));
        *v = QVariant(std::move(text));
        return true;
    }
    case Int:
        return takeVariant<int>(at, end, v);
    case LongLong:
        return takeVariant<qint64>(at, end, v);
    case Double:
        return takeVariant<double>(at, end, v);
    case Date:
        if (!take(at, end, &size))
            return false;
        *v = QVariant(QDate::fromJulianDay(size));
        return true;
    case Streamed: {
        if (!take(at, end, &size) || size < 0 || end - at < size)
            return false;
        // Reads from the row's bytes without copying them; they stay alive for as long as the
        // stream does.
        QDataStream stream(QByteArray::fromRawData(at, qsizetype(size)));
        stream >> *v;
        // Moves on by the size that was written, not by what the stream happened to consume, so
        // the next value is found in its place.
        at += size;
        return stream.status() == QDataStream::Ok;
    }
    // Nothing tells where the value after an unknown tag begins, so the caller has to give up the
    // rest.
    default:
        return false;
    }
}

} // namespace rowbytes

// Rows of a detail set kept in a temporary file, found by key. The rows of one key are written
// one after the other (the detail statements come ordered by their key), so each key's rows are
// read back in one piece of known length.
class DetailStore
{
public:
    // Reads the cursor to its end, writes each row to the file and indexes runs of rows with equal
    // keys. A stop returns false and leaves the error untouched, which is how the caller tells it
    // from a failure. The key column has to be marked as used, or the keys are all missing.
    bool fill(ReportRowCursor &cursor, const QVector<bool> &used, int keyColumn, const std::function<bool()> &stopped,
              QString *error)
    {
        if (!m_file.open()) {
            *error = RS(SiLang::rsReportNoTemporaryFile).arg(m_file.errorString());
            return false;
        }
        const int columnCount = int(used.size());
        m_columns = columnCount;
        // One row is reused for the whole reading. Columns that are not used keep their invalid
        // value and cost one byte a row in the file.
        QVariantList row;
        row.resize(columnCount);
        QVariant lastKey;
        Run *last = nullptr; // the run of the last row (valid until an index grows)
        qint64 counter = 0;
        // rows gather in memory and go to the file in large pieces
        constexpr qsizetype kPiece = 256 * 1024;
        QByteArray piece;
        // The extra room takes the row that crosses the limit, as long as that row is short,
        // without another allocation.
        piece.reserve(kPiece + 4096);
        qint64 pieceStart = 0; // the piece's place in the file
        bool written = true;
        while (cursor.next()) {
            for (int i = 0; i < columnCount; ++i)
                if (used.at(i))
                    row[i] = cursor.value(i);
            const QVariant &key = row.at(keyColumn);
            // The place in the file, counting what still waits in memory: with 262,500 bytes
            // handed over and 500 gathered, the next row starts at 263,000.
            const qint64 offset = pieceStart + piece.size();
            for (const QVariant &v : std::as_const(row))
                rowbytes::write(piece, v);
            const qint64 length = pieceStart + piece.size() - offset;
            if (piece.size() >= kPiece) {
                // After one failed write no other is tried; the rows are still read through, and
                // the failure is reported after the loop.
                written = written && m_file.write(piece) == piece.size();
                pieceStart += piece.size();
                piece.clear();
            }
            // A run grows while the key stays the same. A key that turns up again later gets a
            // second run, and findRuns() returns both.
            if (last && key == lastKey) {
                last->length += length;
                ++last->count;
            } else {
                // Adding a run can move the entries the old pointer led to, so the pointer is
                // replaced in the same step.
                last = addRun(key, Run{offset, length, 1});
                lastKey = key;
            }
            // Asks about a stop at every 1024th row, because asking processes events.
            if ((++counter & 1023) == 0 && stopped())
                return false;
        }
        written = written && m_file.write(piece) == piece.size();
        // The rows are read back through a second handle on the same file, so they must have left
        // this one's write buffer.
        if (!written || !m_file.flush()) {
            *error = RS(SiLang::rsReportTemporaryUnwritable);
            return false;
        }
        // The lookup is a binary search and needs the numbers in order. The sort is stable, so
        // several runs of one key stay in the order they were read.
        if (!m_numbersInOrder)
            std::stable_sort(m_byNumber.begin(), m_byNumber.end(),
                             [](const NumberRun &a, const NumberRun &b) { return a.key < b.key; });
        // read back a piece at a time, not through a read buffer that a jump to another key discards
        m_reader.setFileName(m_file.fileName());
        if (!m_reader.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            *error = RS(SiLang::rsReportNoTemporaryFile).arg(m_reader.errorString());
            return false;
        }
        return true;
    }

    // Returns the rows of one key in the order they were read, and an empty list for an unknown
    // key. A null key matches nothing, not even rows whose own key is null. fill() has to have
    // succeeded before.
    QList<QVariantList> rows(const QVariant &key)
    {
        QList<QVariantList> result;
        if (isNullValue(key))
            return result;
        for (const Run &run : findRuns(key)) {
            if (!m_reader.seek(run.offset))
                continue;
            // A short read needs no check here: decoding then runs out of bytes and ends the
            // result below.
            const QByteArray bytes = m_reader.read(run.length);
            const char *at = bytes.constData();
            const char *end = at + bytes.size();
            for (int i = 0; i < run.count; ++i) {
                QVariantList row(m_columns);
                for (int c = 0; c < m_columns; ++c)
                    if (!rowbytes::read(at, end, &row[c]))
                        return result; // damaged: the rows read so far
                result.append(std::move(row));
            }
        }
        return result;
    }

private:
    // A stretch of consecutive rows with one key; offset and length are in bytes.
    struct Run {
        qint64 offset;
        qint64 length;
        int count;
    };
    struct NumberRun {
        qint64 key;
        Run run;
    };
    // Whole-number keys (the usual ID) are held as numbers in one sorted list, others as text.
    static bool wholeNumber(const QVariant &key, qint64 *number)
    {
        // A key given as text stays text even when it holds digits, so 12 and "12" do not find
        // each other: the main set and the detail set have to give the key as the same kind of
        // value.
        if (!isNumericValue(key) || key.typeId() == QMetaType::QString)
            return false;
        // Going through a double lets integer and floating-point columns meet: 7 and 7.0 are both
        // indexed as 7, while 7.5 is indexed by its text.
        const double d = key.toDouble();
        if (d != double(qint64(d)))
            return false;
        *number = qint64(d);
        return true;
    }
    Run *addRun(const QVariant &key, const Run &run)
    {
        qint64 number = 0;
        if (wholeNumber(key, &number)) {
            // Noted while the rows arrive, so a list that is already in order is not sorted again.
            if (!m_byNumber.empty() && number < m_byNumber.back().key)
                m_numbersInOrder = false;
            m_byNumber.push_back(NumberRun{number, run});
            return &m_byNumber.back().run;
        }
        QList<Run> &runs = m_byText[key.toString()];
        runs.append(run);
        return &runs.last();
    }
    QList<Run> findRuns(const QVariant &key) const
    {
        qint64 number = 0;
        if (!wholeNumber(key, &number))
            return m_byText.value(key.toString());
        QList<Run> runs;
        // Finds the first entry that is not below the number; entries with the same key stand
        // right behind it.
        auto it = std::lower_bound(m_byNumber.begin(), m_byNumber.end(), number,
                                   [](const NumberRun &r, qint64 k) { return r.key < k; });
        for (; it != m_byNumber.end() && it->key == number; ++it)
            runs.append(it->run);
        return runs;
    }

    // Removes the file when it is destroyed, so it has to live as long as rows are looked up.
    // Members are destroyed in reverse order, which closes the reader first.
    QTemporaryFile m_file;
    QFile m_reader;
    int m_columns = 0; // values a row
    std::vector<NumberRun> m_byNumber;
    bool m_numbersInOrder = true;
    QHash<QString, QList<Run>> m_byText;
};

// A band laid out and waiting to be placed with those after it.
struct LaidBand
{
    // Not owned: points into the list of compiled bands in execute(). The output beside it already
    // holds the values of its row, so the sets may move on before the band is placed.
    CompiledBand *band = nullptr;
    BandOutput output;
    bool newPage = false; // starts a page of its own
};

// One set of the data source during a run. The main set changes its row with each record, a detail
// set has one only while its rows are tested or laid out, and a fixed set keeps its first row
// throughout.
struct SetState
{
    ReportSetInfo info;
    QVector<bool> used; // the columns the report reads; the others are never fetched
    QVariantList row;
    // While this is false, the set's fields print as nothing and test as null.
    bool hasRow = false;
    // Filled for sets that a detail band prints and that were read as details; null for the
    // others.
    std::unique_ptr<DetailStore> details;
    QList<int> aggregates; // aggregates that add this set's printed rows
};

} // namespace

// One preparation from start to end. It is made anew for each call of prepare(), so sets,
// aggregates and counters begin fresh, while the error, the warnings and the stop flags live in
// the engine.
class ReportEngine::Run
{
public:
    Run(ReportEngine &engine, const ReportTemplate &report, PreparedDocument *document)
        : m_engine(engine), m_report(report), m_document(document)
    {
    }

    bool execute();

private:
    // Keeps each text once, since the same warning can come up again for row after row.
    void warn(const QString &text)
    {
        if (!m_engine.m_warnings.contains(text))
            m_engine.m_warnings.append(text);
    }
    // Names are compared exactly, case included; -1 when no set has the name.
    int setIndex(const QString &name) const
    {
        for (size_t i = 0; i < m_sets.size(); ++i)
            if (m_sets[i].info.name == name)
                return int(i);
        return -1;
    }
    bool fieldRef(const QString &expression, int *set, int *column);
    CompiledText compile(const QString &text, CompiledBand *band);
    CompiledCondition compile(const ReportCondition &condition, CompiledBand *band);
    CompiledBand compile(const ReportBand &band);

    QVariant value(const CompiledText &text) const;
    QString evaluate(const CompiledText &text, const ReportFormat &format) const;
    bool visible(const CompiledCondition &condition) const;
    BandOutput layout(const CompiledBand &band);
    void makeRoomForGrownTexts(BandOutput &out, const QList<QRectF> &designed, double bandHeight) const;
    void accumulate(int set);
    bool place(BandOutput output, const CompiledBand &band);
    bool placeKept(QList<LaidBand> &bands, qsizetype kept);
    bool printBand(CompiledBand &band);
    bool checkStop();

    ReportEngine &m_engine;
    const ReportTemplate &m_report;
    PreparedDocument *m_document;
    // Filled at the start of execute() and not resized afterwards, so references to its entries
    // stay valid while bands are printed.
    std::vector<SetState> m_sets;
    // Grows while bands are compiled. Tokens, sets and bands refer to the entries by position,
    // because growing can move them.
    std::vector<Aggregate> m_aggregates;
    std::unique_ptr<Paginator> m_paginator;
    double m_bodyHeight = 0; // of a page, inside its margins
    ValueLocales m_locales;
    int m_mainSet = -1;
    int m_bandsPrinted = 0;
    // Number for the next band laid out; the items of one band share it.
    int m_bandRow = 0;
    // Time since checkStop() last processed events.
    QElapsedTimer m_sinceEvents;
};

// True says that the expression has the form of a reference, not that it was found: an unknown set
// or field also returns true, with a warning and a -1 in the matching index. False leaves the
// caller free to read the text as something else.
bool ReportEngine::Run::fieldRef(const QString &expression, int *set, int *column)
{
    // Set."FIELD" or Set.FIELD
    static const QRegularExpression ref(QStringLiteral(R"re(^\s*([^."\s]+)\s*\.\s*(?:"([^"]*)"|([A-Za-z0-9_$]+))\s*$)re"));
    // A quoted field may hold spaces and dots, an unquoted one just letters A to Z, digits, _ and
    // $. Orders."Unit price" gives the field Unit price, while Orders.Unit price is no reference.
    const auto m = ref.match(expression);
    if (!m.hasMatch())
        return false;
    const QString setName = m.captured(1);
    // A group that took no part in the match is null, which tells the unquoted form from the
    // quoted one.
    const QString field = m.captured(2).isNull() ? m.captured(3) : m.captured(2);
    *set = setIndex(setName);
    *column = *set < 0 ? -1 : m_sets[size_t(*set)].info.columnIndex(field);
    // This mark is what gets the column fetched, so a text has to be compiled before the set it
    // names is read.
    if (*column >= 0)
        m_sets[size_t(*set)].used[*column] = true;
    if (*set < 0 || *column < 0)
        warn(RS(SiLang::rsReportUnknownField).arg(setName, field));
    return true;
}

// Splits a text into tokens from left to right: "Total: [SUM(Items.PRICE)] EUR" becomes the
// literal "Total: ", an aggregate and the literal " EUR". The band may be null; otherwise it takes
// note of the aggregates found in the text.
CompiledText ReportEngine::Run::compile(const QString &text, CompiledBand *band)
{
    // The argument runs to the last closing parenthesis, so a quoted field name may hold
    // parentheses: SUM(Items."A (net)") has the argument Items."A (net)".
    static const QRegularExpression aggregate(QStringLiteral(R"(^\s*(SUM|AVG|COUNT)\s*\((.*)\)\s*$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    CompiledText result;
    QString literal;
    // Has to run before an expression's token is appended, so that the text in front of the
    // expression also stands in front of it in the list.
    auto flush = [&] {
        if (!literal.isEmpty())
            result.tokens.append(token(Token::Kind::Literal, literal));
        literal.clear();
    };
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) != QLatin1Char('[')) {
            literal += text.at(i++);
            continue;
        }
        // Find the closing bracket, skipping quoted names.
        qsizetype j = i + 1;
        bool quoted = false;
        while (j < text.size() && (quoted || text.at(j) != QLatin1Char(']'))) {
            if (text.at(j) == QLatin1Char('"'))
                quoted = !quoted;
            ++j;
        }
        // Without a closing bracket the rest of the text is kept as it stands, opening bracket
        // included.
        if (j >= text.size()) {
            literal += text.mid(i);
            break;
        }
        const QString inner = text.mid(i + 1, j - i - 1);
        const QString whole = text.mid(i, j - i + 1);
        i = j + 1;
        const QString keyword = inner.trimmed();
        // These marks are compared with their brackets and exactly, unlike the keywords below,
        // which are trimmed and take either case.
        if (whole == Paginator::PageNumberMark || whole == Paginator::TotalPagesMark) {
            literal += whole; // the paginator puts the numbers in
            continue;
        }
        if (keyword.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0) {
            flush();
            result.tokens.append(token(Token::Kind::Date));
            continue;
        }
        Token t;
        const auto agg = aggregate.match(keyword);
        if (agg.hasMatch()) {
            Aggregate a;
            const QString function = agg.captured(1).toUpper();
            a.function = function == QLatin1String("SUM")   ? Aggregate::Function::Sum
                         : function == QLatin1String("AVG") ? Aggregate::Function::Avg
                                                            : Aggregate::Function::Count;
            const QString argument = agg.captured(2).trimmed();
            // COUNT with a bare set name counts rows and needs no column; COUNT(Set.FIELD) counts
            // the rows where that field is not null.
            if (a.function == Aggregate::Function::Count && !argument.contains(QLatin1Char('.'))) {
                a.set = setIndex(argument);
                if (a.set < 0)
                    warn(RS(SiLang::rsReportUnknownCountSet).arg(argument));
            } else if (!fieldRef(argument, &a.set, &a.column)) {
                a.set = -1;
                warn(RS(SiLang::rsReportUnreadableExpression).arg(keyword));
            }
            flush();
            // Nothing is registered for an argument that could not be resolved; the warning has
            // been given by now, and the text prints nothing in this place.
            if (a.set < 0 || (a.function != Aggregate::Function::Count && a.column < 0)) {
                result.tokens.append(token(Token::Kind::Empty));
                continue;
            }
            t.kind = Token::Kind::Aggregate;
            // The position the entry gets from the push_back that follows.
            t.aggregate = int(m_aggregates.size());
            m_aggregates.push_back(a);
            // accumulate() goes through this list for each printed row of the set.
            m_sets[size_t(a.set)].aggregates.append(t.aggregate);
            // The band's list serves group footers, whose aggregates execute() resets when a group
            // begins. Those of other bands are not reset between groups, so a SUM in the summary
            // covers the whole report.
            if (band)
                band->aggregates.append(t.aggregate);
            result.tokens.append(t);
            continue;
        }
        int set = -1, column = -1;
        if (fieldRef(keyword, &set, &column)) {
            flush();
            if (set < 0 || column < 0) {
                result.tokens.append(token(Token::Kind::Empty));
            } else {
                t.kind = Token::Kind::Field;
                t.set = set;
                t.column = column;
                result.tokens.append(t);
            }
            continue;
        }
        literal += whole; // brackets that hold no expression are text
    }
    flush();
    return result;
}

// Fields of tests go through the same compiler as texts, so a test may use an aggregate, and the
// columns it reads are marked as used.
CompiledCondition ReportEngine::Run::compile(const ReportCondition &condition, CompiledBand *band)
{
    CompiledCondition result;
    result.matchAll = condition.matchAll;
    for (const ReportTest &test : condition.tests)
        result.tests.append(CompiledTest{compile(test.field, band), test.op, test.value});
    return result;
}

// Resolves the names a band uses into positions. An unknown set or field adds a warning and leaves
// a -1 or an empty token, and the report is still printed without that part.
CompiledBand ReportEngine::Run::compile(const ReportBand &band)
{
    CompiledBand result;
    result.band = &band;
    if (band.kind == ReportBand::Kind::MasterData || band.kind == ReportBand::Kind::DetailData) {
        result.set = setIndex(band.dataSet);
        if (result.set < 0)
            warn(RS(SiLang::rsReportUnknownBandSet)
                     .arg(band.name.isEmpty() ? bandKindName(band.kind) : band.name, band.dataSet));
    }
    result.visibility = compile(band.visibility, &result);
    // Only the value of the condition matters, for telling one group from the next, so no band is
    // given to collect aggregates from it.
    if (band.kind == ReportBand::Kind::GroupHeader)
        result.groupCondition = compile(band.condition, nullptr);
    for (const ReportObject &object : band.objects) {
        CompiledObject o;
        o.object = &object;
        if (object.kind == ReportObject::Kind::Text)
            o.text = compile(object.text, &result);
        o.visibility = compile(object.visibility, &result);
        if (object.kind == ReportObject::Kind::Picture && !object.field.isEmpty()) {
            o.pictureSet = setIndex(object.dataSet);
            const int column = o.pictureSet < 0 ? -1 : m_sets[size_t(o.pictureSet)].info.columnIndex(object.field);
            if (column < 0) {
                warn(RS(SiLang::rsReportUnknownField)
                         .arg(object.dataSet, object.field));
                o.pictureSet = -1;
            } else {
                const ReportSetInfo &info = m_sets[size_t(o.pictureSet)].info;
                const ReportColumn &c = info.columns.at(column);
                o.pictureTable = c.pictureTable;
                o.pictureColumn = c.name;
                o.pictureKeyColumn = c.picture ? info.columnIndex(c.pictureKeyColumn) : -1;
                // Marks the key column rather than the picture's: layout() hands on the key with
                // the table and column names, not the picture.
                if (o.pictureKeyColumn >= 0)
                    m_sets[size_t(o.pictureSet)].used[o.pictureKeyColumn] = true;
                if (!c.picture || o.pictureKeyColumn < 0) {
                    warn(RS(SiLang::rsReportNoPictureField).arg(object.dataSet, object.field));
                    o.pictureSet = -1;
                }
            }
        }
        result.objects.append(o);
    }
    return result;
}

// The typed value for tests, group keys and items. A text that is one field or one aggregate keeps
// its type; other texts, two fields side by side for instance, come out as text in a default
// format.
QVariant ReportEngine::Run::value(const CompiledText &text) const
{
    if (const Token *field = text.singleField()) {
        const SetState &s = m_sets[size_t(field->set)];
        return s.hasRow ? s.row.value(field->column) : QVariant();
    }
    if (text.tokens.size() == 1 && text.tokens.first().kind == Token::Kind::Aggregate)
        return m_aggregates[size_t(text.tokens.first().aggregate)].result();
    return evaluate(text, ReportFormat());
}

// Joins the tokens into the printed text, reading the rows the sets hold at this moment. One
// format serves all fields and aggregates of the text.
QString ReportEngine::Run::evaluate(const CompiledText &text, const ReportFormat &format) const
{
    QString out;
    for (const Token &t : text.tokens) {
        switch (t.kind) {
        case Token::Kind::Literal:
            out += t.text;
            break;
        case Token::Kind::Field: {
            const SetState &s = m_sets[size_t(t.set)];
            if (s.hasRow)
                out += formatValue(s.row.value(t.column), format, m_locales);
            break;
        }
        case Token::Kind::Date: {
            // The text's format may be meant for an amount that stands beside the date; unless it
            // is a date format, a default one takes its place.
            ReportFormat dateFormat = format;
            if (dateFormat.kind != ReportFormat::Kind::Date) {
                dateFormat = ReportFormat();
                dateFormat.kind = ReportFormat::Kind::Date;
            }
            out += formatValue(QDate::currentDate(), dateFormat, m_locales);
            break;
        }
        case Token::Kind::Aggregate: {
            const Aggregate &a = m_aggregates[size_t(t.aggregate)];
            // A count prints as a plain whole number, whatever format the text has.
            out += a.function == Aggregate::Function::Count ? QString::number(a.count) : formatValue(a.result(), format, m_locales);
            break;
        }
        case Token::Kind::Empty:
            break;
        }
    }
    return out;
}

// A condition without tests is met. Otherwise the first test that settles the matter ends the
// loop: a failed one when all must match, a passed one when any is enough.
bool ReportEngine::Run::visible(const CompiledCondition &condition) const
{
    if (condition.tests.isEmpty())
        return true;
    for (const CompiledTest &test : condition.tests) {
        const QVariant v = value(test.field);
        const QString text = isNullValue(v) ? QString() : v.toString();
        bool result = false;
        if (test.op == ReportTest::Op::Empty || test.op == ReportTest::Op::NotEmpty) {
            const bool empty = isNullValue(v) || text.isEmpty();
            // One comparison covers both operators: Empty wants this to be true, NotEmpty wants it
            // false.
            result = (test.op == ReportTest::Op::Empty) == empty;
        } else {
            int order = 0;
            bool ok = false;
            const double wanted = test.value.toDouble(&ok);
            bool ok2 = false;
            const double have = isNumericValue(v) ? v.toDouble(&ok2) : text.toDouble(&ok2);
            // Compared as numbers when both sides are numbers, else as text. As numbers 9 is below
            // 10, while as texts "9" would come after "10". A null is compared as an empty text.
            if (ok && ok2 && !isNullValue(v))
                order = have < wanted ? -1 : (have > wanted ? 1 : 0);
            else
                order = QString::compare(text, test.value);
            switch (test.op) {
            case ReportTest::Op::Equal: result = order == 0; break;
            case ReportTest::Op::NotEqual: result = order != 0; break;
            case ReportTest::Op::Less: result = order < 0; break;
            case ReportTest::Op::LessOrEqual: result = order <= 0; break;
            case ReportTest::Op::Greater: result = order > 0; break;
            case ReportTest::Op::GreaterOrEqual: result = order >= 0; break;
            default: break;
            }
        }
        if (condition.matchAll && !result)
            return false;
        if (!condition.matchAll && result)
            return true;
    }
    // No test settled it: with matchAll they have all passed, without it they have all failed.
    return condition.matchAll;
}

// Turns a band into items measured from its own top, with the values of the rows the sets hold
// now. The height is final on return, so callers can add up several bands before placing them.
// Callers test the band's own visibility first; here just the objects are tested.
BandOutput ReportEngine::Run::layout(const CompiledBand &band)
{
    BandOutput out;
    out.height = band.band->height;
    out.items.reserve(band.objects.size());
    // Has to stay in step with the items, one rectangle for each at the same position, since
    // makeRoomForGrownTexts() compares the two lists pairwise.
    QList<QRectF> designed; // each item's rectangle as the template places it
    designed.reserve(band.objects.size());
    const int row = m_bandRow++;
    for (const CompiledObject &o : band.objects) {
        if (!visible(o.visibility))
            continue;
        const ReportObject &object = *o.object;
        ReportItem item;
        switch (object.kind) {
        case ReportObject::Kind::Text: {
            item = ReportItem::makeText(object.rect, evaluate(o.text, object.format), object.font, object.alignment,
                                        object.wordWrap);
            item.textColor = object.textColor;
            // A value wider than its text (a word of it, when it wraps) is set smaller, as far as
            // the smallest type, rather than cut at the text's side.
            const bool oneLine = PageRenderer::standsOnOneLine(object.font, item.text, object.rect.width(), object.rect.height());
            // A text that stands on one line at its own size needs neither a smaller type here nor
            // room to grow below.
            if (!oneLine)
                item.font.pointSize = PageRenderer::fittingTypeSize(object.font, item.text, object.rect.width(), object.wordWrap);
            // A text grows at most to the page's end; what lies beyond is cut, as a band taller than
            // the page is. A text that does not grow keeps no more than its own height shows.
            const double room = object.grow ? qMax(object.rect.height(), m_bodyHeight - object.rect.top()) : object.rect.height();
            // On a page body 250 high, a growing text that starts at 30 and is 5 high may take up
            // to 220; one that does not grow keeps its 5.
            item.text = PageRenderer::textBound(item.font, item.text, object.rect.width(), object.wordWrap, room);
            if (object.grow && !item.text.isEmpty() && !oneLine) {
                // a Stop is seen while a long text is fitted; the band is then not placed
                const PageRenderer::TextFit fit = PageRenderer::textFitting(item.font, item.text, object.rect.width(),
                                                                            object.wordWrap, room, [this] { return checkStop(); });
                item.text = fit.text;
                const double needed = fit.cut ? room : fit.height;
                // A stop also breaks off the fitting, and that must not be reported as a band that
                // is too tall.
                if (fit.cut && !fit.stopped)
                    warn(RS(SiLang::rsReportBandTooTall)
                             .arg(band.band->name.isEmpty() ? bandKindName(band.band->kind) : band.band->name));
                // The height only ever grows; a shorter text keeps the height the template gives
                // it.
                if (needed > item.rect.height())
                    item.rect.setHeight(needed);
            }
            // The item carries a typed value beside its text when the text is a lone field or
            // aggregate; mixed text gets none.
            if (const Token *field = o.text.singleField()) {
                item.field = m_sets[size_t(field->set)].info.columns.at(field->column).name;
                item.value = value(o.text);
            } else if (o.text.tokens.size() == 1 && o.text.tokens.first().kind == Token::Kind::Aggregate) {
                item.value = value(o.text);
            }
            break;
        }
        case ReportObject::Kind::Picture:
            // A picture held by the template itself goes before one from the data.
            if (!object.png.isEmpty()) {
                item = ReportItem::makePicture(object.rect, object.png);
            } else if (o.pictureSet >= 0) {
                const SetState &s = m_sets[size_t(o.pictureSet)];
                const QVariant key = s.hasRow ? s.row.value(o.pictureKeyColumn) : QVariant();
                // Without a row or a key there is nothing to show, and the object is left out
                // together with its frame.
                if (isNullValue(key))
                    continue;
                item = ReportItem::makePicture(object.rect, PictureKey{o.pictureTable, key, o.pictureColumn});
            } else {
                continue;
            }
            item.keepAspectRatio = object.keepAspectRatio;
            break;
        case ReportObject::Kind::Line:
            item = ReportItem::makeLine(object.rect.topLeft(), object.rect.bottomRight(), object.frameWidth,
                                        object.frameColor);
            // A line skips the frame, fill and row settings that the other kinds share below, but
            // its rectangle is still recorded to keep the two lists in step.
            out.items.append(std::move(item));
            designed.append(object.rect.normalized());
            continue;
        case ReportObject::Kind::Rectangle:
            item = ReportItem::makeRectangle(object.rect, object.fill, object.frameSides);
            break;
        }
        item.frameSides = object.frameSides;
        item.frameWidth = object.frameWidth;
        item.frameColor = object.frameColor;
        item.fill = object.fill;
        item.bandRow = row;
        out.items.append(std::move(item));
        designed.append(object.rect.normalized());
    }
    // Goes before the check of canGrow, because it moves items whose new lower edges count there.
    // It raises the band's height for grown texts even when canGrow is off.
    makeRoomForGrownTexts(out, designed, band.band->height);
    if (band.band->canGrow)
        for (const ReportItem &item : std::as_const(out.items))
            out.height = qMax(out.height, item.rect.normalized().bottom());
    return out;
}

// Texts that grew push down what stands below them across their width (and that what stands below
// it), by as much as they grew, so that nothing prints over a longer text; the band grows by as much
// as its lowest object went down, keeping the room the template leaves below it.
void ReportEngine::Run::makeRoomForGrownTexts(BandOutput &out, const QList<QRectF> &designed, double bandHeight) const
{
    // Tolerance for rounding, so that edges that merely touch do not count as overlapping, nor
    // tiny differences as growth.
    constexpr double Hair = 1e-6;
    const qsizetype n = out.items.size();
    bool grew = false;
    for (qsizetype i = 0; i < n && !grew; ++i)
        grew = out.items.at(i).rect.normalized().height() > designed.at(i).height() + Hair;
    if (!grew)
        return;
    // Positions are sorted instead of the items, so the items keep their order in the output.
    QList<qsizetype> order(n);
    for (qsizetype i = 0; i < n; ++i)
        order[i] = i;
    // From the top down, because the push on an object depends on how far those above it have
    // already gone down.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return designed.at(a).top() < designed.at(b).top(); });
    // how far each object's bottom went down: its own growth and the push it took
    QList<double> down(n, 0.0);
    QList<double> shift(n, 0.0);
    double lowestDesigned = 0;
    double lowest = 0;
    for (qsizetype k = 0; k < n; ++k) {
        const qsizetype i = order.at(k);
        const QRectF &r = designed.at(i);
        for (qsizetype m = 0; m < k; ++m) {
            const qsizetype above = order.at(m);
            const QRectF &a = designed.at(above);
            const bool across = r.left() < a.right() - Hair && r.right() > a.left() + Hair;
            // Just objects that begin at or below the designed bottom of the other one are pushed.
            // The largest push counts and not the sum, since what an object went down already
            // contains the push it took itself.
            if (down.at(above) > Hair && across && a.bottom() <= r.top() + Hair)
                shift[i] = qMax(shift.at(i), down.at(above));
        }
        ReportItem &item = out.items[i];
        // A text designed from 0 to 5 that grows to 8 goes down by 3. One below it, from 6 to 11,
        // is shifted by 3 and, growing by 2 itself, goes down by 5, so an object that starts at 12
        // is shifted by 5.
        down[i] = shift.at(i) + qMax(0.0, item.rect.normalized().height() - r.height());
        item.rect.translate(0, shift.at(i));
        lowestDesigned = qMax(lowestDesigned, r.bottom());
        lowest = qMax(lowest, r.bottom() + down.at(i));
    }
    const double room = qMax(0.0, bandHeight - lowestDesigned);
    // With a band 20 high whose lowest object ended at 17 and went down by 5, the room is 3 and
    // the height 22 + 3 = 25. That room is given up where it would not fit the page: a page body
    // of 24 makes the band 24 high.
    out.height = qMax(out.height, qMin(lowest + room, qMax(lowest, m_bodyHeight)));
}

// Adds the set's current row to the aggregates that read it. Called once for each printed row and
// before its band is laid out, so a running total in that band already includes the row.
void ReportEngine::Run::accumulate(int set)
{
    for (int index : std::as_const(m_sets[size_t(set)].aggregates)) {
        Aggregate &a = m_aggregates[size_t(index)];
        // COUNT(Set) counts the row whatever it holds; the other forms pass over a null value.
        if (a.function == Aggregate::Function::Count && a.column < 0) {
            ++a.count;
            continue;
        }
        const QVariant v = m_sets[size_t(set)].row.value(a.column);
        if (isNullValue(v))
            continue;
        // Amounts that arrive as text count too when they parse as a number. Other text is left
        // out of SUM and AVG, but COUNT of a field still counts it.
        bool ok = isNumericValue(v);
        const double d = ok ? v.toDouble() : v.toString().toDouble(&ok);
        if (a.function == Aggregate::Function::Count) {
            ++a.count;
        } else if (ok) {
            a.sum += d;
            ++a.count;
        }
    }
}

bool ReportEngine::Run::checkStop()
{
    // Events are processed no more often than the engine's interval allows, as doing so for each
    // band would slow the printing. Processing them is what lets a request to stop come in while
    // the loop runs.
    if (m_sinceEvents.elapsed() >= m_engine.m_eventInterval) {
        QCoreApplication::processEvents();
        m_sinceEvents.restart();
    }
    return m_engine.m_stopRequested;
}

// Hands a laid-out band to the paginator and announces it. False means that preparing must stop;
// when the stop comes in after the band was added, the band stays on its page.
bool ReportEngine::Run::place(BandOutput output, const CompiledBand &band)
{
    if (m_engine.m_stopRequested) // asked while the band was laid out
        return false;
    // The small margin absorbs rounding in heights that were added up. A band that is too tall is
    // still placed, with a warning.
    if (output.height > m_bodyHeight + 1e-9)
        warn(RS(SiLang::rsReportBandTooTall)
                 .arg(band.band->name.isEmpty() ? bandKindName(band.band->kind) : band.band->name));
    m_paginator->addBand(std::move(output));
    emit m_engine.bandPrinted(++m_bandsPrinted);
    return !checkStop();
}

// Places bands in their order, the first `kept` of them on one page: on the next one when the
// room left on this one is too short and a page holds them, or when one of them starts a page.
// Empties the list; false when preparing must stop.
bool ReportEngine::Run::placeKept(QList<LaidBand> &bands, qsizetype kept)
{
    // An empty list passes through: the height needed stays 0, nothing is placed and the result is
    // true.
    kept = qMin(kept, bands.size());
    bool breaks = false;
    double need = 0;
    for (qsizetype i = 0; i < kept; ++i) {
        breaks = breaks || bands.at(i).newPage;
        need += bands.at(i).output.height;
    }
    // Bands of 10 and 8 that are kept together need 18; with 15 left on the page they move to the
    // next one. Bands that no page could hold together are not moved, since they would be split
    // there as well.
    if (breaks || (need > m_paginator->remainingHeight() + 1e-9 && need <= m_paginator->pageBodyHeight() + 1e-9))
        m_paginator->newPage();
    bool going = true;
    for (qsizetype i = 0; i < bands.size() && going; ++i) {
        // Among the kept bands a page break was already made once, in front of them all; a second
        // one here would tear them apart.
        if (i >= kept && bands.at(i).newPage)
            m_paginator->newPage();
        going = place(std::move(bands[i].output), *bands.at(i).band);
    }
    bands.clear();
    return going;
}

// Prints a band for the current rows; false when preparing must stop.
bool ReportEngine::Run::printBand(CompiledBand &band)
{
    // A hidden band is no failure, and it does not count as printed for the page break below.
    if (!visible(band.visibility))
        return true;
    if (band.band->startNewPage && band.printedOnce)
        m_paginator->newPage();
    band.printedOnce = true;
    return place(layout(band), band);
}

// Goes through fixed stages: describe the sets, compile the bands, open the source, read detail
// and fixed sets, set the page header and footer, then print the title, the main rows and the
// summary. The order matters, as each stage relies on what the ones before it filled in. False
// covers a failure as well as a stop.
bool ReportEngine::Run::execute()
{
    ReportEngine &e = m_engine;
    ReportDataSource *source = e.m_source;
    m_sinceEvents.start();

    // Sets as the data source describes them.
    if (source)
        for (const ReportSetInfo &info : source->sets()) {
            SetState s;
            s.info = info;
            s.used = QVector<bool>(info.columns.size(), false);
            m_sets.push_back(std::move(s));
        }

    PageSetup setup;
    setup.paperSize = m_report.page.paperSize;
    setup.landscape = m_report.page.landscape;
    setup.margins = m_report.page.margins;
    m_paginator = std::make_unique<Paginator>(m_document, setup);
    m_bodyHeight = setup.makePage().printableRect().height();

    // Bands by role.
    std::vector<CompiledBand> bands;
    // The pointers collected below lead into this vector, so no band may be added once the
    // compiling loop is done.
    bands.reserve(size_t(m_report.bands.size()));
    for (const ReportBand &band : m_report.bands)
        bands.push_back(compile(band));
    CompiledBand *title = nullptr, *summary = nullptr, *master = nullptr;
    QList<CompiledBand *> headers, columnHeaders, footers, details, groupHeaders, groupFooters;
    for (CompiledBand &b : bands) {
        switch (b.band->kind) {
        // For the title, the summary and the main data the first band in the template counts and
        // further ones are passed over; the other kinds may come several times.
        case ReportBand::Kind::ReportTitle: if (!title) title = &b; break;
        case ReportBand::Kind::Summary: if (!summary) summary = &b; break;
        case ReportBand::Kind::PageHeader: headers.append(&b); break;
        case ReportBand::Kind::ColumnHeader: columnHeaders.append(&b); break;
        case ReportBand::Kind::PageFooter: footers.append(&b); break;
        case ReportBand::Kind::MasterData: if (!master) master = &b; break;
        case ReportBand::Kind::DetailData: details.append(&b); break;
        case ReportBand::Kind::GroupHeader: groupHeaders.append(&b); break;
        case ReportBand::Kind::GroupFooter: groupFooters.append(&b); break;
        }
    }
    // The n-th group footer (innermost first) closes the n-th innermost group.
    QList<CompiledBand *> footerOfGroup(groupHeaders.size(), nullptr);
    // With three groups and two footers, the first footer closes group 2, the second closes group
    // 1, and group 0, the outermost, has none. Footers beyond the number of groups are not used.
    for (qsizetype i = 0; i < groupFooters.size() && i < groupHeaders.size(); ++i)
        footerOfGroup[groupHeaders.size() - 1 - i] = groupFooters.at(i);
    m_mainSet = master ? master->set : -1;

    QString error;
    if (source && !source->begin(&error)) {
        e.m_error = error;
        return false;
    }
    // Made after begin() has succeeded, so that each later way out, an exception included, removes
    // the stop check and ends the source. Cursors are declared after it and are therefore gone
    // before end() is called.
    struct EndSource {
        ReportDataSource *source;
        ~EndSource()
        {
            if (source) {
                source->setStopCheck({});
                source->end();
            }
        }
    } endSource{source};

    // Unlike checkStop(), this processes events on each call, so whoever calls it has to space the
    // calls.
    auto stopped = [&e] {
        QCoreApplication::processEvents();
        return e.m_stopRequested;
    };
    if (source)
        source->setStopCheck(stopped);

    // Sets that are neither streamed nor details show their first row everywhere.
    QList<int> detailSets;
    // Two detail bands on the same set share its rows, so the set is read once.
    for (const CompiledBand *d : std::as_const(details))
        if (d->set >= 0 && !detailSets.contains(d->set))
            detailSets.append(d->set);
    for (size_t i = 0; i < m_sets.size(); ++i) {
        SetState &s = m_sets[i];
        if (int(i) == m_mainSet)
            continue;
        if (detailSets.contains(int(i))) {
            const int key = s.info.columnIndex(s.info.keyColumn);
            // Such a set is left without stored rows: its detail bands print nothing, and the rest
            // of the report goes on.
            if (!s.info.isDetail() || key < 0) {
                warn(RS(SiLang::rsReportNotDetail).arg(s.info.name));
                continue;
            }
            // fill() takes the key from the row it reads, so the column is needed even when no
            // text prints it.
            s.used[key] = true;
            auto cursor = source->rows(s.info.name, s.used, &error);
            if (!cursor) {
                e.m_error = error;
                return false;
            }
            s.details = std::make_unique<DetailStore>();
            if (!s.details->fill(*cursor, s.used, key, stopped, &error)) {
                if (!error.isEmpty())
                    e.m_error = error;
                return false;
            }
            continue;
        }
        // Fixed sets (captions and the like): one row, read when some text names them.
        bool named = false;
        for (const CompiledBand &b : bands)
            for (const CompiledObject &o : b.objects)
                for (const Token &t : o.text.tokens)
                    named = named || (t.kind == Token::Kind::Field && t.set == int(i));
        if (!named)
            continue;
        auto cursor = source->rows(s.info.name, &error);
        if (!cursor) {
            e.m_error = error;
            return false;
        }
        // A set without rows keeps hasRow false, and its fields print as nothing.
        if (cursor->next()) {
            s.row.resize(s.info.columns.size());
            for (int c = 0; c < s.info.columns.size(); ++c)
                s.row[c] = cursor->value(c);
            s.hasRow = true;
        }
    }

    // Page header at the top of every page, page footer at the bottom; the column header follows the
    // report title on the first page and the page header on every other page.
    auto stacked = [this](const QList<CompiledBand *> &parts) {
        BandOutput out;
        for (CompiledBand *b : parts) {
            if (!visible(b->visibility))
                continue;
            const BandOutput part = layout(*b);
            for (ReportItem item : part.items) {
                // Each band moves down by the height of those before it: bands of 12 and 8 place
                // the second at 12 and give a height of 20.
                item.rect.translate(0, out.height);
                out.items.append(std::move(item));
            }
            out.height += part.height;
        }
        return out;
    };
    // Laid out before any main row is read and after the fixed sets are, so captions appear in
    // headers and footers, while fields of the main set print nothing there.
    const BandOutput header = stacked(headers);
    const BandOutput columnHeader = stacked(columnHeaders);
    const BandOutput footer = stacked(footers);
    m_paginator->setPageHeader(header);
    m_paginator->setPageFooter(footer);

    for (Aggregate &a : m_aggregates)
        a.reset();

    auto finish = [&] {
        // When no page has been made yet, an empty band is added so that the document is not left
        // without one.
        if (m_paginator->pageCount() == 0)
            m_paginator->addBand(BandOutput());
        m_paginator->finish();
    };
    // What was printed before the stop is kept and its pages are finished as usual. The false it
    // returns is handed on by the callers as their own result.
    auto stoppedHere = [&] {
        e.m_stopped = true;
        finish();
        return false;
    };

    if (title && !printBand(*title))
        return stoppedHere();
    if (!columnHeaders.isEmpty()) {
        if (m_paginator->pageCount() > 0 && columnHeader.height > m_paginator->remainingHeight())
            m_paginator->newPage(); // the next page opens with it
        else
            m_paginator->addBand(columnHeader);
        // Set after the column header was added as a band of its own, so that the same page does
        // not print it twice.
        m_paginator->setPageHeader(stacked(headers + columnHeaders));
    }

    // Without a main data band, or with one whose set is unknown, no rows are printed, but the
    // bands around them still are.
    if (master && master->set >= 0) {
        SetState &main = m_sets[size_t(master->set)];
        // the main set's column each detail set is linked by, found once
        QHash<const CompiledBand *, int> masterKeys;
        for (const CompiledBand *d : std::as_const(details)) {
            if (d->set < 0)
                continue;
            const ReportSetInfo &detail = m_sets[size_t(d->set)].info;
            const int column = main.info.columnIndex(detail.masterKeyColumn.isEmpty() ? QStringLiteral("ID") : detail.masterKeyColumn);
            masterKeys.insert(d, column);
            // Has to be marked before the main cursor is opened below. When the column is missing,
            // the lookup value is null and no detail rows are found.
            if (column >= 0)
                main.used[column] = true;
        }
        // Rows in groups come ordered by the main set's fields the groups name (the outermost
        // group's first), so that each group is printed once whatever the set's own order.
        QList<int> groupBy;
        for (const CompiledBand *g : std::as_const(groupHeaders))
            for (const Token &t : g->groupCondition.tokens)
                if (t.kind == Token::Kind::Field && t.set == master->set && !groupBy.contains(t.column))
                    groupBy << t.column;
        // Groups that name no field of the main set leave this list empty, and the rows then come
        // in the set's own order.
        auto cursor = groupBy.isEmpty() ? source->rows(main.info.name, main.used, &error)
                                        : source->groupedRows(main.info.name, main.used, groupBy, &error);
        if (!cursor) {
            e.m_error = error;
            // The title and headers may be on a page already, so the pages are finished although
            // preparing fails.
            finish();
            return false;
        }
        const int columns = int(main.info.columns.size());
        struct GroupKey {
            bool null = true;
            QVariant value;
        };
        // Reads the main set's current row, so the row in question has to be put there first.
        auto groupKey = [&](int level) {
            const QVariant v = value(groupHeaders.at(level)->groupCondition);
            return GroupKey{isNullValue(v), v};
        };
        // Two nulls belong to the same group; a null and a value do not.
        auto sameKey = [](const GroupKey &a, const GroupKey &b) {
            if (a.null || b.null)
                return a.null == b.null;
            return a.value == b.value;
        };
        QList<GroupKey> keys(groupHeaders.size());
        QVariantList next;
        next.resize(columns);
        int rowsDone = 0;
        bool any = false;
        // Group headings kept together with what follows them wait for the next band printed.
        QList<LaidBand> headings;
        // Closes groups from the innermost outwards to the given level: with three groups and a
        // change at level 1, the footers of 2 and 1 print. Headings that still wait are placed
        // first, so a footer never gets ahead of its group's heading.
        auto printFooters = [&](qsizetype downTo) {
            if (!placeKept(headings, headings.size()))
                return false;
            for (qsizetype level = groupHeaders.size() - 1; level >= downTo; --level)
                if (CompiledBand *f = footerOfGroup.at(level))
                    if (!printBand(*f))
                        return false;
            return true;
        };
        // Each turn finds the outermost group that changes, prints the footers while the previous
        // row is still current, then takes the new row and prints the headings and the row with
        // its details.
        while (cursor->next()) {
            for (int c = 0; c < columns; ++c)
                if (main.used.at(c))
                    next[c] = cursor->value(c);
            // The first group level whose value changes with this row.
            qsizetype changed = groupHeaders.size();
            QList<GroupKey> nextKeys(groupHeaders.size());
            {
                // The new row is put in just to work out its group keys and is taken out again,
                // because the footers still have to show the last row of the group they close.
                QVariantList previous = main.row;
                const bool hadRow = main.hasRow;
                main.row = next;
                main.hasRow = true;
                for (qsizetype level = 0; level < groupHeaders.size(); ++level) {
                    nextKeys[level] = groupKey(int(level));
                    // The outermost change decides, and the groups inside it begin anew as well,
                    // even if their own value stays the same. The first row opens all levels; a
                    // row without a change leaves this at the number of groups.
                    if (changed == groupHeaders.size() && (!any || !sameKey(nextKeys[level], keys[level])))
                        changed = level;
                }
                main.row = previous;
                main.hasRow = hadRow;
            }
            if (any && !printFooters(changed))
                return stoppedHere();
            main.row = next;
            main.hasRow = true;
            for (qsizetype level = changed; level < groupHeaders.size(); ++level) {
                keys[level] = nextKeys[level];
                // The totals restart after the old footer has printed and before the new group's
                // first row is added; in any other place a footer would lose rows or count those
                // of another group.
                if (CompiledBand *f = footerOfGroup.at(level))
                    for (int a : std::as_const(f->aggregates))
                        m_aggregates[size_t(a)].reset();
                CompiledBand &heading = *groupHeaders.at(level);
                // A heading that is not kept with its rows is printed at once, after the outer
                // headings that still wait, so the groups keep their order.
                if (!heading.band->keepTogether) {
                    if (!placeKept(headings, headings.size()) || !printBand(heading))
                        return stoppedHere();
                    continue;
                }
                if (!visible(heading.visibility))
                    continue;
                // Laid out now, while its row is current, and placed later. Whether it starts a
                // page is settled before printedOnce is set, or the very first heading would break
                // the page too.
                headings.append(LaidBand{&heading, layout(heading), heading.band->startNewPage && heading.printedOnce});
                heading.printedOnce = true;
            }
            any = true;

            // The main band and the rows of each detail set for this row, kept on one page when asked:
            // the row with its details where a page holds them all, else with its first detail row;
            // the group headings waiting for it go with it.
            if (visible(master->visibility)) {
                // The detail rows are gathered before anything is placed, because whether the main
                // band prints and how much is kept on one page depend on them.
                QList<std::pair<CompiledBand *, QVariantList>> detailRows;
                for (CompiledBand *d : std::as_const(details)) {
                    if (d->set < 0 || !m_sets[size_t(d->set)].details)
                        continue;
                    SetState &detail = m_sets[size_t(d->set)];
                    const QVariant masterValue = main.row.value(masterKeys.value(d, -1));
                    for (QVariantList &row : detail.details->rows(masterValue)) {
                        detail.row = row;
                        detail.hasRow = true;
                        // Made current just for this test. A row that fails it is neither printed
                        // nor added to the aggregates.
                        if (visible(d->visibility))
                            detailRows.append({d, std::move(row)});
                    }
                    // Switched off again so that the main band, laid out next, does not show a
                    // left-over detail row.
                    detail.hasRow = false;
                }
                // A main row with no detail rows to print is dropped unless the band asks for it,
                // and then it does not count in the aggregates either.
                if (master->band->printIfDetailEmpty || !detailRows.isEmpty()) {
                    accumulate(master->set);
                    QList<LaidBand> outputs = std::move(headings);
                    headings.clear();
                    const qsizetype headed = outputs.size();
                    outputs.append(LaidBand{master, layout(*master), master->band->startNewPage && master->printedOnce});
                    master->printedOnce = true;
                    for (auto &[d, row] : detailRows) {
                        SetState &detail = m_sets[size_t(d->set)];
                        detail.row = std::move(row);
                        detail.hasRow = true;
                        accumulate(d->set);
                        outputs.append(LaidBand{d, layout(*d), false});
                        detail.hasRow = false;
                    }
                    // Headings and the main band always share the kept part. Say two headings and
                    // the main band are 10 high each. With 5 detail rows of 8 the total is 70, and
                    // on a page body of 250 all 8 bands are kept. With 40 such rows it is 350, so
                    // 4 are kept: the headings, the main band and the first detail row.
                    qsizetype kept = headed + 1;
                    if (master->band->keepTogether) {
                        double total = 0;
                        for (const LaidBand &o : std::as_const(outputs))
                            total += o.output.height;
                        kept = total <= m_paginator->pageBodyHeight() + 1e-9 ? outputs.size()
                                                                             : qMin(outputs.size(), headed + 2);
                    }
                    if (!placeKept(outputs, kept))
                        return stoppedHere();
                }
            }
            ++rowsDone;
            // Reports progress at every 64th row; the exact number follows after the loop.
            if ((rowsDone & 63) == 0)
                emit e.progressStep(rowsDone);
        }
        if (e.m_stopRequested) // the rows ended early: a stop asked while they were read
            return stoppedHere();
        // Closes all groups after the last row, which also places headings that still wait.
        // Without any row no group was opened and no footer prints.
        if (any && !printFooters(0))
            return stoppedHere();
        emit e.progressStep(rowsDone);
    }

    // The last main row is still current here, so fields of the main set in the summary show its
    // values.
    if (summary && !printBand(*summary))
        return stoppedHere();
    finish();
    return true;
}

ReportEngine::ReportEngine(QObject *parent) : QObject(parent) {}

ReportEngine::~ReportEngine() = default;

// Clears the results of the last call first, so the error and warnings belong to this one. It
// returns false with no error text for a missing document, and also when preparing was stopped.
bool ReportEngine::prepare(const ReportTemplate &report, PreparedDocument *document)
{
    m_error.clear();
    m_warnings.clear();
    m_stopped = false;
    m_stopRequested = false;
    if (!document)
        return false;
    document->clear();
    m_preparing = true;
    emit progressStarted();
    Run run(*this, report, document);
    bool ok = false;
    // An exception becomes an error text, so that the preparing flag is still taken back and
    // progressStopped follows progressStarted.
    try {
        ok = run.execute();
    } catch (const std::exception &ex) {
        m_error = QString::fromUtf8(ex.what());
        ok = false;
    }
    m_preparing = false;
    emit progressStopped();
    return ok && !m_stopped;
}

} // namespace vx
