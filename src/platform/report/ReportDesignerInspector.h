#pragma once
// The designer's inspector: the properties of the selected objects (texts, pictures, lines and
// rectangles) or of the selected band, each change one edit of the document. Expressions are
// checked when their field is left; a faulty one is shown in red and told in the status line, and
// stays in the template. The page setup dialog (paper, orientation, margins) lives here too.

#include "platform/report/ReportTemplate.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QToolButton;

namespace vx {

class ReportDesignerDocument;

// The kinds of bands in printing order, and what the designer calls them.
QList<ReportBand::Kind> allBandKinds();
QString bandKindCaption(ReportBand::Kind kind);

// The tests of a visibility condition: "all" or "any", and rows of field, comparison and value.
class ReportConditionEditor : public QWidget
{
    Q_OBJECT
public:
    ReportConditionEditor(ReportDesignerDocument *document, QWidget *parent = nullptr);
    void setCondition(const ReportCondition &condition);
    ReportCondition condition() const;

    QComboBox *cmbMatch = nullptr;
    QTableWidget *grdTests = nullptr;
    QToolButton *btnAddTest = nullptr;
    QToolButton *btnRemoveTest = nullptr;

signals:
    void edited();
    void statusMessage(const QString &text);

private:
    void addRow(const ReportTest &test);
    void checkFields();

    ReportDesignerDocument *m_document;
    bool m_loading = false;
};

class ReportDesignerInspector : public QWidget
{
    Q_OBJECT
public:
    explicit ReportDesignerInspector(ReportDesignerDocument *document, QWidget *parent = nullptr);

    // Shows the properties of the present selection.
    void reload();

    QStackedWidget *pages = nullptr;
    QLabel *labNothing = nullptr;
    // texts
    QLineEdit *edtExpression = nullptr;
    QToolButton *btnInsertField = nullptr;
    QPushButton *btnFont = nullptr;
    QComboBox *cmbAlign = nullptr;
    QComboBox *cmbVAlign = nullptr;
    QCheckBox *chkFrameLeft = nullptr;
    QCheckBox *chkFrameTop = nullptr;
    QCheckBox *chkFrameRight = nullptr;
    QCheckBox *chkFrameBottom = nullptr;
    QDoubleSpinBox *spnFrameWidth = nullptr;
    QToolButton *btnFill = nullptr;
    QComboBox *cmbFormat = nullptr;
    QSpinBox *spnDecimals = nullptr;
    QCheckBox *chkThousands = nullptr;
    QLineEdit *edtSymbol = nullptr;
    QLineEdit *edtPattern = nullptr;
    QCheckBox *chkWordWrap = nullptr;
    QCheckBox *chkGrow = nullptr;
    ReportConditionEditor *textVisibility = nullptr;
    // pictures
    QComboBox *cmbPictureField = nullptr;
    QPushButton *btnPictureFile = nullptr;
    QCheckBox *chkKeepAspect = nullptr;
    ReportConditionEditor *pictureVisibility = nullptr;
    // lines and rectangles
    QDoubleSpinBox *spnLineWidth = nullptr;
    QPushButton *btnLineColor = nullptr;
    ReportConditionEditor *shapeVisibility = nullptr;
    // bands
    QComboBox *cmbBandKind = nullptr;
    QComboBox *cmbBandDataSet = nullptr;
    QDoubleSpinBox *spnBandHeight = nullptr;
    QLineEdit *edtGroupCondition = nullptr;
    QCheckBox *chkKeepTogether = nullptr;
    QCheckBox *chkPrintIfDetailEmpty = nullptr;
    QCheckBox *chkStartNewPage = nullptr;
    ReportConditionEditor *bandVisibility = nullptr;

    // Font sizes the inspector takes, in points.
    static constexpr double MinFontSize = 4;
    static constexpr double MaxFontSize = 200;

signals:
    void statusMessage(const QString &text);

private:
    QWidget *makeTextPage();
    QWidget *makePicturePage();
    QWidget *makeShapePage();
    QWidget *makeBandPage();
    ReportConditionEditor *makeVisibility(QWidget *page);
    const ReportObject *firstObject() const;
    void editObjects(const QString &text, const std::function<void(ReportObject &)> &change);
    void editBand(const QString &text, const std::function<void(ReportBand &)> &change);
    // Checks an expression field when it is left: red with a message, or plain.
    bool checkField(QLineEdit *edit);
    void chooseFont();
    void chooseColour(bool fill);
    void loadPictureFile();
    void fillFieldMenu();

    ReportDesignerDocument *m_document;
    QWidget *m_textPage = nullptr;
    QWidget *m_picturePage = nullptr;
    QWidget *m_shapePage = nullptr;
    QWidget *m_bandPage = nullptr;
    bool m_loading = false;
};

class ReportPageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    ReportPageSetupDialog(const ReportPageSetup &page, QWidget *parent = nullptr);
    ReportPageSetup pageSetup() const;

    QComboBox *cmbPaper = nullptr;
    QDoubleSpinBox *spnPaperWidth = nullptr;
    QDoubleSpinBox *spnPaperHeight = nullptr;
    QRadioButton *rbPortrait = nullptr;
    QRadioButton *rbLandscape = nullptr;
    QDoubleSpinBox *spnMarginLeft = nullptr;
    QDoubleSpinBox *spnMarginTop = nullptr;
    QDoubleSpinBox *spnMarginRight = nullptr;
    QDoubleSpinBox *spnMarginBottom = nullptr;

private:
    void paperChosen();
    void limitMargins();
};

} // namespace vx
