#include "exchange/frmVarnexImportDataFromDatabase.h"

#include "core/AppContext.h"
#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "data/CollectionRecordRules.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexSiLangStrings.h"
#include "data/DatabaseSchema.h"
#include "data/VarnexDatabaseUpgrade.h"
#include "exchange/ImportBatch.h"
#include "exchange/ImportTexts.h"
#include "exchange/OptionWidgets.h"
#include "platform/crash/Guard.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbFileError.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/Translator.h"
#include "platform/io/FileErrors.h"
#include "platform/io/OutputFile.h"
#include "platform/io/RunTemporaries.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QSet>
#include <QTimer>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>

namespace {

enum Page { ParametersPage, ImportingPage, ResultPage };
constexpr int kPageItems = 100;
// how often the progress of the source file's copy is shown
constexpr int kCopyProgressMs = 50;

QCheckBox *check(QGroupBox *group, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, group);
    c->setObjectName(QLatin1String(name));
    group->layout()->addWidget(c);
    return c;
}

QString notACollectionText(const QString &path)
{
    return RS(SiLang::rsNotACollectionDatabase)
        .arg(QDir::toNativeSeparators(path));
}

// The schema version of the collection file attached on c; 0 when it is no collection file.
int collectionVersion(vx::FbConnection &c)
{
    vx::FbTransaction tr(c, vx::FbTransaction::Mode::ReadOnly);
    if (vx::FbStatement::scalar(tr, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'COM_DATABASE'")).isNull())
        return 0;
    return vx::FbStatement::scalar(tr, QStringLiteral("SELECT FIRST 1 DATABASE_VERSION FROM COM_DATABASE ORDER BY ID")).toInt();
}

// The reason the chosen file cannot be read, after lead (which names the user's file): the
// engine names the file it opened, the program's copy, where the user knows only the own file.
QString sourceFailureText(const QString &lead, const QString &reason, const QString &copy, const QString &path)
{
    const QString detail = vx::withPathShownAs(reason, copy, path);
    return detail.trimmed().isEmpty() ? lead : lead + QLatin1Char('\n') + detail;
}

QString noRoomForCopyText(const QString &folder, const QString &path)
{
    return RS(SiLang::rsImportNoRoomForCopy).arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(path));
}

// Copies the chosen file to copy, a block at a time, counting the bytes copied and ending after the
// block under way once stop is set; why not, naming the user's file, when that fails.
QString copyForReading(const QString &path, const QString &copy, const std::atomic<bool> &stop, std::atomic<qint64> &copied)
{
    const auto failed = [&path](const QString &why) {
        return RS(SiLang::rsImportCopyFailed).arg(QDir::toNativeSeparators(path)) + QLatin1Char('\n') + why;
    };
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return failed(in.errorString());
    vx::OutputFile out(copy);
    out.open(QIODevice::WriteOnly);
    // small enough that a Cancel is seen soon when the file comes from the disk
    QByteArray block(256 * 1024, Qt::Uninitialized);
    while (!out.failed() && !stop) {
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0)
            return failed(in.errorString());
        if (n == 0)
            break;
        out.write(block.constData(), n);
        copied += n;
    }
    if (out.finish() || stop)
        return QString();
    if (vx::isDiskFull(out.systemError()))
        return noRoomForCopyText(QDir::tempPath(), path);
    return failed(out.failureText());
}

// Attaches c to a copy of the chosen file, made in copyDir, and never to the file itself: an
// attachment rewrites a file's header even when nothing is read. A copy of an older collection
// file is brought to the current version first. An error text when it cannot be read; it names
// the user's file, never the copy. copyFile makes the copy (copyForReading beside the window); it
// sets stopped when the user stopped it, and nothing more is done then. aside runs the engine's
// opening of the copy beside the window.
QString openSource(vx::FbConnection &c, const QString &path, std::unique_ptr<vx::TemporaryFolder> &copyDir,
                   const std::function<QString(const QString &path, const QString &copy, bool &stopped)> &copyFile,
                   const std::function<void(const std::function<void()> &work)> &aside)
{
    // the copies that killed imports left go first
    copyDir = std::make_unique<vx::TemporaryFolder>(QDir::tempPath(), QStringLiteral("varnex-import-"));
    const QString copy = copyDir->filePath(QStringLiteral("source.fdb"));
    if (!copyDir->isValid())
        return RS(SiLang::rsImportCopyFailed)
            .arg(QDir::toNativeSeparators(path));
    bool stopped = false;
    if (const QString failure = copyFile(path, copy, stopped); !failure.isEmpty() || stopped)
        return failure;
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    int version = 0;
    try {
        aside([&] {
            vx::FbConnection probe(copy);
            probe.open(); // no database file at all: the engine's reason
            version = collectionVersion(probe);
            probe.close();
        });
        if (version == 0)
            return notACollectionText(path);
        if (version > DatabaseSchema::CurrentVersion)
            return DatabaseTooNewText(path, version);
    } catch (const vx::FbError &e) {
        if (vx::isDiskFull(vx::systemErrorOf(e)))
            return noRoomForCopyText(QDir::tempPath(), path);
        return sourceFailureText(notACollectionText(path), e.message(), copy, path);
    }
    if (version < DatabaseSchema::CurrentVersion) {
        // the copy is opened the way the program opens a collection and upgraded
        try {
            TDMVarnex upgrade;
            upgrade.ADConnection1->setDatabase(copy);
            upgrade.ADConnection1->Open();
            UpgradeDatabase(upgrade);
            upgrade.SetDataSetDatabaseInfo();
            version = upgrade.DatabaseVersion();
            upgrade.ADConnection1->Close();
        } catch (const vx::FbError &e) {
            if (vx::isDiskFull(vx::systemErrorOf(e)))
                return noRoomForCopyText(QDir::tempPath(), path);
            return sourceFailureText(RS(SiLang::rsImportNotUpgraded).arg(QDir::toNativeSeparators(path)), e.message(), copy, path);
        } catch (const EError &e) {
            return sourceFailureText(RS(SiLang::rsImportNotUpgraded).arg(QDir::toNativeSeparators(path)), e.message(), copy, path);
        }
    }
    if (version != DatabaseSchema::CurrentVersion)
        return RS(SiLang::rsImportNotUpgraded)
            .arg(QDir::toNativeSeparators(path));
    c.setDatabase(copy);
    aside([&c] { c.open(); });
    return QString();
}

