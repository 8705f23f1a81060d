#pragma once
// The columns and card rows of the browser's four grid views, and the picture sizes of the three
// picture views.
#include "platform/ui/GridColumn.h"

#include <QList>
#include <QString>

namespace CollectionGrid {

// The view names, numbered as the settings store the views: tvListDetails, tvListDetailsPicture,
// tvListCardDetails, tvListCardPicture.
QString ViewName(int view);

// The design columns of a view: names are the view name + the field ("tvListDetailsNAME"), the
// status column is view name + "StatusShow" (icons from STATUS_ID, text from STATUS_NAME).
QList<vx::GridColumn> ViewColumns(int view);

// The money columns whose format follows the currency; the first seven are the value sums that
// carry footer summaries in the table views.
const QStringList &MoneyFields();
const QStringList &QuantitySumFields();

// Picture sizes (0 small, 1 medium, 2 large).
struct PictureSizes {
    int rowHeight = 0;     // table with pictures: row height
    int pictureWidth = 0;  // width of the picture columns or rows
    int pictureLines = 0;  // card views: lines of a picture row
    int cardWidth = 0;     // cards with pictures: card width (0: unchanged)
};
PictureSizes PictureSize(int view, int size);

// The picture fields of a quality (0 small pictures, 1 large pictures): front, back.
QString FrontPictureField(int quality);
QString BackPictureField(int quality);

} // namespace CollectionGrid
