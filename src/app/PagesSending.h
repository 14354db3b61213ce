#pragma once

#include "app/PagesSubmission.h"
#include "pages/PageEntry.h"

#include <QStringList>
#include <QVector>

#include <memory>

class clsMain;

// What the front ends need to send the site's pages in batches through the core.
namespace PagesSending {

// The engines of these names, each with its batch form from the request-data file.
QList<BatchEngine> engines(const clsMain &core, const QStringList &names);

// Host, key and key location (<scheme>://<host>/<key>.txt) of the site.
BatchValues values(const QString &siteUrl, const QString &key);

QList<PageToSend> toSend(const QVector<PageEntry> &pages);

// A sender on the core's client whose rows go to a new run of the core's ledger.
std::unique_ptr<PagesSubmission> newSubmission(clsMain &core, const QString &frontEnd,
                                               const QString &sessionFile, const QString &siteUrl);

} // namespace PagesSending
