/*
 * Shows plain-text entries in a scrolling list under a heading; setEntries() replaces both and
 * also decides whether the widget is seen, since it stays hidden while there are no entries.
 */
#include "platform/ui/ResultList.h"

#include "platform/i18n/Translator.h"

#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace vx {

ResultList::ResultList(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_heading(new QLabel(this))
    , m_list(new QListWidget(this))
{
    setObjectName(name);
    m_heading->setObjectName(name + QStringLiteral("Heading"));
    // A heading with angle brackets or tags is shown as it stands instead of being read as rich
    // text.
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setWordWrap(true);
    m_heading->setProperty(kNoTranslateProperty, true); // its text comes with its count
    m_list->setObjectName(name + QStringLiteral("Entries"));
    // The view may measure one item and use that size for the others, which holds because
    // setEntries() puts each entry on a single line.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setTextElideMode(Qt::ElideRight);
    // a few lines at least; the list takes what room its page has and scrolls beyond it
    m_list->setMinimumHeight(m_list->fontMetrics().height() * 5);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_heading);
    layout->addWidget(m_list, 1);
    hide();
}

void ResultList::setEntries(const QString &heading, const QStringList &entries)
{
    // A run of line breaks with the blanks around it becomes one space, so "a", two breaks and "b"
    // read "a b".
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    m_heading->setText(heading);
    m_list->clear();
    QStringList lines;
    lines.reserve(entries.size());
    for (const QString &entry : entries)
        lines << QString(entry).replace(lineBreaks, QStringLiteral(" "));
    m_list->addItems(lines);
    setVisible(!entries.isEmpty());
}

QString ResultList::heading() const
{
    return m_heading->text();
}

QStringList ResultList::entries() const
{
    // These are the texts as shown, with line breaks already replaced.
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

} // namespace vx
