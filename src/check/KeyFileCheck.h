#pragma once

#include "core/Inet.h"

#include <QObject>
#include <QString>
#include <QUrl>

// Fetches a site's key file, <site>/<key>.txt, and says whether it holds exactly the key
// (blanks at its ends aside). The key itself is never part of what it reports.
class KeyFileCheck : public QObject
{
    Q_OBJECT
public:
    enum class Verdict { Pending, Matches, Differs, Missing, Unreachable };

    explicit KeyFileCheck(QObject *parent = nullptr);

    // The client the check uses; set it up (proxy, time-out) before start().
    Inet &client() { return m_inet; }

    // A key is 8 to 128 letters, digits and hyphens: anything else could change the address.
    static bool isValidKey(const QString &key);
    // The key file's address for an http(s) site address; invalid for anything else.
    static QUrl keyFileUrl(const QString &siteUrl, const QString &key);

    // False when the address or the key is not valid; finished() follows otherwise.
    bool start(const QString &siteUrl, const QString &key);

    Verdict verdict() const { return m_verdict; }
    // The address fetched, with the key's place masked.
    QString shownUrl() const { return m_shownUrl; }
    // What the server said or why it could not be reached.
    QString detail() const { return m_detail; }

Q_SIGNALS:
    void finished();

private:
    void onFinished(const RequestResult &result);
    void done(Verdict verdict, const QString &detail);

    Inet m_inet;
    QString m_key;
    QString m_shownUrl;
    QString m_detail;
    Verdict m_verdict = Verdict::Pending;
};
