#pragma once
// The band engine: a template filled from a data source into a prepared document.
//
// The main data band's set streams row by row; each detail set is read once, kept in a temporary
// file with an index by key, and walked per main row. Group headers and footers open and close on
// the value of their expression; aggregates add up the rows printed in their scope. Pages go into
// the document as they are made (Paginator), so a preview shows them while preparing goes on; pages
// that show the page total get it once the count is known.
//
// Preparing reports progress, polls a stop flag between bands (processing pending events now and
// then, so a stop button can be pressed) and, when stopped, keeps the pages made so far. Problems of
// the template that do not stop the report (a field the data source does not know, a band taller
// than a page) are collected in warnings(), each once.

#include "platform/report/ReportTemplate.h"

#include <QObject>
#include <QStringList>

namespace vx {

class PreparedDocument;
class ReportDataSource;

class ReportEngine : public QObject
{
    Q_OBJECT
public:
    explicit ReportEngine(QObject *parent = nullptr);
    ~ReportEngine() override;

    void setDataSource(ReportDataSource *source) { m_source = source; }
    ReportDataSource *dataSource() const { return m_source; }

    // Milliseconds between two rounds of pending events while preparing.
    void setEventInterval(int milliseconds) { m_eventInterval = milliseconds; }

    // Clears the document and fills it. False when the data could not be read (errorString() says
    // why) or preparing was stopped; the pages made until then stay in the document either way.
    bool prepare(const ReportTemplate &report, PreparedDocument *document);

    QString errorString() const { return m_error; }
    QStringList warnings() const { return m_warnings; }
    bool wasStopped() const { return m_stopped; }
    bool isPreparing() const { return m_preparing; }

public slots:
    // Asks a running preparation to stop at the next band.
    void stop() { m_stopRequested = true; }

signals:
    void progressStarted();
    // Main rows done so far.
    void progressStep(int rows);
    void progressStopped();
    // After each band placed on a page, with the count placed so far.
    void bandPrinted(int count);

private:
    class Run;

    ReportDataSource *m_source = nullptr;
    int m_eventInterval = 50;
    QString m_error;
    QStringList m_warnings;
    bool m_stopped = false;
    bool m_stopRequested = false;
    bool m_preparing = false;
};

} // namespace vx
