// The item editor's pictures: the front and the back picture of the bound row, and the further
// pictures of tabImages with their order.
//
// Every command works on snapshots of row identities (bookmarks in POS order, taken before
// anything moves) and ends with the further pictures numbered 1..n without gaps. A picture file is
// checked and converted completely before anything changes, so a file that cannot be used leaves
// every picture as it was.
#include "frmVarnexCollectionAddSingle.h"

#include "collection/frmVarnexAddPictureFromDevice.h"
#include "collection/frmVarnexDlgImageQuestion.h"
#include "core/KvxFunctions.h"
#include "core/KvxPictures.h"
#include "forms/frmVarnexDlgPicture.h"
#include "platform/crash/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridView.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Ribbon.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using vx::DataSet;
using vx::isNull;

namespace {

// The form's name is put in front of the key, so text("rsAddImageTo", ...) looks up
// frmVarnexCollectionAddSingle.rsAddImageTo. Keys passed in must leave the form's name out.
QString text(const char *key, const char *english)
{
    return vx::translate(QStringLiteral("frmVarnexCollectionAddSingle.") + QString::fromLatin1(key), QString::fromLatin1(english));
}

const QString kImage = QStringLiteral("IMAGE");
const QString kPos = QStringLiteral("POS");

// The picture bytes scaled to fit the label, or an empty label for none or bytes that are no picture.
void showIn(QLabel *label, const QByteArray &bytes)
{
    // The picture is scaled for the label's size at this moment; a label resized later has to be
    // filled again to fit.
    const QImage picture = PictureAtSize(bytes, label->size());
    label->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

} // namespace

// Must run before createPicturePage, whose buttons take their captions and triggers from these
// actions. Only the three commands for the front and back picture go into the ribbon; the other
// six are reached through the buttons under the picture list.
void TfrmVarnexCollectionAddSingle::createPictureActions()
{
    // The pointer is taken by reference because make fills the member itself. The object name has
    // to be set before the icon, which is looked up by that name.
    auto make = [this](QAction *&a, const char *name, const QString &caption, void (TfrmVarnexCollectionAddSingle::*h)()) {
        a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setIcon(vx::commandIcon(a->objectName()));
        connect(a, &QAction::triggered, this, vx::guard(this, h));
    };
    using F = TfrmVarnexCollectionAddSingle;
    make(acnAddPictureFile, "acnAddPictureFile", QStringLiteral("Add Image from File"), &F::acnAddPictureFileExecute);
    make(acnRemovePicture, "acnRemovePicture", QStringLiteral("Remove Image"), &F::acnRemovePictureExecute);
    make(acnAddPictureDevice, "acnAddPictureDevice", QStringLiteral("Add Image from Device"), &F::acnAddPictureDeviceExecute);
    make(acnAddPictureFile2, "acnAddPictureFile2", QStringLiteral("Add Image from File"), &F::acnAddPictureFile2Execute);
    make(acnRemovePicture2, "acnRemovePicture2", QStringLiteral("Remove Image"), &F::acnRemovePicture2Execute);
    make(acnPictureFirst, "acnPictureFirst", QStringLiteral("Move Image to First"), &F::acnPictureFirstExecute);
    make(acnPictureUp, "acnPictureUp", QStringLiteral("Move Image Up"), &F::acnPictureUpExecute);
    make(acnPictureDown, "acnPictureDown", QStringLiteral("Move Image Down"), &F::acnPictureDownExecute);
    make(acnPictureLast, "acnPictureLast", QStringLiteral("Move Image to Last"), &F::acnPictureLastExecute);

    // The rtEdit tab has to be in the ribbon before this point.
    vx::RibbonTab *tab = dxRibbon1->tab(QStringLiteral("rtEdit"));
    vx::RibbonGroup *g = tab->addGroup(QStringLiteral("rgImages"), QStringLiteral("Images"));
    g->addLargeButton(QStringLiteral("btnAddPictureFile"), acnAddPictureFile->text(), acnAddPictureFile);
    g->addLargeButton(QStringLiteral("btnRemovePicture"), acnRemovePicture->text(), acnRemovePicture);
    g->addLargeButton(QStringLiteral("btnAddPictureDevice"), acnAddPictureDevice->text(), acnAddPictureDevice);
}

// Needs the picture actions, tabImages and the labels dbeImageFront and dbeImageBack to exist
// already, since it reads captions, hooks the set's events and installs event filters on the
// labels.
void TfrmVarnexCollectionAddSingle::createPicturePage(QWidget *page)
{
    auto *h = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    // The list only shows pictures. Changes go through the commands, because those keep the
    // numbering without gaps.
    FImagesModel = new vx::DataSetModel(tabImages, this);
    FImagesModel->setReadOnly(true);
    dbgList = new vx::GridView;
    dbgList->setObjectName(QStringLiteral("dbgList"));
    dbgList->setModel(FImagesModel);
    vx::GridColumn picture{QStringLiteral("tvListCardIMAGE"), kImage, QString(), 180};
    picture.kind = vx::GridColumnKind::Picture;
    dbgList->setColumns({picture});
    dbgList->setViewKind(vx::GridView::ViewKind::Card);
    dbgList->setCardCaptionWidth(0);
    // A card is drawn from its row number alone, without moving the set's current row. A row
    // outside the set or a missing column gives an empty picture.
    dbgList->setPictureProvider([this](int row, int, const QSize &size) {
        const int field = tabImages->fieldIndex(kImage);
        if (field < 0 || row < 0 || row >= tabImages->recordCount())
            return QPixmap();
        return QPixmap::fromImage(PictureAtSize(tabImages->valueAt(row, field).toByteArray(), size));
    });
    left->addWidget(dbgList, 1);
    // the buttons in two rows of three, so that the page fits a small screen
    auto *buttons = new QGridLayout;
    int placed = 0;
    // The order of this list is the order on the page. Counting from 0, button 4 (add from file)
    // lands in row 1, column 1.
    for (QAction *a : {acnPictureFirst, acnPictureUp, acnPictureDown, acnPictureLast, acnAddPictureFile2, acnRemovePicture2}) {
        auto *b = new QPushButton(a->text());
        // Dropping the three letters acn turns acnPictureFirst into btnPictureFirst.
        b->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
        // Keeps Enter in the dialog from pressing one of these buttons.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        buttons->addWidget(b, placed / 3, placed % 3);
        ++placed;
    }
    // Column 3 holds no button and takes the spare width, so the buttons stay together on the
    // left.
    buttons->setColumnStretch(3, 1);
    left->addLayout(buttons);
    h->addLayout(left, 1);
    Panel2 = new QWidget;
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // A plain widget does not paint its palette's background unless this is on, and the white set
    // next would not show.
    Panel2->setAutoFillBackground(true);
    QPalette white = Panel2->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel2->setPalette(white);
    auto *pv = new QVBoxLayout(Panel2);
    dbeImage2 = new QLabel;
    dbeImage2->setObjectName(QStringLiteral("dbeImage2"));
    dbeImage2->setAlignment(Qt::AlignCenter);
    dbeImage2->setCursor(Qt::PointingHandCursor);
    dbeImage2->setMinimumSize(320, 240);
    pv->addWidget(dbeImage2, 1);
    h->addWidget(Panel2, 1);
    for (QLabel *l : {dbeImageFront, dbeImageBack, dbeImage2})
        l->installEventFilter(this);
    // From here on an inserted row gets its fixed columns from tabImagesAfterInsert, and a change
    // of the current row refreshes dbeImage2.
    tabImages->afterInsert = [this](DataSet &ds) { tabImagesAfterInsert(ds); };
    tabImages->afterScroll = [this](DataSet &) { tabImagesAfterScroll(); };
}

// Translates the answer of the image question. Any number other than 1 or 2 becomes Side::None, on
// which the commands stop without changing anything.
TfrmVarnexCollectionAddSingle::Side TfrmVarnexCollectionAddSingle::SideOf(int ImageType)
{
    return ImageType == 1 ? Side::Front : ImageType == 2 ? Side::Back : Side::None;
}

namespace {
QString largeColumn(bool front)
{
    return front ? QStringLiteral("IMAGE_FRONT_LARGE") : QStringLiteral("IMAGE_BACK_LARGE");
}
} // namespace

// Empty bytes mean either that the side has no picture or that there is no row to read; the
// callers take both as nothing to keep.
QByteArray TfrmVarnexCollectionAddSingle::SideLarge(Side side) const
{
    if (!FCollectionList || !FCollectionList->isActive() || FCollectionList->isEmpty() || side == Side::None)
        return QByteArray();
    return FCollectionList->value(largeColumn(side == Side::Front)).toByteArray();
}

// The side's large and small column get the same bytes (empty: none); the side's picture
// identifier goes with the picture it named.
void TfrmVarnexCollectionAddSingle::SetSide(Side side, const QByteArray &Jpeg)
{
    // Needs a bound row and a real side: only Front is tested here, so Side::None would write to
    // the back columns, and the callers turn it away beforehand. The row is left in edit state;
    // SaveRecord posts it.
    DataSet &item = *FCollectionList;
    if (!item.isEditing())
        item.edit();
    const QString prefix = side == Side::Front ? QStringLiteral("IMAGE_FRONT") : QStringLiteral("IMAGE_BACK");
    // No picture is stored as null and not as an empty value, because SaveRecord tests the small
    // columns with isNull to see whether a side has a picture.
    const QVariant value = Jpeg.isEmpty() ? QVariant() : QVariant(Jpeg);
    item.setValue(prefix + QStringLiteral("_LARGE"), value);
    item.setValue(prefix + QStringLiteral("_SMALL"), value);
    // The bound set need not have the identifier column, hence the test.
    if (item.hasField(prefix + QStringLiteral("_ID")))
        item.setValue(prefix + QStringLiteral("_ID"), QVariant());
}

// Entry 0 is further picture 1. An inactive set gives an empty list, the same as a set without
// pictures.
QList<vx::Bookmark> TfrmVarnexCollectionAddSingle::ImageRows() const
{
    QList<vx::Bookmark> rows;
    if (!tabImages->isActive())
        return rows;
    // the set is sorted by POS: its view order is the pictures' order
    for (int r = 0; r < tabImages->recordCount(); ++r)
        rows << tabImages->bookmarkAt(r);
    return rows;
}

// Rows holds the wanted order, and entry i gets POS i + 1: rows with POS 3, 1, 2 passed in that
// order end as 1, 2, 3. Bookmarks are needed because a post can move its row within the sorted
// view. Afterwards the last row reached is current, so a caller that wants another picture current
// has to go there itself.
void TfrmVarnexCollectionAddSingle::Renumber(const QList<vx::Bookmark> &Rows)
{
    for (int i = 0; i < Rows.size(); ++i) {
        if (!tabImages->gotoBookmark(Rows[i]))
            continue;
        // A row already in its place is not edited. Moving picture 4 to place 3 therefore posts
        // just those two rows.
        if (tabImages->value(kPos).toInt() == i + 1 && !isNull(tabImages->value(kPos)))
            continue;
        tabImages->edit();
        tabImages->setValue(kPos, i + 1);
        tabImages->post();
    }
}

// The replaced picture of a side becomes further picture 1; the others move one place down.
void TfrmVarnexCollectionAddSingle::PushDown(const QByteArray &Picture)
{
    // Taken before the append, so that the new row is not in the list a second time.
    const QList<vx::Bookmark> rows = ImageRows();
    tabImages->append();
    tabImages->setValue(kImage, Picture);
    // For a moment the new row and the old first one both have POS 1. Renumber settles it: the new
    // row keeps 1, and the old 1 and 2 become 2 and 3.
    tabImages->setValue(kPos, 1);
    tabImages->post();
    // The row just posted is still the current one, so bookmark() is its identity.
    Renumber(QList<vx::Bookmark>{tabImages->bookmark()} + rows);
}

void TfrmVarnexCollectionAddSingle::ImagesFailed(const QString &Message)
{
    // The callers pass finished text because the exception can be read only inside their catch
    // blocks. The open edit is cancelled first, then the pending updates are dropped, which also
    // takes back unsaved changes that earlier commands made to the further pictures.
    ShowPostingError(tabImages, Message);
    if (tabImages->isEditing())
        tabImages->cancel();
    if (tabImages->isActive() && tabImages->updatesPending())
        tabImages->cancelUpdates();
}

QString TfrmVarnexCollectionAddSingle::AskPictureFile()
{
    // An empty result means that no file was chosen, and the callers then stop.
    return vx::Dialogs::openFile(this, text("OpenPictureDialog.Title", "Open"), QString(),
                                 text("rsAllGraphics", "All graphics") + QStringLiteral(" (*.jpg *.jpeg *.png *.gif *.bmp)"));
}

// On false the user has already seen the message, so the callers simply return.
bool TfrmVarnexCollectionAddSingle::PictureFileAsJpeg(const QString &FileName, QByteArray &Jpeg)
{
    try {
        // A refused file is turned into an exception, so that it ends in the same message path as
        // a file whose loading throws.
        if (!LoadPictureFileAsJpeg(FileName, Jpeg))
            throw EInvalidGraphic();
        return true;
    } catch (const std::exception &) {
        vx::Dialogs::error(this, vx::exceptionMessage(std::current_exception()));
        return false;
    }
}

void TfrmVarnexCollectionAddSingle::acnAddPictureFileExecute()
{
    if (!FCollectionList || !FCollectionList->isActive() || FCollectionList->isEmpty())
        return;
    const QString file = AskPictureFile();
    if (file.isEmpty())
        return;
    // Asked only once a file is chosen; an answer that names no side ends the command.
    const Side side = SideOf(TfrmVarnexDlgImageQuestion::Ask(this, text("rsAddImageTo", "Add selected image to?")));
    if (side == Side::None)
        return;
    QByteArray jpeg;
    if (!PictureFileAsJpeg(file, jpeg))
        return;
    {
        // The controls come back at the closing brace, on the early return as well, and before the
        // pictures are shown anew.
        vx::ControlsDisabled off(*tabImages);
        try {
            // Read before SetSide overwrites it. An empty side has nothing to push down, and the
            // further pictures then stay as they are.
            const QByteArray old = SideLarge(side);
            if (!old.isEmpty())
                PushDown(old);
            SetSide(side, jpeg);
        } catch (const std::exception &) {
            ImagesFailed(vx::exceptionMessage(std::current_exception()));
            return;
        }
    }
    ShowPictures();
    // PushDown can leave another row current, so the large picture is filled again by hand.
    tabImagesAfterScroll();
    FbImagesChanged = true;
}

void TfrmVarnexCollectionAddSingle::acnAddPictureFile2Execute()
{
    if (!tabImages->isActive())
        return;
    const QString file = AskPictureFile();
    if (file.isEmpty())
        return;
    QByteArray jpeg;
    if (!PictureFileAsJpeg(file, jpeg))
        return;
    {
        vx::ControlsDisabled off(*tabImages);
        try {
            // Counted before the append, which would add the new row to the count. As the rows are
            // numbered 1..n, a fourth picture gets POS 4 and no Renumber is needed.
            const int count = tabImages->recordCount();
            tabImages->append();
            tabImages->setValue(kImage, jpeg);
            tabImages->setValue(kPos, count + 1);
            tabImages->post();
        } catch (const std::exception &) {
            ImagesFailed(vx::exceptionMessage(std::current_exception()));
            return;
        }
    }
    tabImagesAfterScroll();
    FbImagesChanged = true;
}

void TfrmVarnexCollectionAddSingle::acnAddPictureDeviceExecute()
{
    if (!FCollectionList || !FCollectionList->isActive() || FCollectionList->isEmpty())
        return;
    QByteArray front, back;
    {
        // The window lives only inside this block; its two pictures are taken out into front and
        // back before it goes.
        TfrmVarnexAddPictureFromDevice window(this);
        if (vx::Dialogs::exec(&window) != QDialog::Accepted)
            return;
        // the outputs as shown in the window, each in its own JPEG
        try {
            back = window.OutputJpeg(false);
            front = window.OutputJpeg(true);
        } catch (const std::exception &) {
            vx::reportException(std::current_exception(), this);
            return;
        }
    }
    // A window accepted without any picture changes nothing and marks nothing changed.
    if (front.isEmpty() && back.isEmpty())
        return;
    {
        vx::ControlsDisabled off(*tabImages);
        // The back goes first because a replaced picture is pushed in at place 1. When both sides
        // are replaced, the old back is pushed first and the old front then moves it down, so they
        // end as further pictures 2 and 1.
        for (const auto &[side, jpeg] : {std::pair{Side::Back, back}, std::pair{Side::Front, front}}) {
            if (jpeg.isEmpty())
                continue;
            const QByteArray old = SideLarge(side);
            if (!old.isEmpty()) {
                try {
                    PushDown(old);
                } catch (const std::exception &) {
                    // the further pictures go back to their saved state; the new picture is still taken
                    ImagesFailed(vx::exceptionMessage(std::current_exception()));
                }
            }
            SetSide(side, jpeg);
        }
    }
    ShowPictures();
    tabImagesAfterScroll();
    FbImagesChanged = true;
}

void TfrmVarnexCollectionAddSingle::acnRemovePictureExecute()
{
    if (!FCollectionList || !FCollectionList->isActive() || FCollectionList->isEmpty())
        return;
    const Side side = SideOf(TfrmVarnexDlgImageQuestion::Ask(this, text("rsWhichImageRemove", "Which image do you want to remove?")));
    if (side == Side::None)
        return;
    {
        vx::ControlsDisabled off(*tabImages);
        try {
            // Listed before the removal: the first entry is the picture that moves up, the rest is
            // what has to be renumbered.
            const QList<vx::Bookmark> rows = ImageRows();
            QByteArray promoted;
            // further picture 1 takes the side's place
            if (!rows.isEmpty() && tabImages->gotoBookmark(rows.first())) {
                // The bytes have to be read while the row still exists.
                promoted = tabImages->value(kImage).toByteArray();
                tabImages->remove();
            }
            // Without further pictures promoted is still empty, and the side is simply cleared.
            SetSide(side, promoted);
            // With three further pictures, the former 2 and 3 become 1 and 2.
            Renumber(rows.mid(1));
            if (!tabImages->isEmpty())
                tabImages->first();
        } catch (const std::exception &) {
            ImagesFailed(vx::exceptionMessage(std::current_exception()));
        }
    }
    ShowPictures();
    tabImagesAfterScroll();
    FbImagesChanged = true;
}

void TfrmVarnexCollectionAddSingle::acnRemovePicture2Execute()
{
    if (!tabImages->isActive() || tabImages->isEmpty())
        return;
    {
        vx::ControlsDisabled off(*tabImages);
        try {
            QList<vx::Bookmark> rows = ImageRows();
            const vx::Bookmark current = tabImages->bookmark();
            // The index is kept because the next picture slides into it. Removing the second of
            // four makes the former third current; removing the fourth gives index 3, which qBound
            // lowers to 2, the new last one.
            const int at = rows.indexOf(current);
            tabImages->remove();
            rows.removeAll(current);
            Renumber(rows);
            // the picture that took its place is current
            if (!rows.isEmpty())
                tabImages->gotoBookmark(rows.value(qBound(0, at, int(rows.size()) - 1)));
        } catch (const std::exception &) {
            ImagesFailed(vx::exceptionMessage(std::current_exception()));
            tabImagesAfterScroll();
            return;
        }
    }
    tabImagesAfterScroll();
    FbImagesChanged = true;
}

void TfrmVarnexCollectionAddSingle::acnPictureFirstExecute()
{
    // position() counts from 0 and the places from 1; P is 0 when there is no picture. A picture
    // that is already first moves on to the front or back side instead.
    const int P = tabImages->isActive() && !tabImages->isEmpty() ? tabImages->position() + 1 : 0;
    if (P >= 2)
        MovePicture(P, 1);
    else if (P == 1)
        MovePicture(1, 0);
}

void TfrmVarnexCollectionAddSingle::acnPictureUpExecute()
{
    const int P = tabImages->isActive() && !tabImages->isEmpty() ? tabImages->position() + 1 : 0;
    // For picture 1 this is MovePicture(1, 0), the move to a side.
    if (P >= 1)
        MovePicture(P, P - 1);
}

void TfrmVarnexCollectionAddSingle::acnPictureDownExecute()
{
    const int N = tabImages->isActive() ? tabImages->recordCount() : 0;
    const int P = N > 0 ? tabImages->position() + 1 : 0;
    // The last picture has nowhere further down to go.
    if (P >= 1 && P < N)
        MovePicture(P, P + 1);
}

void TfrmVarnexCollectionAddSingle::acnPictureLastExecute()
{
    const int N = tabImages->isActive() ? tabImages->recordCount() : 0;
    const int P = N > 0 ? tabImages->position() + 1 : 0;
    if (P >= 1 && P < N)
        MovePicture(P, N);
}

// Places count from 1. B = 0 stands for the front or back side, and the callers pass it only
// together with A = 1. Other moves rearrange the further pictures among themselves.
void TfrmVarnexCollectionAddSingle::MovePicture(int A, int B)
{
    QList<vx::Bookmark> rows = ImageRows();
    if (A < 1 || A > rows.size() || B < 0 || B > rows.size() || A == B)
        return;
    bool changed = false;
    if (A == 1 && B == 0) {
        const Side side = SideOf(TfrmVarnexDlgImageQuestion::Ask(this, text("rsImageMoveTo", "Selected image move to?")));
        if (side == Side::None)
            return;
        {
            vx::ControlsDisabled off(*tabImages);
            try {
                // Read before SetSide overwrites it; it decides between a plain move and an
                // exchange.
                const QByteArray kept = SideLarge(side);
                tabImages->gotoBookmark(rows.first());
                SetSide(side, tabImages->value(kImage).toByteArray());
                if (kept.isEmpty()) {
                    // an empty side takes the picture; the gap it leaves closes
                    tabImages->remove();
                    Renumber(rows.mid(1));
                    if (!tabImages->isEmpty())
                        tabImages->first();
                } else {
                    // In the exchange the row stays and only its bytes change. It keeps POS 1, so
                    // nothing has to be renumbered.
                    tabImages->edit();
                    tabImages->setValue(kImage, kept);
                    tabImages->post();
                }
                changed = true;
            } catch (const std::exception &) {
                ImagesFailed(vx::exceptionMessage(std::current_exception()));
            }
        }
        // Only a move to a side touches the front or back picture, so the other branch does
        // without this.
        ShowPictures();
    } else {
        vx::ControlsDisabled off(*tabImages);
        try {
            // With a, b, c, d and a move from 2 to 4, taking out b leaves a, c, d, and inserting
            // at index 3 gives a, c, d, b.
            const vx::Bookmark moved = rows.takeAt(A - 1);
            rows.insert(B - 1, moved);
            Renumber(rows);
            // Renumber has left another row current. Going back to the moved one lets repeated
            // clicks keep moving the same picture.
            tabImages->gotoBookmark(moved);
            changed = true;
        } catch (const std::exception &) {
            ImagesFailed(vx::exceptionMessage(std::current_exception()));
        }
    }
    tabImagesAfterScroll();
    // a question answered with Cancel changes nothing, and marks nothing changed
    if (changed)
        FbImagesChanged = true;
}

void TfrmVarnexCollectionAddSingle::ShowPictures()
{
    // Without a bound row both labels are emptied, so no picture of an earlier item stays visible.
    const bool row = FCollectionList && FCollectionList->isActive() && !FCollectionList->isEmpty();
    showIn(dbeImageFront, row ? FCollectionList->value(largeColumn(true)).toByteArray() : QByteArray());
    showIn(dbeImageBack, row ? FCollectionList->value(largeColumn(false)).toByteArray() : QByteArray());
}

void TfrmVarnexCollectionAddSingle::tabImagesAfterScroll()
{
    // The label is made in createPicturePage, and there is nothing to fill before that.
    if (!dbeImage2)
        return;
    const bool row = tabImages->isActive() && !tabImages->isEmpty();
    showIn(dbeImage2, row ? tabImages->value(kImage).toByteArray() : QByteArray());
}

void TfrmVarnexCollectionAddSingle::tabImagesAfterInsert(DataSet &DataSet)
{
    // Sets the columns that the commands leave out; they add IMAGE and POS themselves after the
    // append.
    DataSet.setValue(QStringLiteral("COL_ID"), CurrentID().toInt());
    DataSet.setValue(QStringLiteral("PRIMAR"), 0);
}

void TfrmVarnexCollectionAddSingle::dbeImageClick()
{
    if (!FCollectionList || !FCollectionList->isActive() || FCollectionList->isEmpty())
        return;
    // the stored pictures: no catalogue number, so nothing is fetched
    ShowPicturesFrontBack(FCollectionList->value(largeColumn(true)).toByteArray(),
                          FCollectionList->value(largeColumn(false)).toByteArray(),
                          FCollectionList->value(QStringLiteral("NAME_YEAR")).toString(), QString(), this);
}

void TfrmVarnexCollectionAddSingle::dbeImage2Click()
{
    if (!tabImages->isActive() || tabImages->isEmpty())
        return;
    // The caption stays empty when no item set is open; the picture is shown all the same.
    const QString caption =
        FCollectionList && FCollectionList->isActive() ? FCollectionList->value(QStringLiteral("NAME_YEAR")).toString() : QString();
    ShowPicture(tabImages->value(kImage).toByteArray(), caption, this);
}
