// Every file the program writes goes through the checked writer of src/platform/io: this test
// reads the program's sources and fails on any other way of opening a file for writing.
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QList>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The places allowed to write by other means, each with its reason. A place is a source file
// (relative to src/) and the kind of write found there.
struct Exception {
    const char *file;
    const char *kind;
    const char *reason;
};

const Exception kExceptions[] = {
    {"platform/crash/CrashReporter.cpp", "system open for writing",
     "the crash report is written from a signal handler, where only a descriptor opened beforehand "
     "and async-signal-safe calls may be used"},
    {"platform/db/FbEnvironment.cpp", "system open for writing",
     "a probe file that tells whether the engine's lock folder can be written; no user file"},
    {"platform/report/TextTableExport.cpp", "workbook library's own save-to-path",
     "the workbook library writes only to a path: it is handed the temporary file of a "
     "FileReplacement, which checks and places it"},
    {"platform/report/ReportPrinting.cpp", "printer's own save-to-path",
     "the printer's PDF engine opens its output only by name: it is given the writing end of a "
     "pipe, whose reader copies every byte into the device of a FileReplacement, which checks each "
     "write and places the file with one rename"},
    {"platform/report/PreparedDocument.cpp", "scratch file",
     "pages of a large document wait in an unnamed scratch file of the system's temporary folder, "
     "every write checked; it goes with the document and no user ever sees it"},
    {"platform/report/XlsExportFilter.cpp", "scratch file",
     "the workbook's sheets and strings are gathered in scratch files of the system's temporary "
     "folder, every write checked, then copied into the checked writer's device"},
    {"platform/report/ReportEngine.cpp", "scratch file",
     "the rows of a detail set wait in an unnamed scratch file of the system's temporary folder "
     "until the report is made; every write checked, no user file"},
    {"platform/zip/ZipWriter.cpp", "scratch file",
     "a large archive's directory waits in a scratch file of the system's temporary folder, every "
     "write checked, before it is copied into the archive's own checked device"},
    {"app/SingleInstance.cpp", "lock file",
     "the lock that keeps a second instance from starting holds only a process id, in the "
     "system's temporary folder, and is no file of the user's"},
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Where the word (identifier or number) that ends just before position at begins.
qsizetype wordStart(const QString &text, qsizetype at)
{
    while (at > 0 && isWordChar(text.at(at - 1)))
        --at;
    return at;
}

// The end (one past the closing quote) of the raw string literal whose opening quote stands at
// quote, blanking its contents in out; -1 when no raw string opens there.
qsizetype skipRawString(QString &out, qsizetype quote)
{
    const qsizetype start = wordStart(out, quote);
    static const QStringList prefixes{QStringLiteral("R"), QStringLiteral("u8R"), QStringLiteral("uR"), QStringLiteral("UR"),
                                      QStringLiteral("LR")};
    if (!prefixes.contains(out.mid(start, quote - start)))
        return -1;
    const qsizetype open = out.indexOf(u'(', quote);
    if (open < 0 || open - quote - 1 > 16)
        return -1;
    const QString closing = u')' + out.mid(quote + 1, open - quote - 1) + u'"';
    const qsizetype close = out.indexOf(closing, open);
    const qsizetype end = close < 0 ? out.size() : close + closing.size();
    for (qsizetype i = quote + 1; i < end - 1; ++i) {
        if (out.at(i) != u'\n')
            out[i] = u' ';
    }
    return end;
}

// The text with comments and the contents of string and character literals (raw ones too)
// blanked out, so that a comment or a message that names a writer counts for nothing.
QString codeOnly(const QString &text)
{
    QString out = text;
    enum class In { Code, Line, Block, String, Char } in = In::Code;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        const QChar next = i + 1 < out.size() ? out.at(i + 1) : QChar();
        switch (in) {
        case In::Code:
            if (c == u'/' && next == u'/') {
                in = In::Line;
            } else if (c == u'/' && next == u'*') {
                in = In::Block;
            } else if (c == u'"') {
                const qsizetype end = skipRawString(out, i);
                if (end < 0)
                    in = In::String;
                else
                    i = end - 1;
            } else if (c == u'\'') {
                // a digit separator (1'000'000) opens no character literal
                const qsizetype start = wordStart(out, i);
                if (start == i || !out.at(start).isDigit())
                    in = In::Char;
            }
            break;
        case In::Line:
            if (c == u'\n')
                in = In::Code;
            else
                out[i] = u' ';
            break;
        case In::Block:
            if (c == u'*' && next == u'/') {
                out[i] = out[i + 1] = u' ';
                ++i;
                in = In::Code;
            } else if (c != u'\n') {
                out[i] = u' ';
            }
            break;
        case In::String:
        case In::Char:
            if (c == u'\\') {
                out[i] = u' ';
                if (i + 1 < out.size())
                    out[++i] = u' ';
            } else if (c == (in == In::String ? u'"' : u'\'')) {
                in = In::Code;
            } else if (c != u'\n') {
                out[i] = u' ';
            }
            break;
        }
    }
    return out;
}