// The rows of a page's items in one detail table, grouped by their item. The statement is
// prepared once for the whole import and names the page by its key range: a page holds every
// item whose key lies above the previous page's last key up to its own last key.
struct ItemRows {
    std::unique_ptr<vx::FbStatement> statement;
    QStringList names;
    QHash<int, QVector<QVariantList>> byItem;

    void read(vx::FbConnection &source, vx::FbTransaction &tr, const QString &sql, qint64 after, qint64 last)
    {
        if (!statement) {
            statement = std::make_unique<vx::FbStatement>(source);
            statement->prepare(tr, sql);
            names.clear();
            for (int i = 0; i < statement->columnCount(); ++i)
                names << statement->column(i).name.toUpper();
        }
        vx::FbStatement &st = *statement;
        st.bind(0, after);
        st.bind(1, last);
        st.execute(tr);
        const int item = int(names.indexOf(QStringLiteral("COL_ID")));
        byItem.clear();
        while (st.fetch()) {
            QVariantList row;
            row.reserve(st.columnCount());
            for (int i = 0; i < st.columnCount(); ++i)
                row << st.value(i);
            byItem[row[item].toInt()].append(std::move(row));
        }
        st.closeCursor();
    }
};

// Which column of a source row goes to which column of a destination row.
struct ColumnCopy {
    int from = -1;
    int to = -1;
    ImportColumn column;
};

} // namespace

TfrmVarnexImportDataFromDatabase::TfrmVarnexImportDataFromDatabase(QWidget *parent)
    : WizardFrame(parent)
{
    setObjectName(QStringLiteral("frmVarnexImportDataFromDatabase"));
    setWindowTitle(QStringLiteral("Import from Database"));
    resize(640, 480);

    QVBoxLayout *p0 = addPage("tabParameters", "labParametersHeading", QStringLiteral("Import Parameters"));
    QWidget *page0 = page(ParametersPage);
    dbeDestinationFile = addFileBox(p0, "labImportDatabase", QStringLiteral("Import Database: "), QStringLiteral("Varnex Database (*.fdb)"));
    QGroupBox *g1 = optionGroup(page0, "grpImportData", QStringLiteral("Import Data"));
    chkParImportAll = optionRadio(g1, "chkParImportAll", QStringLiteral("Import all"));
    chkParImportNew = optionRadio(g1, "chkParImportNew", QStringLiteral("Import only new"));
    labImport1 = pageLabel(g1, "labImport1", QStringLiteral("Key field:"));
    g1->layout()->addWidget(labImport1);
    cbKeyField = new QComboBox(g1);
    cbKeyField->setObjectName(QStringLiteral("cbKeyField"));
    cbKeyField->addItems({QStringLiteral("Colnect's Number"), QStringLiteral("Custom Index")});
    g1->layout()->addWidget(cbKeyField);
    labImport2 = pageLabel(g1, "labImport2",
                       QStringLiteral("IMPORTANT NOTE: The system will check if the records already exist based on the key field you selected."));
    g1->layout()->addWidget(labImport2);
    p0->addWidget(g1);
    QGroupBox *g2 = optionGroup(page0, "grpAdditionalInformation", QStringLiteral("Additional Information"));
    chkParImportStatuses = check(g2, "chkParImportStatuses", QStringLiteral("Import statuses"));
    chkParImportQuantities = check(g2, "chkParImportQuantities", QStringLiteral("Import quantities"));
    chkParImportPurchases = check(g2, "chkParImportPurchases", QStringLiteral("Import purchases"));
    chkParImportSales = check(g2, "chkParImportSales", QStringLiteral("Import sales"));
    p0->addWidget(g2);
    p0->addStretch(1);
    for (QRadioButton *b : {chkParImportAll, chkParImportNew})
        connect(b, &QRadioButton::toggled, this, vx::guard([this](bool) { chkParImportClick(); }));

    addProgressPage(QString());
    addResultPage();
    vx::translateForm(this);

    InitWizard();
}

