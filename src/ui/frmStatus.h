#pragma once

#include "app/clsMain.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>

class clsMain;
class HtmlView;
class QLabel;
class QPushButton;
class QStackedLayout;
class QStatusBar;
class QTreeView;
class StatusRowsPacer;
class StatusReportView;
class StatusSortProxy;
class SubmissionRun;

// The window that follows a submission run and then shows its reports.
class frmStatus : public QWidget
{
    Q_OBJECT
public:
    // The window's load step; the window is shown by the caller.
    explicit frmStatus(clsMain &core, QWidget *parent = nullptr);
    ~frmStatus() override;

    // Shows the run view and starts the run over the selection with this profile (an empty
    // selection is drawn at random first).
    void startRun(const SiteProfile &profile);
    // The same for the site's pages: a row per engine and batch, then the reports.
    void startPagesRun(const SiteProfile &profile, const QList<PageToSend> &pages);

Q_SIGNALS:
    // The window was closed by either Close button or its close box: the request in flight is
    // cancelled and the selection emptied; the main window shows itself again on its engine tab.
    void unloaded();
    // "Retry failed" in the report view: a new run over these engines is wanted.
    void retryRequested(const QStringList &engines);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *makeRunView();
    void fitToScreen();
    void fitRowNames(const QStringList &names);
    void showRun();
    void paceRepaints(bool running);
    void showRows();
    void showAnswer(const QString &path);
    void loadAnswer();
    void showWelcome();
    void statusRowAdded(int row);
    void runEnded();
    void runStopped();
    void submittingError();
    void showReport();
    void showPagesRun();
    void pagesRunEnded();
    void pagesCommand(int index);

    clsMain &m_core;
    SiteProfile m_profile;
    QPointer<SubmissionRun> m_run;
    QPointer<PagesRun> m_pagesRun;
    bool m_unloaded = false;
    int m_shownFrame = -1;
    int m_selectRow = 0; // from 1; 0: none to select
    QString m_answerFile;
    QStringList m_retryEngines;
    QTimer m_answerFrame;
    QTimer m_paintFrame;

    QStackedLayout *m_views = nullptr;
    QWidget *m_runView = nullptr;
    StatusReportView *m_reportView = nullptr;
    QTreeView *m_listView1 = nullptr;
    StatusRowsPacer *m_rows = nullptr;
    StatusSortProxy *m_sorted = nullptr;
    QStackedLayout *m_panes = nullptr;
    HtmlView *m_answerPane = nullptr; // WebBrowser1(0)
    HtmlView *m_welcomePane = nullptr; // WebBrowser1(2)
    std::array<QPushButton *, 3> m_command1 {};
    QLabel *m_image2 = nullptr;
    QStatusBar *m_statusBar1 = nullptr;
    std::array<QLabel *, 3> m_panels {};
};
