#pragma once

#include <QWidget>

class clsMain;
class QLineEdit;
class QPushButton;
class QTreeWidget;
struct LedgerSubmission;

// File > History: past runs newest first; a run's engines with their outcome and reason; and
// every time a URL was submitted, with what each engine said.
class frmHistory : public QWidget
{
    Q_OBJECT
public:
    explicit frmHistory(clsMain &core, QWidget *parent = nullptr);

    // The reason shown for a submission: the HTTP status and its phrase, or what went wrong.
    static QString reasonText(const LedgerSubmission &row);

private:
    void showRuns();
    void showRun();
    void search();

    clsMain &m_core;
    QTreeWidget *lstRuns;
    QTreeWidget *lstSubmissions;
    QLineEdit *txtSearchURL;
    QPushButton *cmdSearch;
    QPushButton *cmdClose;
};
