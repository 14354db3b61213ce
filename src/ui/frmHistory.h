#pragma once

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

private:
    void showRuns();
    void showRun();
    void search();

    clsMain &m_core;
    QTreeWidget *lstRuns;
    SubmissionsModel *m_submissions;
    QTreeView *lstSubmissions;
    QLineEdit *txtSearchURL;
    QPushButton *cmdSearch;
    QPushButton *cmdClose;
};
