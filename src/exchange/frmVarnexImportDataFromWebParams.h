#pragma once
// "Search Parameters": the country and, optionally, the issue years of a catalogue search, each
// offered with the number of records the catalogue holds for it. A choice of more than 3000 records
// must be narrowed down in the year selection window before it is accepted.
#include <QDialog>
#include <QString>
#include <QVector>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTimer;

namespace vx {
class DataSet;
}

// The largest number of records one search may download.
constexpr int CatalogueSearchLimit = 3000;

// One entry of the service's country or year list.
struct CatalogueSearchCount {
    QString ID;
    QString NAME;
    QString NAME_COUNT;
    int REC_COUNT = 0;
};

// The answer of the parameter request: a country part, "|", then a year part. Records with too few
// fields or a blank identifier are skipped; a count that is no number counts 0.
QVector<CatalogueSearchCount> ParseSearchCountries(const QString &Answer);
QVector<CatalogueSearchCount> ParseSearchYears(const QString &Answer);
// The query of the parameter request ("?&p1[=country]&p2[&p3=1]&p4=language").
QString BuildSearchParamsQuery(const QString &Country, bool Initial, int Language);

// The year selection window over the parameters window's year list.
class TfrmVarnexImportDataFromWebDownloadOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexImportDataFromWebDownloadOptions(QWidget *parent = nullptr);

    // Set by the caller before the window is shown: the count of the whole choice and the years.
    int FRecordCountAll = 0;
    void SetYearSource(vx::DataSet *Years) { dsCAPIYears = Years; }
    // The sum of the ticked years' counts.
    int FRecordCount = 0;

    QListWidget *lbYears = nullptr;
    QPushButton *btnSelectAll = nullptr;
    QPushButton *btnClearAll = nullptr;
    QPushButton *btnSearch = nullptr;
    QPushButton *btnCancel = nullptr;
    QLabel *labSelRec = nullptr;

    void FormShow();
    void SetSelectedCountText();
    void btnSelectAllClick();
    void btnClearAllClick();
    void btnSearchClick();
    // The ticked items' year tokens in list order ("UnknownYear" for the unknown year).
    QStringList TickedYears() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void lbYearsItemChanged(QListWidgetItem *Item);
    void SetAllTicks(bool On);
    vx::DataSet *dsCAPIYears = nullptr;
    bool m_filling = false;
};

class TfrmVarnexImportDataFromWebParams : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVarnexImportDataFromWebParams(QWidget *parent = nullptr);
    ~TfrmVarnexImportDataFromWebParams() override;

    // Results for the caller.
    QString FParCountry;
    QString FParKeywords;
    QString FParIssuedYears;
    int FBanknoteCount = 0;

    vx::DataSet *cdsCAPICountry = nullptr;
    vx::DataSet *cdsCAPIYears = nullptr;
    vx::DataSet *cdsCAPIKeywords = nullptr;

    QLabel *labCountry = nullptr;
    QComboBox *dbeParCountry = nullptr;
    QLabel *labIssuedYear = nullptr;
    QComboBox *dbeParIssuedYear = nullptr;
    QComboBox *dbeParKeywords = nullptr; // never filled, never shown
    QPushButton *btnSearch = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnSelectYears = nullptr;
    QLabel *labSource = nullptr;
    QTimer *tmrFormShow = nullptr;

    void PrepareLists();
    void FormShow();
    void tmrFormShowTimer();
    // Fetches the lists: the countries on the initial load, the years of the chosen country after
    // a change of the country box. A failed request offers Retry; Cancel keeps the lists as they were.
    void LoadSearchCounts(const QString &AControlName, bool AInitial);
    void AcceptParameters(bool ASelectYears);
    void dbeParCountryChange();

    // The year selection window is made by this function (tests answer it through the dialogs).
    int RunDownloadOptions(TfrmVarnexImportDataFromWebDownloadOptions &Window);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillCombo(QComboBox *Box, vx::DataSet *List);
    QString ChosenKey(QComboBox *Box) const;
    int CountOf(vx::DataSet *List, const QString &Key) const;
    bool m_loading = false;
};
