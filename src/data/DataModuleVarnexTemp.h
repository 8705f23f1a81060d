#pragma once
// In-memory data sets that several windows share without a table behind them: the rows of a
// catalogue search, the caption lists the quick filters, the export field pickers and the web-import
// field pickers offer, and the state of a catalogue download that survives until it is resumed.
// None of them touches the database. Made once by the main window at its start.
#include <QObject>
#include <QSet>
#include <QStringList>

namespace vx {
class DataSet;
}

class TDMVarnexTemp : public QObject {
    Q_OBJECT
public:
    explicit TDMVarnexTemp(QObject *parent = nullptr); // runs DataModuleCreate
    ~TDMVarnexTemp() override;                         // runs DataModuleDestroy

    // The records of a catalogue search, one row per record (dsImportBanknoteData is the same set:
    // views bind to the set directly).
    vx::DataSet *cdsImportBanknoteData = nullptr;
    vx::DataSet *dsImportBanknoteData = nullptr;
    // ParameterName, ParameterFieldIndex: the catalogue fields of the web-import field pickers.
    vx::DataSet *cdsImportBanknoteFields = nullptr;
    // ParameterName, ParameterFieldName, ParameterType: the quick-filter fields and the fields of
    // the export pickers. Each is read in caption order (index Index1).
    vx::DataSet *cdsFilterParameters = nullptr;
    vx::DataSet *cdsExportFieldParametersMain = nullptr;
    vx::DataSet *cdsExportFieldParametersQuantites = nullptr;
    vx::DataSet *cdsExportFieldParametersPurchase = nullptr;
    vx::DataSet *cdsExportFieldParametersSales = nullptr;

    // Catalogue download state. The search hands its records to the user-interface thread, which
    // alone writes these fields and the rows above.
    int FCheckedCount = 0;          // ticked rows of cdsImportBanknoteData
    // Sets the ticked count to 0 (the rows of a new search are all unticked).
    void ResetCheckedCount();
    bool FbCAPIResume = false;      // the running search continues an interrupted one
    int FiCAPIYearCount = 0;
    int FiCAPIDetailsCount = 0;     // records downloaded so far
    QStringList *FstCAPIImportRecordList = nullptr;

    void DataModuleCreate();
    void DataModuleDestroy();
    void CreateImportBanknoteData();
    // Empties the filter fields and adds them again with captions in the active language (after a
    // language change).
    void InsertFilterParameters();
    // A filter field's key, the same in every language ("rsParCountry"), from its caption in the
    // active language, and back; empty where none fits.
    static QString FilterParameterKey(const QString &Caption);
    static QString FilterParameterCaption(const QString &Key);
    void InsertImportBanknoteFields();
    // A catalogue field's caption in the active language by its two-digit number in
    // cdsImportBanknoteFields ("01" Name ... "15" Printer); empty for no such number.
    static QString ImportBanknoteFieldCaption(const QString &FieldIndex);
    // Empties the four export field lists and adds them again with captions in the active language
    // (at the start and after every language switch).
    void InsertExportFieldParameters();
    void InsertExportFieldParametersMain();
    void InsertExportFieldParametersQuantites();
    void InsertExportFieldParametersPurchase();
    void InsertExportFieldParametersSales();

    void AddFilterParameter(const QString &Caption, const QString &FieldName, int Type);
    void AddImportBanknoteField(const QString &Caption, const QString &FieldIndex);
    void AddFieldParameter(vx::DataSet *Set, const QString &Caption, int Type, const QString &FieldName);

private:
    void cdsImportBanknoteDataAfterInsert(vx::DataSet &DataSet);
    void cdsImportBanknoteDataAfterPost(vx::DataSet &DataSet);
    void cdsImportBanknoteDataBeforeClose(vx::DataSet &DataSet);
    vx::DataSet *CreateParameterSet(const QString &Name, bool WithFieldIndex);
    QSet<quint64> m_checkedRows; // rows posted ticked, by bookmark
};

// The program's scratch module (raises std::logic_error when there is none).
TDMVarnexTemp &DMVarnexTemp();
