#pragma once

#include <QWidget>

class clsMain;
struct SiteProfile;

// The window that follows a submission run and then shows its reports.
class frmStatus : public QWidget
{
    Q_OBJECT
public:
    // The window's load step; the window is shown by the caller.
    explicit frmStatus(clsMain &core, QWidget *parent = nullptr);

    // Shows the run view and starts the run over the selection with this profile (an empty
    // selection is drawn at random first).
    void startRun(const SiteProfile &profile);

Q_SIGNALS:
    // The window was closed by either Close button or its close box: the request in flight is
    // cancelled and the selection emptied; the main window shows itself again on its engine tab.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    clsMain &m_core;
};