// A declaration of a name in code: where it stands, the name and its type.
struct Declaration {
    qsizetype at;
    QString name;
    QString type;
};

// The names declared in code as one of the types (objects, pointers, smart pointers).
QList<Declaration> declarationsOf(const QString &code, const QString &types)
{
    QList<Declaration> found;
    const QRegularExpression object(QStringLiteral(R"(\b(%1)\b\s*[*&]?\s*(\w+)\s*[({;=,)])").arg(types));
    for (const QRegularExpressionMatch &m : object.globalMatch(code))
        found.append({m.capturedStart(), m.captured(2), m.captured(1)});
    const QRegularExpression smart(QStringLiteral(R"(<\s*(%1)\s*>\s*(\w+)\s*[({;=])").arg(types));
    for (const QRegularExpressionMatch &m : smart.globalMatch(code))
        found.append({m.capturedStart(), m.captured(2), m.captured(1)});
    const QRegularExpression made(QStringLiteral(R"((\w+)\s*=\s*std::make_unique\s*<\s*(%1)\s*>)").arg(types));
    for (const QRegularExpressionMatch &m : made.globalMatch(code))
        found.append({m.capturedStart(), m.captured(1), m.captured(2)});
    return found;
}

// The type of the name's declaration nearest before position at; empty when none is known.
QString typeAt(const QList<Declaration> &declarations, const QString &name, qsizetype at)
{
    qsizetype best = -1;
    QString type;
    for (const Declaration &d : declarations) {
        if (d.name == name && d.at < at && d.at > best) {
            best = d.at;
            type = d.type;
        }
    }
    return type;
}

