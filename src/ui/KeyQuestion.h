#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class clsMain;
class KeyFileCheck;
class QWidget;
struct SiteProfile;

// Before a run whose selection holds IndexNow engines (their request carries the key): fetches
// the site's key file and, when it is missing or holds something else, asks whether to go on.
class KeyQuestion : public QObject
{
    Q_OBJECT
public:
    KeyQuestion(clsMain &core, QWidget *window);
    ~KeyQuestion() override;

    // True when an engine of the selection sends the password as an IndexNow key.
    static bool needed(clsMain &core);

    // Checks the profile's key file; go runs when it holds the key, or when the user chose to
    // continue. Nothing happens while a check is still under way.
    void start(const SiteProfile &profile, std::function<void()> go);

    // For a start that goes through here twice: true when the key file was settled for the
    // start now under way (the check found it, or the user chose to go on).
    bool settled() const { return m_settled; }
    // True when the start waits for the check (start() was called; again runs after it); false
    // when the selection needs none or it is settled, which is then used up.
    bool holdsBack(const SiteProfile &profile, std::function<void()> again);

private:
    void checked();

    clsMain &m_core;
    QPointer<QWidget> m_window;
    std::unique_ptr<KeyFileCheck> m_check;
    std::function<void()> m_go;
    bool m_settled = false;
};
