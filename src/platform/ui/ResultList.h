#pragma once
// A list of results or failures under its heading ("Countries added (181):", "40 values could not be
// read ..."): every entry on a line of its own, in a list that scrolls, however many there are.
#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;

namespace vx {

class ResultList : public QWidget
{
    Q_OBJECT
public:
    explicit ResultList(const QString &name, QWidget *parent = nullptr);

    // Shows the heading over the entries; with no entries the whole list is hidden. An entry that
    // holds line breaks is shown on one line.
    void setEntries(const QString &heading, const QStringList &entries);
    void clear() { setEntries(QString(), {}); }

    QString heading() const;
    QStringList entries() const;
    QListWidget *list() const { return m_list; }

private:
    QLabel *m_heading;
    QListWidget *m_list;
};

} // namespace vx