// The kinds of writes outside the checked writer found in one source file's code.
QStringList writesIn(const QString &code)
{
    QStringList found;
    const auto has = [&code](const QString &pattern) { return code.contains(QRegularExpression(pattern)); };
    if (has(QStringLiteral(R"(\bQSaveFile\b)")))
        found << QStringLiteral("QSaveFile");
    if (has(QStringLiteral(R"(\b(?:std::)?o?fstream\b|\bfopen\s*\(|\bfreopen\s*\(|\bcreat\s*\()")))
        found << QStringLiteral("C or C++ file stream");
    if (has(QStringLiteral(R"(\bO_(?:WRONLY|RDWR|CREAT|TRUNC|APPEND)\b)")))
        found << QStringLiteral("system open for writing");
    if (has(QStringLiteral(R"(\bQFile::(?:copy|link)\s*\(|\bstd::filesystem::copy(?:_file)?\s*\()")))
        found << QStringLiteral("file copy");
    // made, not only named (a forward declaration, a pointer member)
    const auto made = [&has](const QString &type) {
        return has(QStringLiteral(R"(\bmake_(?:unique|shared)\s*<\s*%1\s*>|\bnew\s+%1\b|\b%1\s+\w+\s*[;({])").arg(type));
    };
    if (made(QStringLiteral("QTemporaryFile")))
        found << QStringLiteral("scratch file");
    if (made(QStringLiteral("QLockFile")))
        found << QStringLiteral("lock file");
    // libraries that write a file of their own under a name they are given
    if (has(QStringLiteral(R"(\bQSettings\s*[\w\s]*\([^;)]*(?:IniFormat|NativeFormat|\w*[Ff]ile\w*|[Pp]ath\w*))"))
        || has(QStringLiteral(R"(\bQTextDocumentWriter\b|\bQSvgGenerator\b)"))
        || has(QStringLiteral(R"(\bsetStandard(?:Output|Error)File\s*\((?!\s*QProcess::nullDevice\s*\(\s*\)\s*\)))")))
        found << QStringLiteral("library's own save-to-path");

    // a file device opened with a write mode (a buffer in memory or the checked writer's own device
    // is no such file)
    const QList<Declaration> devices = declarationsOf(
        code, QStringLiteral("QFile|QFileDevice|QTemporaryFile|QBuffer|QIODevice|OutputFile|vx::OutputFile|QImage|QPixmap|QPicture"));
    const QRegularExpression opened(QStringLiteral(R"((\w+)\s*(?:\.|->)\s*(open|copy)\s*\(([^;]*))"));
    for (const QRegularExpressionMatch &m : opened.globalMatch(code)) {
        const QString type = typeAt(devices, m.captured(1), m.capturedStart());
        if (type != QLatin1String("QFile") && type != QLatin1String("QFileDevice"))
            continue;
        if (m.captured(2) == QLatin1String("copy")
            || m.captured(3).contains(QRegularExpression(QStringLiteral(R"(WriteOnly|ReadWrite|Append|Truncate)"))))
            found << QStringLiteral("QFile with a write mode");
    }
    if (has(QStringLiteral(R"(\bQFile\s*\([^;]*\)\s*\.\s*open\s*\([^;]*(?:WriteOnly|ReadWrite|Append|Truncate))")))
        found << QStringLiteral("QFile with a write mode");

    // picture and PDF writers given a path instead of the checked writer's device
    const QRegularExpression saved(QStringLiteral(R"((\w+)\s*(?:\.|->)\s*save\s*\(\s*([^,)]*))"));
    for (const QRegularExpressionMatch &m : saved.globalMatch(code)) {
        const QString type = typeAt(devices, m.captured(1), m.capturedStart());
        const bool picture = type == QLatin1String("QImage") || type == QLatin1String("QPixmap") || type == QLatin1String("QPicture");
        if (picture && !m.captured(2).trimmed().startsWith(u'&'))
            found << QStringLiteral("picture library's own save-to-path");
    }
    const QRegularExpression writer(QStringLiteral(R"(\b(?:QImageWriter|QPdfWriter)\s+\w+\s*\(\s*([^,)]*))"));
    for (const QRegularExpressionMatch &m : writer.globalMatch(code)) {
        const QString first = m.captured(1).trimmed();
        const QString type = typeAt(devices, first, m.capturedStart());
        const bool device = !type.isEmpty() && type != QLatin1String("QImage") && type != QLatin1String("QPixmap")
                            && type != QLatin1String("QPicture");
        if (!first.startsWith(u'&') && !device)
            found << QStringLiteral("picture or PDF library's own save-to-path");
    }
    if (has(QStringLiteral(R"(\bsetFileName\s*\()")) && has(QStringLiteral(R"(\bQImageWriter\b)")))
        found << QStringLiteral("picture or PDF library's own save-to-path");
    if (has(QStringLiteral(R"(\bsetOutputFileName\s*\()")))
        found << QStringLiteral("printer's own save-to-path");
    if (has(QStringLiteral(R"(\bworkbook_new(?:_opt)?\s*\()")))
        found << QStringLiteral("workbook library's own save-to-path");
    found.removeDuplicates();
    return found;
}

} // namespace

