#pragma once

#include "app/PagesSubmission.h"

#include <QDialog>

#include <functional>
#include <memory>

class KeyFileCheck;
class PagesReading;
class PagesTableModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeView;
class clsMain;
struct SiteProfile;

// The Pages window: where the site's pages come from, the pages a reading found (all or only
// the changed ones) and the site's key. It shows and forwards; the reading and the key check
// run in the core's objects.
class frmPages : public QDialog
{
    Q_OBJECT
public:
    // site gives the main window's profile as it stands (the site's address and its key).
    frmPages(clsMain &core, std::function<SiteProfile()> site, QWidget *parent = nullptr);
    ~frmPages() override;

    // A pages run is over: the pages are judged again against the ledger it added to.
    void pagesSent();

Q_SIGNALS:
    // "New key" made this key; the main window puts it into its Password box.
    void keyMade(const QString &key);
    // "Submit pages": the pages shown are to go through the status window.
    void submitRequested(const QList<PageToSend> &pages);

private:
    void buildSource();
    void buildPages();
    void buildKey();
    void cmdBrowse_Click();
    void cmdRead_Click();
    void onReadProgress(int files, int pages);
    void onReadFinished();
    void showCount();
    void cmdSubmit_Click();
    void cmdNewKey_Click();
    void cmdSaveKey_Click();
    void cmdCheckKey_Click();
    void onKeyChecked();

    clsMain &m_core;
    std::function<SiteProfile()> m_site;
    PagesReading *m_reading = nullptr;
    PagesTableModel *m_model = nullptr;
    std::unique_ptr<KeyFileCheck> m_keyCheck;
    QRadioButton *optSitemap = nullptr;
    QRadioButton *optList = nullptr;
    QLineEdit *txtSource = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QPushButton *cmdRead = nullptr;
    QProgressBar *prgRead = nullptr;
    QLabel *lblRead = nullptr;
    QTreeView *lvwPages = nullptr;
    QCheckBox *chkChanged = nullptr;
    QLabel *lblCount = nullptr;
    QPushButton *cmdNewKey = nullptr;
    QPushButton *cmdSaveKey = nullptr;
    QPushButton *cmdCheckKey = nullptr;
    QLabel *lblKey = nullptr;
    QPushButton *cmdSubmit = nullptr;
    QPushButton *cmdClose = nullptr;
};
