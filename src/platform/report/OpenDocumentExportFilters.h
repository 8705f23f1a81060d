#pragma once
// OpenDocument exports: a spreadsheet of the layout grid (ODS) and a text document that keeps
// each page's layout (ODT). Both are zip packages with "mimetype" stored first, content.xml,
// styles.xml, meta.xml (the creator), META-INF/manifest.xml and pictures as PNG.

#include "platform/report/DocumentExportFilters.h"

#include <memory>

namespace vx {

class OpenDocumentPackage;

class OdsExportFilter : public GridExportFilter
{
public:
    OdsExportFilter();
    ~OdsExportFilter() override;

    QString fileFilter() const override;
    QString defaultSuffix() const override { return QStringLiteral("ods"); }
    // Off: the sheet without its pictures.
    void setPictures(bool on) { m_withPictures = on; }
    QList<ExportOption> options() override { return {picturesOption(&m_withPictures)}; }
    QString optionsSection() const override { return QStringLiteral("ODS"); }

protected:
    bool begin(QIODevice &out, const LayoutGrid &grid, const PreparedDocument &document, QString *error) override;
    bool writeRows(QIODevice &out, const QList<LayoutRow> &rows, QString *error) override;
    // Pictures sit in the cell where they start.
    bool writePage(QIODevice &out, const ReportPage &page, QString *error) override;
    bool finish(QIODevice &out, QString *error) override;

private:
    // Cells of the rows; frames holds the picture frames of cells by row and column.
    void appendRows(const QList<LayoutRow> &rows, const QHash<QPair<int, int>, QString> &frames);

    std::unique_ptr<OpenDocumentPackage> m_package;
    std::unique_ptr<TemporaryFolder> m_pictureFolder;
    std::unique_ptr<PngPictures> m_pngs;
    QStringList m_pictures;
    int m_frames = 0;
    QString m_title;
    bool m_withPictures = true;
};

class OdtExportFilter : public ExportFilter
{
public:
    QString fileFilter() const override;
    QString defaultSuffix() const override { return QStringLiteral("odt"); }
    bool write(const PreparedDocument &document, const QList<int> &pages, const QString &fileName,
               const PageRenderer &renderer, const ExportProgress &progress, QString *error) override;

    void setCreator(const QString &creator) { m_creator = creator; }
    bool writesEmptyDocuments() const override { return true; }
    // Off: the pages without their pictures.
    void setPictures(bool on) { m_pictures = on; }
    QList<ExportOption> options() override { return {picturesOption(&m_pictures)}; }
    QString optionsSection() const override { return QStringLiteral("ODT"); }

private:
    QString m_creator;
    bool m_pictures = true;
};

} // namespace vx
