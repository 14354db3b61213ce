/*
 * Fills the main window's menu bar and carries out what its items ask for. buildMenus makes the
 * actions and binds each one to its position in the menu; the click handlers then switch on that
 * position, so the caption tables, the item arrays and the case numbers have to change together.
 * Sessions pass between the profile tab and the core, with a prompt in between to name the file,
 * and both ways of saving report a failure through sessionNotSaved.
 */
#include "ui/frmMain.h"

#include "app/clsMain.h"
#include "ui/BusyPointer.h"
#include "ui/HistoryItems.h"
#include "ui/ProfileTab.h"
#include "ui/Prompt.h"
#include "ui/frmAbout.h"
#include "ui/frmPreference.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMenuBar>
#include <QUrl>

// The main window's menus: File (sessions, the update, the preferences, Exit) and Help.

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// An item of a menu; the caption "-" is a plain separator, without a text a style would draw.
QAction *addMenuItem(QMenu &menu, const char *caption)
{
    // The text is compared, not the pointer: qstrcmp gives 0 when both strings are equal.
    if (qstrcmp(caption, "-") == 0)
        return menu.addSeparator();
    return menu.addAction(QString::fromLatin1(caption));
}

} // namespace

void frmMain::buildMenus()
{
    QMenu *mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    // A separator takes a slot too, so Save is 2, the first "-" is 3 and Exit is 7. The loop below
    // runs to the size of mnuFileItems, so this table must hold at least as many captions or it is
    // read past its end.
    const char *fileCaptions[] = {"&New Session",
                                  "&Load existing session",
                                  "&Save current Session",
                                  "-",
                                  "&Update engine data",
                                  "&Configuration",
                                  "-",
                                  "&Exit"};
    for (int i = 0; i < int(mnuFileItems.size()); ++i) {
        QAction *item = addMenuItem(*mnuFile, fileCaptions[i]);
        item->setObjectName(QStringLiteral("mnuFileItems_%1").arg(i));
        // The index is captured by value, so each action keeps its own number after the loop has
        // moved on.
        connect(item, &QAction::triggered, this, [this, i] { mnuFileItems_Click(i); });
        mnuFileItems[i] = item;
    }

    // History, Preview and Pages stand beside the menu's own items, before the last separator.
    HistoryItems::add(mnuFile, mnuFileItems[6], *this, m_core);
    // Pages gets no slot in mnuFileItems, so the numbers after it stay put: the last separator is
    // still 6 and Exit still 7.
    QAction *mnuFilePages = new QAction(QStringLiteral("&Pages..."), mnuFile);
    mnuFilePages->setObjectName(QStringLiteral("mnuFilePages"));
    mnuFile->insertAction(mnuFileItems[6], mnuFilePages);
    connect(mnuFilePages, &QAction::triggered, this, &frmMain::showPages);

    QMenu *mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    // Contents is 0 and About is 2, the numbers mnuHelpItems_Click tests for; the separator holds
    // 1.
    const char *helpCaptions[] = {"&Contents", "-", "&About Quorvane"};
    for (int i = 0; i < int(mnuHelpItems.size()); ++i) {
        QAction *item = addMenuItem(*mnuHelp, helpCaptions[i]);
        item->setObjectName(QStringLiteral("mnuHelpItems_%1").arg(i));
        connect(item, &QAction::triggered, this, [this, i] { mnuHelpItems_Click(i); });
        mnuHelpItems[i] = item;
    }
}

void frmMain::mnuFileItems_Click(int index)
{
    // The numbers 3 and 6 are the separators and fall through to default.
    switch (index) {
    case 0:
        m_profileTab->setProfile(m_core.newSession(m_profileTab->countryList()));
        break;
    case 1: {
        Prompt::FileRequest request;
        request.directory = m_core.dataDirectory();
        request.filter = QStringLiteral("Quorvane Session File (*.qvr)");
        const QString path = Prompt::fileName(this, request);
        // Without a path the profile on the tab stays as it is.
        if (!path.isEmpty())
            m_profileTab->setProfile(m_core.loadSessionFile(path));
        break;
    }
    case 2:
        saveSession();
        break;
    case 4: {
        const QString question =
            QStringLiteral("This will update your current engine data from our web site, ")
            + QStringLiteral("Please make sure you have connected to the internet now and press ")
            + QStringLiteral(
                "Yes button. It will take about one minute depending on your internet connection.")
            + kCrLf + kCrLf + QStringLiteral("Do you want to continue ?");
        if (!Prompt::ask(this, question))
            break;
        showUpdateWindow();
        hide();
        break;
    }
    case 5: {
        // The dialog lives on the stack: exec returns once it is closed, and the braces of the
        // case end its life before the next label.
        frmPreference dialog(m_core, this);
        dialog.exec();
        break;
    }
    case 7:
        close();
        break;
    default:
        break;
    }
}

void frmMain::saveSession()
{
    Prompt::FileRequest request;
    request.save = true;
    request.directory = m_core.dataDirectory();
    request.filter = QStringLiteral("Quorvane Session File (*.qvr)");
    const QString path = Prompt::fileName(this, request);
    // An empty path is answered with a message here, while loading passes over it in silence.
    if (path.isEmpty()) {
        Prompt::message(this, QStringLiteral("Invalid file name."), Prompt::Icon::Exclamation);
        return;
    }
    // The question comes before anything is written, so a refusal leaves the existing file alone.
    if (QFileInfo::exists(path)) {
        const QString question = QStringLiteral("The file '") + path
            + QStringLiteral("' already exists.") + kCrLf + kCrLf
            + QStringLiteral("Do you want to replace existing file?");
        if (!Prompt::ask(this, question))
            return;
    }
    BusyPointer::show();
    const bool saved = m_core.saveSessionFile(path, profile());
    // The pointer is put back before the result is looked at, so that a failure message does not
    // come up under the busy pointer.
    BusyPointer::restore();
    if (!saved)
        sessionNotSaved(path);
}

// Saves without a file prompt, a question about an existing file or a busy pointer; the caller has
// settled the path.
void frmMain::saveSessionTo(const QString &path)
{
    if (!m_core.saveSessionFile(path, profile()))
        sessionNotSaved(path);
}

void frmMain::sessionNotSaved(const QString &path)
{
    // A full disk or a folder that cannot be written: the file is left as it was.
    Prompt::message(this, QStringLiteral("The session could not be saved to ") + path + u'.',
                    Prompt::Icon::Exclamation);
}

void frmMain::mnuHelpItems_Click(int index)
{
    if (index == 0) {
        // A missing manual is the browser's to report; the program only hands over the file.
        const QString help = clsMain::helpFile();
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(help)))
            Prompt::message(this, QStringLiteral("The help could not be opened: ") + help,
                            Prompt::Icon::Exclamation);
    } else if (index == 2) {
        frmAbout about(this);
        about.exec();
    }
}
