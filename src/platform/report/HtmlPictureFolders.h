#pragma once
// The pictures of an HTML report page live in a folder beside it named after it ("list_files" for
// "list.html"). Each export writes its pictures into a folder of its own inside that one, under a
// marked name ("list_files/pictures-vx3fa2-4711-5230042-AbC123", see platform/io/RunTemporaries.h),
// and its page refers to that folder alone. The page is put in place with one rename, so the page
// under the user's name and the pictures it shows are of the same export at every moment: before the
// rename the earlier page with its own pictures, after it the new page with the new ones.
//
// What goes is only what no page of the folder refers to and what no running export still writes:
// the folders of earlier and of killed exports, and the pictures that earlier versions wrote into
// the folder itself ("list_files/1.png").

#include <QSet>
#include <QString>

namespace vx {

class HtmlPictureSet
{
public:
    // The pictures of an export of the page pageFile; nothing is made before make().
    explicit HtmlPictureSet(const QString &pageFile);
    // Removes the folder of this export unless its page was placed.
    ~HtmlPictureSet();
    HtmlPictureSet(const HtmlPictureSet &) = delete;
    HtmlPictureSet &operator=(const HtmlPictureSet &) = delete;

    // The folder that holds the pictures folders of a page ("list_files" beside "list.html").
    static QString folderOf(const QString &pageFile);

    // Makes this export's folder (and the page's pictures folder when missing); false with *error
    // saying why when it cannot be made.
    bool make(QString *error);
    bool isMade() const { return !m_path.isEmpty(); }
    QString filePath(const QString &name) const;
    // This export's folder as the page refers to it, from the page's folder ("list_files/pictures-…").
    QString relativePath() const;
    // Forces the pictures to the disk (before the page that shows them takes its name); false with
    // *error saying why when the system reports a failed write.
    bool sync(QString *error);
    // The page that refers to this export's pictures took its name: they stay, and the pictures no
    // page refers to any more go.
    void placed();

    // Removes from the pictures folder of pageFile the folders of exports that no page of that
    // folder (a file of the page's name with any extension) refers to, unless an export that still
    // runs writes them, and with earlierPictures the pictures of earlier versions that no such page
    // refers to; the pictures folder too when nothing is left in it.
    static void removeUnused(const QString &pageFile, bool earlierPictures = false);
    // The same for every pictures folder ("…_files") in folder: what killed exports left there.
    static void removeLeftovers(const QString &folder);
    // Earlier versions moved a page's pictures folder aside (".list_files.old.<mark>") while they
    // put a new one in its place, then the page: one killed before its page took the name left the
    // page under it without its pictures. Such a folder goes back under its name in folder (in
    // place of the killed export's pictures); called before any sweep would remove it.
    static void restoreEarlierFolders(const QString &folder);

private:
    QString m_page;
    QString m_folder;
    QString m_path;
    bool m_madeFolder = false;
};

} // namespace vx
