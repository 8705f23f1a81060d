#pragma once
// What the home page reads of the open database: the latest items that have a front picture, the
// record count and the number of countries the collection uses. None of these sorts or scans the
// whole collection.
#include <QDateTime>
#include <QString>
#include <QVector>

namespace vx {
class FbConnection;
}

struct HomeLatestItem {
    qint64 ID = 0;
    QString UniqueNumber;
    QDateTime LastEdit;
    QString NameYear; // name, two blanks, "(first - last)"
};

// The Count items with the highest ID whose front picture is set, highest first: the same rows and
// order as "SELECT FIRST n ... WHERE NOT(IMAGE_FRONT_SMALL IS NULL) ORDER BY ID DESC", found by
// walking down ranges of the key from the generator's value instead of sorting every item.
QVector<HomeLatestItem> ReadLatestAddedItems(vx::FbConnection &Connection, int Count = 25);

struct HomeCounts {
    qint64 Records = 0;   // REC_COUNT of the statistics row
    qint64 Countries = 0; // countries at least one item belongs to
};
HomeCounts ReadHomeCounts(vx::FbConnection &Connection);