// The check finds each way of writing around the checked writer, and none in code that only
// reads, writes into memory or names a writer in a comment or a message.
TEST(WriterDoorTest, TheCheckFindsEveryOtherWayOfWritingAFile)
{
    struct Case {
        const char *code;
        const char *kind; // empty: nothing to find
    };
    const Case cases[] = {
        {"QSaveFile f(name); f.open(QIODevice::WriteOnly);", "QSaveFile"},
        {"QFile f(name);\nif (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;", "QFile with a write mode"},
        {"auto file = std::make_unique<QFile>(name); file->open(QFile::Append);", "QFile with a write mode"},
        // the same name, once a checked device and once a file read
        {"void a() { vx::OutputFile file(p); file.open(QIODevice::WriteOnly); }\n"
         "void b() { QFile file(p); file.open(QIODevice::ReadOnly); }",
         ""},
        {"void a() { QFile file(p); file.open(QIODevice::ReadOnly); }\n"
         "void b() { QFile file(q); file.open(QIODevice::WriteOnly); }",
         "QFile with a write mode"},
        {"QFile(name).open(QIODevice::ReadWrite);", "QFile with a write mode"},
        {"QFile::copy(a, b);", "file copy"},
        {"std::ofstream out(path);", "C or C++ file stream"},
        {"FILE *f = fopen(path, \"wb\");", "C or C++ file stream"},
        {"int fd = ::open(path, O_WRONLY | O_CREAT, 0644);", "system open for writing"},
        {"QImage image(10, 10, QImage::Format_RGB32); image.save(path, \"PNG\");", "picture library's own save-to-path"},
        {"QImageWriter writer(path, \"jpeg\");", "picture or PDF library's own save-to-path"},
        {"QPdfWriter writer(fileName);", "picture or PDF library's own save-to-path"},
        {"printer.setOutputFileName(path);", "printer's own save-to-path"},
        {"lxw_workbook *book = workbook_new(path);", "workbook library's own save-to-path"},
        {"std::filesystem::copy_file(from, to);", "file copy"},
        {"auto spill = std::make_unique<QTemporaryFile>();", "scratch file"},
        {"QTemporaryFile m_rows;", "scratch file"},
        {"class QTemporaryFile; std::unique_ptr<QTemporaryFile> m_spill;", ""},
        {"m_lock = std::make_unique<QLockFile>(name);", "lock file"},
        {"QSettings settings(path, QSettings::IniFormat);", "library's own save-to-path"},
        {"QTextDocumentWriter writer(fileName, \"odf\");", "library's own save-to-path"},
        {"QSvgGenerator svg; svg.setFileName(path);", "library's own save-to-path"},
        {"process.setStandardOutputFile(logPath);", "library's own save-to-path"},
        {"process.setStandardOutputFile(QProcess::nullDevice());", ""},
        // a raw string or a digit separator ends no literal: what follows is still code
        {"QRegularExpression re(QStringLiteral(R\"([\\/:*?\"<>|])\")); printer.setOutputFileName(path);",
         "printer's own save-to-path"},
        {"const QString text = QStringLiteral(R\"x(\"QSaveFile\")x\");", ""},
        {"const int many = 1'000'000; QSaveFile f(name);", "QSaveFile"},
        {"const char quote = '\\''; QSaveFile f(name);", "QSaveFile"},
        // reading, memory, the checked writer's device, and writers only named in text
        {"QFile f(name); f.open(QIODevice::ReadOnly);", ""},
        {"QBuffer buffer(&bytes); buffer.open(QIODevice::WriteOnly); image.save(&buffer, \"PNG\");", ""},
        {"QDataStream stream(&bytes, QIODevice::WriteOnly);", ""},
        {"vx::OutputFile out(path); out.open(QIODevice::WriteOnly);", ""},
        {"OutputFile *out = target.device(); QPdfWriter writer(out); QImageWriter w(&out, \"bmp\");", ""},
        {"// QSaveFile and fopen() are not used here\nconst char *text = \"std::ofstream O_WRONLY\";", ""},
        {"QPainter p; p.save(); p.restore();", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const QStringList found = writesIn(codeOnly(QString::fromUtf8(c.code)));
        EXPECT_EQ(found, *c.kind ? QStringList{QString::fromUtf8(c.kind)} : QStringList());
    }
}

TEST(WriterDoorTest, NoCodeOutsideTheCheckedWriterOpensAFileForWriting)
{
    const QDir src(vxtest::sourceDir() + QStringLiteral("/src"));
    ASSERT_TRUE(src.exists()) << qPrintable(src.path());
    QStringList offences;
    QSet<QString> exceptionsUsed;
    QDirIterator it(src.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = src.relativeFilePath(path);
        if (relative.startsWith(QLatin1String("platform/io/")))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        ++files;
        for (const QString &kind : writesIn(codeOnly(QString::fromUtf8(file.readAll())))) {
            bool excepted = false;
            for (const Exception &e : kExceptions) {
                if (relative == QLatin1String(e.file) && kind == QLatin1String(e.kind)) {
                    excepted = true;
                    exceptionsUsed.insert(relative + QLatin1Char('|') + kind);
                }
            }
            if (!excepted)
                offences << relative + QStringLiteral(": ") + kind;
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(offences.isEmpty()) << "write through src/platform/io instead:\n"
                                    << offences.join(QLatin1Char('\n')).toStdString();
    // an exception that nothing needs any more goes from the list
    for (const Exception &e : kExceptions)
        EXPECT_TRUE(exceptionsUsed.contains(QLatin1String(e.file) + QLatin1Char('|') + QLatin1String(e.kind)))
            << e.file << ": " << e.kind << " (" << e.reason << ") is no longer needed";
}
