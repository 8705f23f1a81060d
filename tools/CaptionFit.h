#pragma once
// Captions that do not fit their control: labels, buttons, check boxes, radio buttons, group boxes
// and the items of combo boxes of a shown window, each measured with the control's own font and
// style against the width it has (placed by hand, or given by its layout inside a window of fixed
// size, or held to a fixed or greatest width).
#include <QList>
#include <QSet>
#include <QString>

class QWidget;

struct CutCaption {
    QString control; // form.component
    QString text;
    int needed = 0;
    int available = 0;
};

// The captions of a window (and everything inside it) that are cut. Only texts in captions are
// measured: texts that code puts into a control (values, paths, counts) are left out.
QList<CutCaption> cutCaptions(QWidget *form, const QSet<QString> &captions);
