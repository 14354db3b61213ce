#pragma once

#include <QStringList>
#include <QWidget>

class clsMain;
class QLineEdit;
class QPushButton;
class QTreeView;
class QTreeWidget;
class SubmissionsModel;

// File > History: past runs newest first; a run's engines with their outcome and reason; and
// every time a URL was submitted, with what each engine said.
class frmHistory : public QWidget
{
    Q_OBJECT
public:
    explicit frmHistory(clsMain &core, QWidget *parent = nullptr);

Q_SIGNALS:
    // "Retry failed" for the run shown: a new run over these engines is wanted.
    void retryRequested(const QStringList &engines);

private:
    void showRuns();
    void showRun();
    void search();
    void fitSubmissionColumns();

    clsMain &m_core;
    QTreeWidget *lstRuns;
    SubmissionsModel *m_submissions;
    QTreeView *lstSubmissions;
    QLineEdit *txtSearchURL;
    QPushButton *cmdSearch;
    QPushButton *cmdRetryFailed;
    QPushButton *cmdClose;
    QStringList m_retryEngines;
};
