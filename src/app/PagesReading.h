#pragma once

#include "app/PageRow.h"
#include "pages/PagesResult.h"
#include "profile/SessionPages.h"

#include <QObject>
#include <QVector>

#include <memory>

class PagesReader;
class clsMain;

// The Pages window's reading: the site's pages read from the source on a client that follows
// the preferences, then each page's last acceptance and whether it counts as changed.
class PagesReading : public QObject
{
    Q_OBJECT
public:
    explicit PagesReading(clsMain &core, QObject *parent = nullptr);
    ~PagesReading() override;

    // A new reading; one still running is dropped first.
    void start(const QString &siteUrl, const SessionPages &source);
    bool isReading() const;
    // The pages last read judged again against the ledger as it is now (after a run sent
    // some), then finished(); nothing while reading or before the first reading.
    void rejudge();

    // After finished(): the rows in the reading's order, and what it found beside them.
    const QVector<PageRow> &rows() const { return m_rows; }
    const PagesResult &result() const;

Q_SIGNALS:
    void progress(int files, int pages);
    void finished();

private:
    void onFinished();

    clsMain &m_core;
    std::unique_ptr<PagesReader> m_reader;
    QVector<PageRow> m_rows;
};