TfrmVarnexImportDataFromDatabase::~TfrmVarnexImportDataFromDatabase() = default;

void TfrmVarnexImportDataFromDatabase::showEvent(QShowEvent *event)
{
    WizardFrame::showEvent(event);
    SetButtonHints(this);
}

void TfrmVarnexImportDataFromDatabase::InitWizard()
{
    FNeedRefresh = false;
    FKeyField.clear();
    FiRecInsertCount = 0;
    showPage(ParametersPage);
    chkParImportAll->setChecked(true);
    for (QCheckBox *c : {chkParImportStatuses, chkParImportQuantities, chkParImportPurchases, chkParImportSales})
        c->setChecked(true);
    chkParImportClick();
}

void TfrmVarnexImportDataFromDatabase::chkParImportClick()
{
    const bool onlyNew = chkParImportNew->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(cbKeyField), static_cast<QWidget *>(labImport1), static_cast<QWidget *>(labImport2)})
        w->setEnabled(onlyNew);
}

bool TfrmVarnexImportDataFromDatabase::checkFile()
{
    return checkChosenFile(dbeDestinationFile, [](const QFileInfo &file) {
        return file.canonicalFilePath() == QFileInfo(DMVarnex().ADConnection1->database()).canonicalFilePath()
                   ? RS(SiLang::rsCanNotImportSameDatabase)
                   : QString();
    });
}

void TfrmVarnexImportDataFromDatabase::nextClicked()
{
    if (currentPage() != ParametersPage || !checkFile())
        return;
    showPage(ImportingPage);
    FiRecInsertCount = 0;
    m_failedPage = false;
    m_failure.clear();
    run([this] {
        struct Finish {
            TfrmVarnexImportDataFromDatabase *w;
            ~Finish()
            {
                w->showResult(!w->m_failure.isEmpty(), w->m_failedPage, w->FiRecInsertCount, SiLang::rsRecordsInserted);
            }
        } finish{this};
        try {
            ImportRecords();
        } catch (...) {
            m_failure = vx::exceptionMessage(std::current_exception());
            vx::Dialogs::error(this, m_failure);
        }
    });
}

// Everything one import keeps: the destination's columns and lists, and the batch of a page.
struct TfrmVarnexImportDataFromDatabase::Run {
    explicit Run(vx::FbConnection &c) : batch(c) {}

    QHash<QString, ImportColumns> destination; // by table
    ImportBatch batch;
    int countryTable = -1, keywordTable = -1, peopleTable = -1, itemTable = -1, imageTable = -1, statusTable = -1,
        keywordLinkTable = -1, quantityTable = -1, purchaseTable = -1, saleTable = -1;
    ImportLookup countries, keywords, people;
    QHash<int, int> statuses; // SYS_INDEX -> ID of the open database's system statuses
    QSet<QString> keys;       // key values of the items present ("Import only new")
    QStringList pendingKeys;  // added by the page being copied
};

