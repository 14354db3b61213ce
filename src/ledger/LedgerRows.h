#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// One run as the ledger keeps it.
struct LedgerRun {
    qint64 id = 0;
    QDateTime startedAt;
    QDateTime endedAt; // invalid while the run goes on (or when it was killed)
    QString frontEnd; // "window" or "cli"; empty for a run imported from its record
    QString sessionFile;
    QString siteUrl;
    QString recordFile; // the run record's file name in runs/
    int engineCount = 0;
    int successCount = 0;
    int failureCount = 0;
};

// One engine's submission in a run: what went out (the password masked) and what came back.
struct LedgerSubmission {
    qint64 id = 0;
    qint64 runId = 0;
    QString engine;
    QString method;
    QString address; // masked
    QString url; // the page submitted
    QString lastmod; // the page's lastmod when it came from a sitemap
    int batchSize = 1; // the URLs the request carried
    QString outcome;
    int httpStatus = 0;
    QString reason;
    QString failure;
    qint64 timeMs = 0;
    qint64 bodySize = 0;
    qint64 answerSize = 0;
    QDateTime decidedAt;
};

// Which submissions a history question asks for; empty parts ask nothing of that kind.
struct HistoryFilter {
    QString url;
    QString engine;
    qint64 runId = 0;
};

// A text for a column that holds no NULL: an unset text is bound as the empty one.
inline QVariant ledgerText(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}
