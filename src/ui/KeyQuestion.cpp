/*
 * Holds a start back until the site's key file has been checked. holdsBack begins the check with a
 * continuation, checked receives the result, and the continuation sets m_settled before it calls
 * the start again, so that second pass through holdsBack returns false. A non-null m_check marks a
 * check under way, and m_go keeps what is to run after it.
 */
#include "ui/KeyQuestion.h"

#include "app/clsMain.h"
#include "ui/Prompt.h"

namespace {
const QString kContinue = QStringLiteral("&Continue");
} // namespace

KeyQuestion::KeyQuestion(clsMain &core, QWidget *window)
    : QObject(window)
    , m_core(core)
    , m_window(window)
{ }

// Deleting the unique_ptr's KeyFileCheck needs the complete type, which the header only declares.
KeyQuestion::~KeyQuestion() = default;

bool KeyQuestion::needed(clsMain &core)
{
    const EngineList &list = core.selection().list();
    for (int row = 0; row < list.count(); ++row) {
        if (list.recordAt(row).EngineData.contains(QLatin1String("key=<password>"),
                                                   Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool KeyQuestion::holdsBack(const SiteProfile &profile, std::function<void()> again)
{
    // Settled counts for one pass; the next start is checked afresh.
    if (m_settled) {
        m_settled = false;
        return false;
    }
    if (!needed(m_core))
        return false;
    start(profile, [this, again = std::move(again)] {
        m_settled = true;
        again();
    });
    // again may already have run through the prompt in start, so the caller has to stop here in
    // that case too.
    return true;
}

void KeyQuestion::start(const SiteProfile &profile, std::function<void()> go)
{
    if (m_check)
        return;
    m_go = std::move(go);
    m_check = m_core.newKeyFileCheck();
    // Queued, so checked runs from the event loop and never inside m_check->start.
    connect(m_check.get(), &KeyFileCheck::finished, this, &KeyQuestion::checked,
            Qt::QueuedConnection);
    if (!m_check->start(profile.URL, profile.Password)) {
        m_check.reset();
        const QString text =
            QStringLiteral("The key file could not be checked: the site's address or the key in "
                           "the Password box is not valid for IndexNow.\r\n\r\nDo you want to "
                           "continue ?");
        std::function<void()> next = std::move(m_go);
        if (Prompt::confirm(m_window, text, kContinue))
            next();
    }
}

void KeyQuestion::checked()
{
    if (!m_check)
        return;
    const KeyFileCheck::Verdict verdict = m_check->verdict();
    QString found;
    switch (verdict) {
    case KeyFileCheck::Verdict::Matches:
        break;
    case KeyFileCheck::Verdict::Differs:
        found = QStringLiteral("holds something other than the key");
        break;
    case KeyFileCheck::Verdict::Missing:
        found = QStringLiteral("is missing");
        break;
    default:
        found = QStringLiteral("could not be reached");
        break;
    }
    const QString url = m_check->shownUrl();
    const QString detail = m_check->detail();
    // Deleted later: this runs from the check's own signal.
    m_check.release()->deleteLater();
    // m_go and m_check are both emptied before next runs, so a new check can be started from
    // within it.
    std::function<void()> next = std::move(m_go);
    if (verdict == KeyFileCheck::Verdict::Matches) {
        next();
        return;
    }
    const QString text = QStringLiteral("The key file %1 %2").arg(url, found)
        + (detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail))
        + QStringLiteral(".\r\n\r\nThe IndexNow engines will refuse the submission without "
                         "it. Do you want to continue ?");
    if (Prompt::confirm(m_window, text, kContinue))
        next();
}
