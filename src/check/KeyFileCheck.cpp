/*
 * Fetches the text file that a site should hold under its key's name and compares its content with
 * the key. start() builds the address and sends the request, onFinished() judges the reply, and
 * done() stores the verdict and announces it. The key is masked in the address kept for display
 * and in what the server or client says.
 */
#include "check/KeyFileCheck.h"

#include "core/SecretMask.h"

#include <QRegularExpression>

namespace {

constexpr int kChunk = 64 * 1024;
// A key file holds one short line; anything much larger is not one.
constexpr qint64 kMaxKeyFile = 64 * 1024;
const QString kMask = QStringLiteral("*****");

} // namespace

KeyFileCheck::KeyFileCheck(QObject *parent)
    : QObject(parent)
{
    connect(&m_inet, &Inet::finished, this, &KeyFileCheck::onFinished);
}

bool KeyFileCheck::isValidKey(const QString &key)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9-]{8,128}$"));
    return pattern.match(key).hasMatch();
}

QUrl KeyFileCheck::keyFileUrl(const QString &siteUrl, const QString &key)
{
    // A valid key holds only letters, digits and hyphens, so it can join the path without escaping
    // or adding a folder.
    if (!isValidKey(key))
        return {};
    QUrl site(siteUrl.trimmed(), QUrl::StrictMode);
    const QString scheme = site.scheme().toLower();
    if (!site.isValid() || site.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    QString path = site.path();
    // The file is looked for below the site's own path: "/shop" gives "/shop/", then the key and
    // ".txt"; an empty path gives the root.
    if (!path.endsWith(u'/'))
        path += u'/';
    site.setPath(path + key + QStringLiteral(".txt"));
    site.setQuery(QString());
    site.setFragment(QString());
    return site;
}

bool KeyFileCheck::start(const QString &siteUrl, const QString &key)
{
    const QUrl url = keyFileUrl(siteUrl, key);
    if (!url.isValid())
        return false;
    m_key = key;
    QString shown = url.toString();
    shown.replace(key, kMask);
    m_shownUrl = shown;
    m_verdict = Verdict::Pending;
    QString error;
    if (!m_inet.Execute(QString::fromUtf8(url.toEncoded()), QStringLiteral("GET"), QString(),
                        &error)) {
        // A request that can't start still returns true, and its verdict comes through finished().
        // False means the site or key was unusable, and no signal follows.
        done(Verdict::Unreachable, error);
        return true;
    }
    return true;
}

void KeyFileCheck::onFinished(const RequestResult &result)
{
    // Once a verdict stands, a late result must not replace it.
    if (m_verdict != Verdict::Pending)
        return;
    if (!result.completed) {
        // What the server says may repeat the address, and with it the key.
        const int status = result.failure == Inet::Failure::HttpStatus ? result.status : 0;
        const QString said = maskSecret(status != 0 ? result.reason : result.info, m_key, kMask);
        if (status == 404 || status == 410)
            done(Verdict::Missing, QStringLiteral("HTTP %1 %2").arg(QString::number(status), said));
        else if (status != 0)
            done(Verdict::Unreachable,
                 QStringLiteral("HTTP %1 %2").arg(QString::number(status), said));
        else
            done(Verdict::Unreachable, said);
        return;
    }
    // Judged by size before any of the body is gathered in memory.
    if (result.answerSize > kMaxKeyFile) {
        done(Verdict::Differs, QStringLiteral("the file is larger than a key file"));
        return;
    }
    QByteArray body;
    for (QByteArray chunk = m_inet.GetChunk(kChunk); !chunk.isEmpty();
         chunk = m_inet.GetChunk(kChunk))
        body += chunk;
    // Blanks and line ends around the key are forgiven; letter case is not.
    const bool same = body.trimmed() == m_key.toUtf8();
    done(same ? Verdict::Matches : Verdict::Differs, QStringLiteral("HTTP %1").arg(result.status));
}

void KeyFileCheck::done(Verdict verdict, const QString &detail)
{
    m_verdict = verdict;
    m_detail = detail.trimmed();
    // Told from the event loop, so a caller hears it after start() has returned.
    QMetaObject::invokeMethod(this, &KeyFileCheck::finished, Qt::QueuedConnection);
}
