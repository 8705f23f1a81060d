#pragma once
// Export filters: a prepared document written to files of one format.
//
// Every filter writes through vx::FileReplacement, so a cancelled or failed export leaves no partial
// file behind and keeps a file of the same name that was there. Page ranges are 0-based page
// indexes; the texts the user types ("1-3,5") count from 1.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vx {

class FileReplacement;
class TemporaryFolder;
class IniFile;
class PreparedDocument;
class PageRenderer;

// Told after each page; returns false to stop the export (nothing is then kept).
using ExportProgress = std::function<bool(int done, int total)>;

// A folder in the temporary folder for the pictures a filter gathers while it writes; it goes when
// the object goes, and the folders of killed exports go when the next one is made.
std::unique_ptr<TemporaryFolder> makeExportPictureFolder();
// Removes what killed report exports left: their picture folders in the temporary folder, the
// temporary files and folders beside fileName whose writer no longer runs, and the pictures of HTML
// exports beside it that no page refers to and no running export writes.
void removeExportLeftovers(const QString &fileName);

// Parses a page list such as "1-3,5" (numbers from 1, ranges, blanks allowed) against a page count.
// Returns false, with a message for the user, when the text is not such a list or names a page the
// document does not have. The pages come in the order given, each once.
bool parsePageRange(const QString &text, int pageCount, QList<int> *pages, QString *message);

// File names of a page-picture export: the chosen name with every occurrence of its own extension
// (".png" in "list.png") replaced by the page number and the export's extension ("list3.jpg"); a
// name without extension gets them appended. Only those places take the number: any other text of
// the name, a "%" included, stays as typed.
class PagePictureNames
{
public:
    PagePictureNames(const QString &chosenFile, const QString &suffix);
    // The name pattern with "%d" where the number goes (for messages and tests).
    QString pattern() const;
    // The file of a page number (1 for the first page).
    QString fileName(int pageNumber) const;
    // The folder of the files, and the chosen file's name without it.
    QString folder() const { return m_folder; }
    QString chosenName() const { return m_chosenName; }
    // A regular expression of the page files' names (without folder), whatever their numbers.
    QString namePattern() const;

private:
    QString m_folder;
    QString m_chosenName;
    QStringList m_parts;
    QString m_suffix;
};

// One option of a format's export dialog, bound to a setting of the filter: a flag (a check box)
// or a short text (a line edit that may not stay empty). The key names it in the options file and
// is the object name of its widget.
struct ExportOption
{
    enum class Kind { Flag, Text };
    Kind kind = Kind::Flag;
    QString key;
    QString caption;
    bool *flag = nullptr;
    QString *text = nullptr;
    int maxLength = 0; // of a text; 0: any

    static ExportOption makeFlag(const QString &key, const QString &caption, bool *flag);
    static ExportOption makeText(const QString &key, const QString &caption, QString *text, int maxLength);
};

class ExportFilter
{
public:
    virtual ~ExportFilter() = default;

    // "PDF file (*.pdf)"
    virtual QString fileFilter() const = 0;
    // "pdf"
    virtual QString defaultSuffix() const = 0;
    // Writes the pages to the file (or files). False with *error set when it failed, false with an
    // empty error when progress stopped it; either way no file was written or replaced.
    virtual bool write(const PreparedDocument &document, const QList<int> &pages, const QString &fileName,
                       const PageRenderer &renderer, const ExportProgress &progress, QString *error) = 0;
    // The files the last successful write made.
    QStringList writtenFiles() const { return m_written; }
    // Whether a document without pages still makes a (valid, empty) file of the format.
    virtual bool writesEmptyDocuments() const { return false; }

    // The format's own options, shown in its export dialog below the pages; none by default.
    virtual QList<ExportOption> options() { return {}; }
    // The section of the options file that keeps them (empty: nothing to keep).
    virtual QString optionsSection() const { return QString(); }
    // Takes the kept options from the file; a value that is missing or unusable keeps the default.
    void loadOptions(const IniFile &ini);
    // Writes every option of the format into the file's section (the caller writes the file).
    void saveOptions(IniFile &ini);

protected:
    // Puts the written file in place of the target and notes it; false with *error set when that fails.
    bool commitTarget(FileReplacement &target, QString *error);

    QStringList m_written;
};

// PDF through QPdfWriter: texts stay texts; each page keeps its own paper size.
class PdfExportFilter : public ExportFilter
{
public:
    QString fileFilter() const override;
    QString defaultSuffix() const override { return QStringLiteral("pdf"); }
    bool write(const PreparedDocument &document, const QList<int> &pages, const QString &fileName,
               const PageRenderer &renderer, const ExportProgress &progress, QString *error) override;

    void setAuthor(const QString &author) { m_author = author; }
    void setCreator(const QString &creator) { m_creator = creator; }
    // Empty: the document's title.
    void setTitle(const QString &title) { m_title = title; }
    void setResolution(int dotsPerInch) { m_resolution = dotsPerInch; }

private:
    QString m_author;
    QString m_creator;
    QString m_title;
    int m_resolution = 600;
};

// One picture file per page: JPEG and BMP through QImageWriter, GIF through the program's own
// encoder.
class PageImageExportFilter : public ExportFilter
{
public:
    enum class Format { Jpeg, Bmp, Gif };
    explicit PageImageExportFilter(Format format);

    QString fileFilter() const override;
    QString defaultSuffix() const override;
    bool write(const PreparedDocument &document, const QList<int> &pages, const QString &fileName,
               const PageRenderer &renderer, const ExportProgress &progress, QString *error) override;

    void setResolution(int dotsPerInch) { m_resolution = dotsPerInch; }
    int resolution() const { return m_resolution; }
    void setJpegQuality(int quality) { m_quality = quality; }

private:
    Format m_format;
    int m_resolution = 96;
    int m_quality = 90;
};

} // namespace vx
