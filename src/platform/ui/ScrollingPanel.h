#pragma once
// A column of options or links that scrolls up and down when the window is too low for it, so that
// a long column never makes its window taller than the screen. It is as wide as the column needs
// (with room for the scroll bar) and shows the background of the window it lies in.
#include <QScrollArea>

namespace vx {

class ScrollingPanel : public QScrollArea
{
    Q_OBJECT
public:
    // Takes the content, which the panel owns from then on.
    explicit ScrollingPanel(QWidget *content, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace vx
