#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>

class clsMain;
class EngineTab;
class FieldHints;
class KeyQuestion;
class ProfileTab;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class frmSplash;
class frmPages;
class frmStatus;
struct PageToSend;
class frmUpdateEngines;
struct SiteProfile;

// The program's main window: a two-step wizard (the site profile, then the engines), the
// button row under the tabs, the menus and the hint line. It shows the core's data and
// forwards the user's commands to it.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    // create: the window keeps the core; it is neither loaded nor shown yet.
    explicit frmMain(clsMain &core, QWidget *parent = nullptr);
    ~frmMain() override;

    // The load step, the last of start-up; splash may be null. False when the user refused the
    // first download: the program is to end at once, without the default session.
    bool Form_Load(frmSplash *splash);

    SiteProfile profile() const;
    // "Retry failed": a new run over these engines with the profile as it stands.
    void retryFailed(const QStringList &engines);
    int iconFrame() const { return nIconFrame; }

public Q_SLOTS:
    void Command1_Click(int index);
    void mnuFileItems_Click(int index);
    void mnuHelpItems_Click(int index);
    // The icon animation: the next of the six pictures.
    void Timer1_Timer();

Q_SIGNALS:
    // The unload step is done: the default session is written and the program is to end.
    void ended();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildHints();
    void wizardStep();
    void showTab(int index);
    void startRun();
    void showUpdateWindow();
    void saveSession();
    void saveSessionTo(const QString &path);
    void sessionNotSaved(const QString &path);
    void onSelectionUpdated(bool startEnabled);
    void showPages();
    void submitPages(const QList<PageToSend> &pages);
    frmStatus *openStatusWindow(std::function<void()> closed = {});

    clsMain &m_core;
    QTabWidget *SSTab1 = nullptr;
    ProfileTab *m_profileTab = nullptr;
    EngineTab *m_engineTab = nullptr;
    std::array<QPushButton *, 3> Command1 {};
    std::array<QAction *, 8> mnuFileItems {};
    std::array<QAction *, 3> mnuHelpItems {};
    QLabel *m_hintLine = nullptr;
    FieldHints *m_hints = nullptr;
    QTimer Timer1_0;
    int nIconFrame = 0;
    QString sLastCategory;
    QString sLastWebType;
    bool m_showingTab = false;
    QPointer<frmStatus> m_status;
    KeyQuestion *m_keyQuestion = nullptr;
    QPointer<frmUpdateEngines> m_update;
    QPointer<frmPages> m_pages;
};
