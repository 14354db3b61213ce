#include "app/PagesSending.h"

#include "app/clsMain.h"

#include <QUrl>

QList<BatchEngine> PagesSending::engines(const clsMain &core, const QStringList &names)
{
    QList<BatchEngine> out;
    for (const QString &name : names)
        out.append({name, BatchForms::read(core.requestDataFile(), name)});
    return out;
}

BatchValues PagesSending::values(const QString &siteUrl, const QString &key)
{
    const QUrl site(siteUrl.trimmed());
    BatchValues out;
    out.host = site.host();
    out.key = key;
    QUrl location;
    location.setScheme(site.scheme());
    location.setHost(site.host());
    location.setPort(site.port());
    location.setPath(u'/' + key + QStringLiteral(".txt"));
    out.keyLocation = location.toString(QUrl::FullyEncoded);
    return out;
}

QList<PageToSend> PagesSending::toSend(const QVector<PageEntry> &pages)
{
    QList<PageToSend> out;
    out.reserve(pages.size());
    for (const PageEntry &page : pages)
        out.append({page.url, page.lastmod});
    return out;
}

std::unique_ptr<PagesSubmission> PagesSending::newSubmission(clsMain &core, const QString &frontEnd,
                                                             const QString &sessionFile,
                                                             const QString &siteUrl)
{
    LedgerRun run;
    run.startedAt = QDateTime::currentDateTimeUtc();
    run.frontEnd = frontEnd;
    run.sessionFile = sessionFile;
    run.siteUrl = siteUrl;
    // QUORVANE_NO_LEDGER leaves the ledger out, as it does for a run of engines: the far side of
    // the benchmarks.
    Ledger *ledger = qEnvironmentVariableIsSet("QUORVANE_NO_LEDGER") ? nullptr : &core.ledger();
    if (ledger && ledger->isWritable()) {
        if (const std::optional<qint64> id = ledger->beginRun(run))
            run.id = *id;
    }
    // A run the file would not take now is begun again with the first batch.
    auto sender = std::make_unique<PagesSubmission>(core.inet(), ledger, run);
    // Rate-limit waits of a batch stay within the user's time-out.
    sender->setBudgetMs(qint64(core.inet().RequestTimeout()) * 1000);
    return sender;
}
