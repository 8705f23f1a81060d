#pragma once
// The pages of a page-picture export, written whole before any of them takes its name.
//
// A long report has thousands of pages; each page's file is written, closed and kept in one
// hidden folder beside the targets (".list.jpg.pages.AbC123"), so the export holds one descriptor
// whatever the page count: the folder's own, which carries a lock while the export runs. When
// every page is written, place() puts each in its target's place with one rename over the old
// file, so that a target's name holds a whole picture at every moment; the old files are kept in
// the folder until all are placed, and put back when a step fails. A cancelled or failed export
// removes the folder and leaves every target as it was.
//
// A run that was killed leaves its folder unlocked: the next page-picture export into that folder
// removes every such folder that no running program holds, and the hidden per-page files of
// earlier versions of this export for the pages of its names.

#include <QList>
#include <QString>
#include <QStringList>

namespace vx {

class PagePictureNames;

class PagePictureFolder
{
public:
    explicit PagePictureFolder(const PagePictureNames &names);
    ~PagePictureFolder();
    PagePictureFolder(const PagePictureFolder &) = delete;
    PagePictureFolder &operator=(const PagePictureFolder &) = delete;

    // False when no folder could be made beside the targets; errorString() says why.
    bool isValid() const { return m_lock >= 0; }
    QString errorString() const { return m_error; }
    QString path() const { return m_path; }

    // The file the picture of a page number is written to (made and closed by the writer).
    QString pagePath(int pageNumber) const;

    // Puts the written pages in their targets' places, in the order given: all of them, or none
    // (false, with the targets as they were and *error saying why).
    bool place(const QList<int> &pageNumbers, QStringList *placed, QString *error);

    // Removes the leftovers of killed page-picture exports beside names' targets (see above).
    static void removeLeftovers(const PagePictureNames &names);

private:
    void removeFolder();

    const PagePictureNames &m_names;
    QString m_path;
    QString m_error;
    int m_lock = -1; // the folder's descriptor, which holds the lock
};

} // namespace vx
