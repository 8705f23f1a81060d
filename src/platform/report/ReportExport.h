#pragma once
// An export the way the user runs one: the options dialog (pages, the format's options, open
// afterwards), the file name,
// the pages written under a progress window that can stop them, a message when writing failed, and
// the written file opened at the end when asked.

#include <QString>

class QWidget;

namespace vx {

class ExportFilter;
class PageRenderer;
class PreparedDocument;

struct ExportRequest
{
    QWidget *parent = nullptr;
    QString caption;               // of the file picker
    QString directory;             // where the picker starts (a folder or a proposed file)
    bool openAfterExport = false;  // the option's first state
    int currentPage = 0;           // 0-based, for the "current page" range
    // The file that keeps each format's options between exports (empty: the filter's own settings
    // serve, and nothing is kept). The options chosen in the dialog are written there whole.
    QString optionsFile;
};

// True when the files were written; false when the user cancelled at any point or writing failed
// (the user was told). No partial file stays behind either way.
bool runExport(ExportFilter &filter, const PreparedDocument &document, const PageRenderer &renderer,
               const ExportRequest &request);

} // namespace vx