void TfrmVarnexImportDataFromDatabase::ImportRecords()
{
    FKeyField = chkParImportNew->isChecked() && cbKeyField->currentIndex() == 1 ? QStringLiteral("INDEX_CUSTOM")
                                                                                 : QStringLiteral("UNIQUE_NUMBER");
    const bool onlyNew = chkParImportNew->isChecked();
    const bool statuses = chkParImportStatuses->isChecked(), quantities = chkParImportQuantities->isChecked(),
               purchases = chkParImportPurchases->isChecked(), sales = chkParImportSales->isChecked();
    labImportingRecords->setText(RS(SiLang::rsOpeningDatabase));
    pollStop(true);

    TDMVarnex &dm = DMVarnex();
    vx::FbConnection &dest = *dm.ADConnection1;
    vx::FbConnection &source = *dm.ADConnection2;
    dest.ensureOpen();
    const QString openDatabase = dest.database();
    dm.AnnounceConnectionsSwitched();
    // the second connection goes back to the open database in every case
    struct Restore {
        vx::FbConnection &c;
        QString database;
        ~Restore()
        {
            try {
                c.close();
                c.setDatabase(database);
                c.open();
            } catch (...) {
                qWarning().noquote() << "The second connection could not be opened again:"
                                     << vx::exceptionMessage(std::current_exception());
            }
        }
    };
    std::unique_ptr<vx::TemporaryFolder> copyDir; // goes after the connection has let go of the copy
    Restore restore{source, openDatabase};
    source.close();
    QString error;
    // the copy is made beside the window, which shows its progress and answers a Cancel at once
    const auto copyAside = [this](const QString &from, const QString &to, bool &stopped) {
        std::atomic<qint64> copied{0};
        const qint64 size = QFileInfo(from).size();
        constexpr qint64 kMiB = 1024 * 1024;
        const auto show = [&] { setProgress(int(copied / kMiB), int(size / kMiB)); };
        ProgressBar->reset(); // the copy's progress starts anew
        show();
        std::atomic<bool> stop{stopRequested()};
        QTimer progress;
        progress.setInterval(kCopyProgressMs);
        connect(&progress, &QTimer::timeout, this, show);
        progress.start();
        QString failure;
        runAside([&] { failure = copyForReading(from, to, stop, copied); }, [&stop] { stop = true; });
        stopped = stop;
        return stopped ? QString() : failure;
    };
    try {
        error = openSource(source, dbeDestinationFile->text().trimmed(), copyDir, copyAside,
                           [this](const std::function<void()> &work) { runAside(work); });
    } catch (...) {
        error = vx::exceptionMessage(std::current_exception());
    }
    if (error.isEmpty() && !source.isOpen())
        return; // stopped while copying: the copy goes with its folder
    if (!error.isEmpty()) {
        m_failure = error;
        vx::Dialogs::error(this, error);
        return;
    }

    Run r(dest);
    const QStringList tables{QStringLiteral("BAN_COLLECTION"), QStringLiteral("BAN_COUNTRY"), QStringLiteral("BAN_KEYWORDS"),
                             QStringLiteral("BAN_PEOPLE"), QStringLiteral("BAN_IMAGE"), QStringLiteral("BAN_COL_STA_LINK"),
                             QStringLiteral("BAN_COL_KEY_LINK"), QStringLiteral("BAN_COLLECTION_QUANTITES"),
                             QStringLiteral("BAN_COLLECTION_PURCHASES"), QStringLiteral("BAN_COLLECTION_SALES")};
    QHash<QString, ImportColumns> sourceColumns;
    int total = 0;
    // what both files hold is read beside the window, which answers meanwhile
    runAside([&] {
        {
            vx::FbTransaction tr(source, vx::FbTransaction::Mode::ReadOnly);
            for (const QString &t : tables)
                sourceColumns.insert(t, ImportColumns::read(tr, t));
            // the file's own item count, kept by its triggers; counting reads the whole file, which
            // happens (with the window answering) only where the count is missing
            // (a kept 0 is counted too: an empty file reads no page, and a stale 0 must not skip one)
            const QVariant kept = vx::FbStatement::scalar(tr, QStringLiteral("SELECT REC_COUNT FROM BAN_STATISTICS WHERE ID = 1"));
            if (!kept.isNull() && kept.toInt() > 0)
                total = kept.toInt();
            else
                total = vx::FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(ID) AS REC_COUNT FROM BAN_COLLECTION")).toInt();
        }
        {
            vx::FbTransaction tr(dest, vx::FbTransaction::Mode::ReadOnly);
            for (const QString &t : tables)
                r.destination.insert(t, ImportColumns::read(tr, t));
            r.countries.read(tr, QStringLiteral("SELECT ID, NAME, UNIQUE_NUMBER FROM BAN_COUNTRY ORDER BY ID"));
            r.keywords.read(tr, QStringLiteral("SELECT ID, NAME FROM BAN_KEYWORDS ORDER BY ID"));
            r.people.read(tr, QStringLiteral("SELECT ID, NAME FROM BAN_PEOPLE ORDER BY ID"));
            vx::FbStatement status(tr, QStringLiteral("SELECT ID, SYS_INDEX FROM BAN_STATUS WHERE SYS = 1 ORDER BY ID"));
            status.execute();
            while (status.fetch())
                if (!r.statuses.contains(status.value(1).toInt()))
                    r.statuses.insert(status.value(1).toInt(), status.value(0).toInt());
            if (onlyNew) {
                // a custom index is text: it is compared as text, never turned into a number
                vx::FbStatement keys(tr, QStringLiteral("SELECT %1 FROM BAN_COLLECTION WHERE UNIQUE_NUMBER IS NOT NULL "
                                                        "OR COALESCE(INDEX_CUSTOM, '') <> ''")
                                             .arg(FKeyField));
                keys.execute();
                while (keys.fetch())
                    if (!keys.isNull(0))
                        r.keys.insert(keys.value(0).toString());
            }
        }
    });
    if (stopRequested())
        return;

    // the columns copied: those both files have, but the ones the copy sets itself
    const auto shared = [&](const QString &table, const QStringList &except) {
        QStringList out;
        for (const ImportColumn &c : r.destination[table].columns())
            if (sourceColumns[table].has(c.name) && !except.contains(c.name))
                out << c.name;
        return out;
    };
    const QStringList idCol{QStringLiteral("ID"), QStringLiteral("COL_ID")};
    const QStringList itemCopied = shared(QStringLiteral("BAN_COLLECTION"),
                                          {QStringLiteral("ID"), QStringLiteral("RECORD_ADDED"), QStringLiteral("RECORD_LAST_EDIT"),
                                           QStringLiteral("COU_ID"), QStringLiteral("COU_NAME")});
    const QStringList imageCopied = shared(QStringLiteral("BAN_IMAGE"), idCol);
    const QStringList quantityCopied = shared(QStringLiteral("BAN_COLLECTION_QUANTITES"), idCol);
    const QStringList personal{QStringLiteral("ID"), QStringLiteral("COL_ID"), QStringLiteral("PEO_ID")};
    const QStringList purchaseCopied = shared(QStringLiteral("BAN_COLLECTION_PURCHASES"), personal);
    const QStringList saleCopied = shared(QStringLiteral("BAN_COLLECTION_SALES"), personal);

    // lists first, so that the items and their rows name stored rows
    r.countryTable = r.batch.addTable(QStringLiteral("BAN_COUNTRY"),
                                      {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("UNIQUE_NUMBER"), QStringLiteral("SYS")},
                                      QStringLiteral("BAN_COUNTRY_ID_GEN"));
    r.keywordTable = r.batch.addTable(QStringLiteral("BAN_KEYWORDS"),
                                      {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("NAME_EN"),
                                       QStringLiteral("UNIQUE_NUMBER"), QStringLiteral("SYS")},
                                      QStringLiteral("BAN_KEYWORDS_ID_GEN"));
    r.peopleTable = r.batch.addTable(QStringLiteral("BAN_PEOPLE"),
                                     {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("ADDRESS"), QStringLiteral("PHONE"),
                                      QStringLiteral("EMAIL"), QStringLiteral("NOTE")},
                                     QStringLiteral("BAN_PEOPLE_ID_GEN"));
    // the columns that name new rows: their numbers are drawn when the page is written
    const QString itemLink = QStringLiteral("COL_ID"), personLink = QStringLiteral("PEO_ID");
    r.itemTable = r.batch.addTable(QStringLiteral("BAN_COLLECTION"),
                                   QStringList{QStringLiteral("ID"), QStringLiteral("RECORD_ADDED"), QStringLiteral("COU_ID"),
                                               QStringLiteral("COU_NAME")} + itemCopied,
                                   QStringLiteral("BAN_COLLECTION_ID_GEN"), {QStringLiteral("COU_ID")});
    r.imageTable = r.batch.addTable(QStringLiteral("BAN_IMAGE"), idCol + imageCopied, QStringLiteral("BAN_IMAGE_ID_GEN"), {itemLink});
    r.statusTable = r.batch.addTable(QStringLiteral("BAN_COL_STA_LINK"), idCol + QStringList{QStringLiteral("STA_ID")},
                                     QStringLiteral("BAN_COL_STA_LINK_ID_GEN"), {itemLink});
    r.keywordLinkTable = r.batch.addTable(QStringLiteral("BAN_COL_KEY_LINK"), idCol + QStringList{QStringLiteral("KEY_ID")},
                                          QStringLiteral("BAN_COL_KEY_LINK_ID_GEN"), {itemLink, QStringLiteral("KEY_ID")});
    r.quantityTable = r.batch.addTable(QStringLiteral("BAN_COLLECTION_QUANTITES"), idCol + quantityCopied,
                                       QStringLiteral("BAN_COLLECTION_QUANTITES_ID_GEN"), {itemLink});
    r.purchaseTable = r.batch.addTable(QStringLiteral("BAN_COLLECTION_PURCHASES"), personal + purchaseCopied,
                                       QStringLiteral("BAN_COLLECTION_PURCHASES_ID_GEN"), {itemLink, personLink});
    r.saleTable = r.batch.addTable(QStringLiteral("BAN_COLLECTION_SALES"), personal + saleCopied,
                                   QStringLiteral("BAN_COLLECTION_SALES_ID_GEN"), {itemLink, personLink});

    int position = 0;
    setProgress(0, total);
    labImportingRecords->setText(RS(SiLang::rsImportingRecordsStep));
    const QDateTime today = QDate::currentDate().startOfDay();

    // where each copied column of a source row goes
    const auto plan = [&](const QStringList &sourceNames, const QString &table, int batchTable, const QStringList &copied) {
        QVector<ColumnCopy> out;
        for (const QString &name : copied) {
            const int from = int(sourceNames.indexOf(name));
            const ImportColumn *c = r.destination[table].column(name);
            if (from >= 0 && c)
                out.append({from, r.batch.column(batchTable, name), *c});
        }
        return out;
    };
    const auto copyColumns = [](const QVector<ColumnCopy> &columns, const QVariantList &from, QVariantList &to) {
        for (const ColumnCopy &c : columns)
            if (const std::optional<QVariant> v = ImportColumns::fit(c.column, from[c.from]))
                to[c.to] = *v; // a value the column cannot take is passed over
    };
    const auto text = [](const QVariantList &row, int index) { return index < 0 ? QString() : row[index].toString(); };

    // the people of a purchase or sale, made when missing
    const auto personId = [&](const QStringList &names, const QVariantList &row) -> QVariant {
        const QString name = text(row, int(names.indexOf(QStringLiteral("NAME"))));
        if (name.trimmed().isEmpty())
            return QVariant();
        if (const ImportLookup::Entry *e = r.people.byName(name))
            return e->id;
        QVariantList p = r.batch.newRow(r.peopleTable);
        const ImportColumns &cols = r.destination[QStringLiteral("BAN_PEOPLE")];
        int at = 1;
        for (const char *column : {"NAME", "ADDRESS", "PHONE", "EMAIL", "PEO_NOTE"}) {
            const int from = int(names.indexOf(QLatin1String(column)));
            const QString target = at == 5 ? QStringLiteral("NOTE") : QLatin1String(column);
            if (from >= 0)
                p[at] = cols.fit(target, row[from]).value_or(QVariant());
            ++at;
        }
        r.batch.add(r.peopleTable, p);
        r.people.insertPending(p[0].toInt(), name);
        return p[0];
    };

    bool fileSystemFailed = false;
    const auto endPage = [&](bool write, int copied) {
        QString failure;
        if (write && copied > 0)
            // the engine writes the page (its commit waits on the disk) while the window answers; a
            // Cancel meanwhile cancels the statement the engine runs and rolls the page back
            runAside([&] { failure = r.batch.apply(); }, [&r] { r.batch.cancel(); });
        if (write && copied > 0 && failure.isEmpty()) {
            r.countries.acceptPending(r.batch);
            r.keywords.acceptPending(r.batch);
            r.people.acceptPending(r.batch);
            r.pendingKeys.clear();
            FiRecInsertCount += copied;
            // the open database changed: its lists and the browser read anew once the window goes
            FNeedRefresh = true;
            emit pageWritten(copied, true);
            return;
        }
        // a page that is not stored leaves nothing behind: its new list rows and keys go too
        r.batch.discard();
        r.countries.dropPending();
        r.keywords.dropPending();
        r.people.dropPending();
        for (const QString &k : std::as_const(r.pendingKeys))
            r.keys.remove(k);
        r.pendingKeys.clear();
        if (!failure.isEmpty() && r.batch.cancelled()) {
            emit pageWritten(copied, false);
            return; // rolled back at the user's word: neither a failure nor a message
        }
        if (!failure.isEmpty()) {
            m_failedPage = true;
            emit pageWritten(copied, false);
            // a database file that cannot be written takes no later page either: the run ends
            // here, with one message
            if (const int systemError = r.batch.lastSystemError(); vx::isFileSystemError(systemError)) {
                fileSystemFailed = true;
                m_failure = RS(SiLang::rsImportStoppedFileSystem).arg(vx::fileErrorText(systemError), QString::number(FiRecInsertCount));
                vx::Dialogs::error(this, m_failure);
                return;
            }
            vx::Dialogs::error(this, dm.ApplyErrorText(objectName(), failure));
        }
    };

    qint64 lastId = std::numeric_limits<qint32>::min();
    ItemRows keywordRows, imageRows, statusRows, quantityRows, purchaseRows, saleRows;
    // pages by key: every page costs the same however far the import has come
    vx::FbStatement page(source);
    QStringList itemNames;
    // a file without items reads no page
    while (total > 0 && !stopRequested()) {
        QVector<QVariantList> items;
        // the engine reads the page (from the disk where it is not cached) while the window answers
        runAside([&] {
            vx::FbTransaction tr(source, vx::FbTransaction::Mode::ReadOnly);
            if (!page.isPrepared()) {
                page.prepare(tr, QStringLiteral("SELECT FIRST %1 COL.*, COU.UNIQUE_NUMBER AS COU_UNIQUE_NUMBER "
                                                "FROM BAN_COLLECTION COL LEFT JOIN BAN_COUNTRY COU ON COL.COU_ID = COU.ID "
                                                "WHERE COL.ID > ? ORDER BY COL.ID")
                                     .arg(kPageItems));
                for (int i = 0; i < page.columnCount(); ++i)
                    itemNames << page.column(i).name.toUpper();
            }
            page.bind(0, lastId);
            page.execute(tr);
            while (page.fetch()) {
                QVariantList row;
                row.reserve(page.columnCount());
                for (int i = 0; i < page.columnCount(); ++i)
                    row << page.value(i);
                items.append(std::move(row));
            }
            page.closeCursor();
            if (items.isEmpty())
                return;
            const qint64 after = lastId;
            lastId = items.last()[int(itemNames.indexOf(QStringLiteral("ID")))].toLongLong();
            const auto read = [&](ItemRows &rows, const QString &sql) { rows.read(source, tr, sql, after, lastId); };
            const QString inPage = QStringLiteral(" > ? AND %1 <= ?");
            // the links drive by their item: an inner join lets the engine start from the list and
            // walk every link of each keyword or system status, a cost that grows with the file
            read(keywordRows, QStringLiteral("SELECT KLN.*, K.NAME, K.NAME_EN, K.UNIQUE_NUMBER, K.SYS FROM BAN_COL_KEY_LINK KLN "
                                             "LEFT OUTER JOIN BAN_KEYWORDS K ON (KLN.KEY_ID = K.ID) WHERE K.ID IS NOT NULL AND KLN.COL_ID")
                                  + inPage.arg(QStringLiteral("KLN.COL_ID")));
            read(imageRows, QStringLiteral("SELECT * FROM BAN_IMAGE WHERE COL_ID") + inPage.arg(QStringLiteral("COL_ID")));
            if (statuses)
                read(statusRows, QStringLiteral("SELECT SL.COL_ID, S.SYS_INDEX FROM BAN_COL_STA_LINK SL LEFT OUTER JOIN "
                                                "BAN_STATUS S ON SL.STA_ID = S.ID WHERE S.SYS = 1 AND SL.COL_ID")
                                     + inPage.arg(QStringLiteral("SL.COL_ID")));
            if (quantities)
                read(quantityRows, QStringLiteral("SELECT * FROM BAN_COLLECTION_QUANTITES WHERE COL_ID") + inPage.arg(QStringLiteral("COL_ID")));
            const QString people = QStringLiteral("SELECT H.*, PEO.NAME, PEO.ADDRESS, PEO.PHONE, PEO.EMAIL, PEO.NOTE AS PEO_NOTE FROM %1 H "
                                                  "LEFT OUTER JOIN BAN_PEOPLE PEO ON (H.PEO_ID = PEO.ID) WHERE H.COL_ID")
                                   + inPage.arg(QStringLiteral("H.COL_ID"));
            if (purchases)
                read(purchaseRows, people.arg(QStringLiteral("BAN_COLLECTION_PURCHASES")));
            if (sales)
                read(saleRows, people.arg(QStringLiteral("BAN_COLLECTION_SALES")));
        });
        if (items.isEmpty())
            break;
        pollStop(true);

        const QVector<ColumnCopy> itemPlan = plan(itemNames, QStringLiteral("BAN_COLLECTION"), r.itemTable, itemCopied);
        const QVector<ColumnCopy> imagePlan = plan(imageRows.names, QStringLiteral("BAN_IMAGE"), r.imageTable, imageCopied);
        const QVector<ColumnCopy> quantityPlan =
            plan(quantityRows.names, QStringLiteral("BAN_COLLECTION_QUANTITES"), r.quantityTable, quantityCopied);
        const QVector<ColumnCopy> purchasePlan =
            plan(purchaseRows.names, QStringLiteral("BAN_COLLECTION_PURCHASES"), r.purchaseTable, purchaseCopied);
        const QVector<ColumnCopy> salePlan = plan(saleRows.names, QStringLiteral("BAN_COLLECTION_SALES"), r.saleTable, saleCopied);
        const int idAt = int(itemNames.indexOf(QStringLiteral("ID")));
        const int keyAt = int(itemNames.indexOf(FKeyField));
        const int numberAt = int(itemNames.indexOf(QStringLiteral("COU_UNIQUE_NUMBER")));
        const int countryAt = int(itemNames.indexOf(QStringLiteral("COU_NAME")));
        const ImportColumns &countryCols = r.destination[QStringLiteral("BAN_COUNTRY")];

        int copied = 0;
        bool stopped = false;
        for (const QVariantList &src : std::as_const(items)) {
            if (pollStop()) {
                stopped = true;
                break;
            }
            const QString key = keyAt >= 0 && !src[keyAt].isNull() ? src[keyAt].toString() : QString();
            const bool copy = !onlyNew || key.trimmed().isEmpty() || !r.keys.contains(key);
            if (copy) {
                try {
                    QVariantList item = r.batch.newRow(r.itemTable);
                    const QVariant newId = item[0];
                    item[1] = today;
                    copyColumns(itemPlan, src, item);
                    // the country: by catalogue number, else by exact name, made when missing
                    const QString number = text(src, numberAt).trimmed();
                    const QString countryName = text(src, countryAt);
                    const ImportLookup::Entry *country = nullptr;
                    if (!number.isEmpty())
                        country = r.countries.byNumber(number.toLongLong());
                    else if (!countryName.trimmed().isEmpty())
                        country = r.countries.byName(countryName);
                    if (!country && (!number.isEmpty() || !countryName.trimmed().isEmpty())) {
                        QVariantList c = r.batch.newRow(r.countryTable);
                        c[1] = countryCols.fit(QStringLiteral("NAME"), countryName).value_or(QVariant());
                        if (!number.isEmpty()) {
                            c[2] = number.toLongLong();
                            c[3] = 1;
                        }
                        r.batch.add(r.countryTable, c);
                        r.countries.insertPending(c[0].toInt(), countryName, number.isEmpty() ? QVariant() : c[2]);
                        country = number.isEmpty() ? r.countries.byName(countryName) : r.countries.byNumber(number.toLongLong());
                    }
                    if (country) {
                        item[2] = country->id;
                        item[3] = r.destination[QStringLiteral("BAN_COLLECTION")].fit(QStringLiteral("COU_NAME"), country->name).value_or(QVariant());
                    }
                    const int srcId = src[idAt].toInt();
                    // each block of details on its own: a failed one leaves the others
                    const auto guarded = [](const auto &block) {
                        try {
                            block();
                        } catch (...) {
                        }
                    };
                    guarded([&] {
                        const int nameAt = int(keywordRows.names.indexOf(QStringLiteral("NAME")));
                        for (const QVariantList &k : keywordRows.byItem.value(srcId)) {
                            const QString name = text(k, nameAt);
                            if (name.trimmed().isEmpty())
                                continue;
                            const ImportLookup::Entry *e = r.keywords.byName(name);
                            int keywordId = e ? e->id : 0;
                            if (!e) {
                                QVariantList kw = r.batch.newRow(r.keywordTable);
                                const ImportColumns &cols = r.destination[QStringLiteral("BAN_KEYWORDS")];
                                for (int c = 1; c < r.batch.columns(r.keywordTable).size(); ++c) {
                                    const QString column = r.batch.columns(r.keywordTable)[c];
                                    const int from = int(keywordRows.names.lastIndexOf(column));
                                    if (from >= 0)
                                        kw[c] = cols.fit(column, k[from]).value_or(QVariant());
                                }
                                keywordId = kw[0].toInt();
                                r.batch.add(r.keywordTable, kw);
                                r.keywords.insertPending(keywordId, name);
                            }
                            QVariantList link = r.batch.newRow(r.keywordLinkTable);
                            link[1] = newId;
                            link[2] = keywordId;
                            r.batch.add(r.keywordLinkTable, link);
                        }
                    });
                    guarded([&] {
                        for (const QVariantList &image : imageRows.byItem.value(srcId)) {
                            QVariantList row = r.batch.newRow(r.imageTable);
                            row[1] = newId;
                            copyColumns(imagePlan, image, row);
                            r.batch.add(r.imageTable, row);
                        }
                    });
                    if (statuses)
                        guarded([&] {
                            for (const QVariantList &s : statusRows.byItem.value(srcId)) {
                                const auto found = r.statuses.constFind(s[1].toInt());
                                if (found == r.statuses.constEnd())
                                    continue;
                                QVariantList row = r.batch.newRow(r.statusTable);
                                row[1] = newId;
                                row[2] = *found;
                                r.batch.add(r.statusTable, row);
                            }
                        });
                    if (quantities)
                        guarded([&] {
                            for (const QVariantList &q : quantityRows.byItem.value(srcId)) {
                                QVariantList row = r.batch.newRow(r.quantityTable);
                                row[1] = newId;
                                copyColumns(quantityPlan, q, row);
                                r.batch.add(r.quantityTable, row);
                            }
                        });
                    const auto holdings = [&](const ItemRows &rows, int table, const QVector<ColumnCopy> &columns, const char *prefix) {
                        guarded([&] {
                            const QString p = QLatin1String(prefix);
                            const int quantityAt = r.batch.column(table, p + QStringLiteral("_QUANTITY"));
                            const int valueAt = r.batch.column(table, p + QStringLiteral("_VALUE"));
                            const int sumAt = r.batch.column(table, p + QStringLiteral("_SUM"));
                            for (const QVariantList &h : rows.byItem.value(srcId)) {
                                QVariantList row = r.batch.newRow(table);
                                row[1] = newId;
                                copyColumns(columns, h, row);
                                row[2] = personId(rows.names, h);
                                if (sumAt >= 0)
                                    row[sumAt] = CollectionRecordRules::HoldingRowSum(quantityAt >= 0 ? row[quantityAt] : QVariant(),
                                                                                      valueAt >= 0 ? row[valueAt] : QVariant());
                                r.batch.add(table, row);
                            }
                        });
                    };
                    if (purchases)
                        holdings(purchaseRows, r.purchaseTable, purchasePlan, "PURCHASE");
                    if (sales)
                        holdings(saleRows, r.saleTable, salePlan, "SALE");
                    r.batch.add(r.itemTable, item);
                    ++copied;
                    if (!key.trimmed().isEmpty() && !r.keys.contains(key.trimmed())) {
                        r.keys.insert(key.trimmed());
                        r.pendingKeys << key.trimmed();
                    }
                } catch (...) {
                    // an item that cannot be copied is passed over
                }
            }
            advance(++position, total);
        }
        setProgress(position, total);
        if (stopped || stopRequested()) {
            endPage(false, copied);
            break;
        }
        endPage(true, copied);
        if (fileSystemFailed)
            return;
        pollStop(true);
    }
    if (!stopRequested()) // a Cancel ends at once; stale statistics are mended when the file is next opened
        runAside([&] { r.batch.refreshStatistics(); });
}
