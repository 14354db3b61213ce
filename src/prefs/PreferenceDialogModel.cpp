/*
 * Carries the dialog's state to the shared Preferences, the store and the client. The constructor
 * copies the current values into what is shown, selectOption changes AccessType in place, and ok
 * takes the two texts, then stores and applies the result.
 */
#include "prefs/PreferenceDialogModel.h"

#include "prefs/Preferences.h"
#include "prefs/ShortNumber.h"

PreferenceDialogModel::PreferenceDialogModel(Preferences &current, PreferenceStore &store,
                                             Inet &client)
    : m_current(current)
    , m_store(store)
    , m_client(client)
    , m_proxyText(current.Proxy)
    , m_timeOutText(QString::number(current.TimeOut))
{
    const bool hasButton = current.AccessType >= 0 && current.AccessType < kOptionCount;
    m_selectedOption = hasButton ? current.AccessType : 0;
    // False leaves a stored AccessType such as 5 alone until ok, which then replaces it with 0.
    m_optionPicked = hasButton;
}

void PreferenceDialogModel::selectOption(int index)
{
    if (index < 0 || index >= kOptionCount)
        return;
    m_selectedOption = index;
    m_optionPicked = true;
    m_current.AccessType = index;
}

bool PreferenceDialogModel::isValidTimeOut(const QString &timeOutText)
{
    int timeOut = 0;
    return ShortNumber::parse(timeOutText, timeOut) == ShortNumber::Outcome::Ok && timeOut >= 1;
}

bool PreferenceDialogModel::ok(const QString &proxyText, const QString &timeOutText)
{
    // The user confirmed what the dialog showed: "Default" for a value without a button.
    if (!m_optionPicked)
        m_current.AccessType = m_selectedOption;
    m_current.Proxy = proxyText;
    int timeOut = 0;
    if (ShortNumber::parse(timeOutText, timeOut) == ShortNumber::Outcome::Ok && timeOut >= 1)
        m_current.TimeOut = timeOut;
    m_proxyText = proxyText;
    // Taken from the number in force: a refused "0" gives way to the earlier time-out, and "007"
    // becomes "7".
    m_timeOutText = QString::number(m_current.TimeOut);
    const bool stored = writePreferences(m_current, m_store);
    applyPreferences(m_current, m_client);
    return stored;
}
