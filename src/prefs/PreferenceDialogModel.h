#pragma once

#include <QString>

class Inet;
class PreferenceStore;
struct Preferences;

// What the preferences dialog does, without the window: what it shows when it opens, what an
// option click changes, and what OK stores and applies. Cancel and the close box do nothing.
class PreferenceDialogModel
{
public:
    static constexpr int kOptionCount = 3;

    // Opening the dialog: takes what it shows from the current preferences.
    PreferenceDialogModel(Preferences &current, PreferenceStore &store, Inet &client);

    // The option button to show selected (its index is the AccessType it stands for). A stored
    // AccessType without a button of its own shows "Default" and stays as it is until the user
    // picks an option.
    int selectedOption() const { return m_selectedOption; }
    bool isProxyEnabled() const { return m_selectedOption == 2; }
    QString proxyText() const { return m_proxyText; }
    QString timeOutText() const { return m_timeOutText; }

    // An option click: changes the in-memory AccessType at once, even if the dialog is then
    // cancelled. Indexes without a button are ignored.
    void selectOption(int index);

    // OK: takes the two boxes, writes the three values and applies them to the client. A time-out
    // box that holds no whole number from 1 to 32767 keeps the previous time-out, because a zero
    // or negative time-out would make every request fail. False when the store could not be
    // written (the values are applied all the same).
    bool ok(const QString &proxyText, const QString &timeOutText);

    // Whether the time-out box holds a whole number of seconds from 1 to 32767, the values OK
    // takes.
    static bool isValidTimeOut(const QString &timeOutText);

    // Cancel or the close box: nothing is read, stored or applied.
    void cancel() { }

private:
    Preferences &m_current;
    PreferenceStore &m_store;
    Inet &m_client;
    int m_selectedOption = 0;
    bool m_optionPicked = false;
    QString m_proxyText;
    QString m_timeOutText;
};
