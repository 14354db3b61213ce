/*
 * Lets the user read a site's pages from a sitemap or a list file, choose which to send, and make,
 * save and check the site's key. A reading runs in PagesReading and comes back through signals;
 * its rows go into the table model, showCount then decides whether Submit is open, and a
 * submission leaves as a signal carrying the rows shown. The site's address and key are not stored
 * here: m_site fetches them at each use, and a new key goes out through keyMade to be read back
 * the same way.
 */
#include "ui/frmPages.h"

#include "app/PagesReading.h"
#include "app/PagesTableModel.h"
#include "app/SitePages.h"
#include "app/clsMain.h"
#include "ui/Prompt.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kNoKey = QStringLiteral("The Password box holds no key: a key is 8 to 128 letters, "
                                      "digits and dashes. Press New key to make one.");

// Returns the widget with its own type, so that making, naming and assigning it fit in one
// statement. The accessible name is what a screen reader announces, which is why it is passed
// without the mnemonic's ampersand.
template <typename W> W *named(W *widget, const char *name, const QString &accessibleName)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(accessibleName);
    return widget;
}

// Turns the outcome of a key check into the sentence for lblKey. A file that was fetched needs
// only its address; the other outcomes add the check's detail in brackets.
QString checkedText(const KeyFileCheck &check)
{
    const QString url = check.shownUrl();
    switch (check.verdict()) {
    case KeyFileCheck::Verdict::Matches:
        return QStringLiteral("The key file %1 holds the key.").arg(url);
    case KeyFileCheck::Verdict::Differs:
        return QStringLiteral("The key file %1 does not hold the key.").arg(url);
    case KeyFileCheck::Verdict::Missing:
        return QStringLiteral("The key file %1 is not there (%2).").arg(url, check.detail());
    // Pending shares the wording of Unreachable. With no default label, a compiler that warns
    // about unhandled enum values will point here when a verdict is added.
    case KeyFileCheck::Verdict::Unreachable:
    case KeyFileCheck::Verdict::Pending:
        break;
    }
    return QStringLiteral("The key file %1 could not be fetched (%2).").arg(url, check.detail());
}

} // namespace

// The callback is stored and called later from the button handlers, so whatever it captures has to
// outlive this window.
frmPages::frmPages(clsMain &core, std::function<SiteProfile()> site, QWidget *parent)
    : QDialog(parent)
    , m_core(core)
    , m_site(std::move(site))
{
    setObjectName(QStringLiteral("frmPages"));
    setWindowTitle(QStringLiteral("Pages"));
    // The reading and the model must exist before the builders run: buildPages hands the model to
    // the view, and showCount asks both. As children of the dialog they are deleted with it.
    m_reading = new PagesReading(m_core, this);
    m_model = new PagesTableModel(this);
    connect(m_reading, &PagesReading::progress, this, &frmPages::onReadProgress);
    connect(m_reading, &PagesReading::finished, this, &frmPages::onReadFinished);

    auto *layout = new QVBoxLayout(this);
    buildSource();
    buildPages();
    buildKey();
    // The builders leave their group boxes to be found by object name. A name changed on one side
    // only would make findChild return null here.
    layout->addWidget(findChild<QGroupBox *>(QStringLiteral("fraSource")));
    layout->addWidget(findChild<QGroupBox *>(QStringLiteral("fraPages")), 1);
    layout->addWidget(findChild<QGroupBox *>(QStringLiteral("fraKey")));

    cmdSubmit = named(new QPushButton(QStringLiteral("S&ubmit pages"), this), "cmdSubmit",
                      QStringLiteral("Submit pages"));
    connect(cmdSubmit, &QPushButton::clicked, this, &frmPages::cmdSubmit_Click);
    cmdClose =
        named(new QPushButton(QStringLiteral("Cl&ose"), this), "cmdClose", QStringLiteral("Close"));
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSubmit);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);

    // Each call links just one pair, so the calls form a chain from the first radio button to
    // Close; a new widget has to be linked in between its neighbours.
    setTabOrder(optSitemap, optList);
    setTabOrder(optList, txtSource);
    setTabOrder(txtSource, cmdBrowse);
    setTabOrder(cmdBrowse, cmdRead);
    setTabOrder(cmdRead, lvwPages);
    setTabOrder(lvwPages, chkChanged);
    setTabOrder(chkChanged, cmdNewKey);
    setTabOrder(cmdNewKey, cmdSaveKey);
    setTabOrder(cmdSaveKey, cmdCheckKey);
    setTabOrder(cmdCheckKey, cmdSubmit);
    setTabOrder(cmdSubmit, cmdClose);
    // Where the session says its pages come from, as the command line reads them.
    const SessionPages source = SitePages::source(m_core);
    // A list takes precedence: if the session names both a list and a sitemap, the box shows the
    // list and List file is checked. With neither, the sitemap option stays checked over an empty
    // box.
    if (!source.list.isEmpty())
        optList->setChecked(true);
    txtSource->setText(source.list.isEmpty() ? source.sitemap : source.list);
    // The first count has to wait until here, because cmdSubmit is made only after the three
    // builders.
    showCount();
    // Room for whole addresses at first, never more than the screen has.
    const int roomy = fontMetrics().averageCharWidth() * 110;
    // With letters 7 pixels wide, roomy is 770: a screen 1920 wide allows 1728, so 770 is taken,
    // while one 800 wide cuts it to 720. The minimum size hint is applied last and wins over both.
    resize(qMax(minimumSizeHint().width(),
                qMin(roomy, screen()->availableGeometry().width() * 9 / 10)),
           sizeHint().height());
}

// Defined here because the header only forward-declares KeyFileCheck, and the unique_ptr needs the
// full type to delete it.
frmPages::~frmPages() = default;

void frmPages::buildSource()
{
    auto *box = new QGroupBox(QStringLiteral("Where the pages come from"), this);
    box->setObjectName(QStringLiteral("fraSource"));
    optSitemap = named(new QRadioButton(QStringLiteral("Si&temap address"), box), "optSitemap",
                       QStringLiteral("Sitemap address"));
    // Radio buttons with the same parent exclude each other in Qt, so checking this one clears
    // optSitemap without a button group.
    optList = named(new QRadioButton(QStringLiteral("&List file"), box), "optList",
                    QStringLiteral("List file"));
    optSitemap->setChecked(true);
    auto *caption = new QLabel(QStringLiteral("&Source:"), box);
    txtSource = named(new QLineEdit(box), "txtSource", QStringLiteral("Source"));
    txtSource->setPlaceholderText(QStringLiteral("Empty: the sitemaps robots.txt names"));
    // The buddy is what makes the mnemonic in "&Source:" move the focus to the text box.
    caption->setBuddy(txtSource);
    cmdBrowse = named(new QPushButton(QStringLiteral("&Browse..."), box), "cmdBrowse",
                      QStringLiteral("Browse for a list file"));
    cmdRead = named(new QPushButton(QStringLiteral("&Read"), box), "cmdRead",
                    QStringLiteral("Read the pages"));
    prgRead = named(new QProgressBar(box), "prgRead", QStringLiteral("Reading progress"));
    // A range of 0 to 1 at value 0 draws an empty bar at rest; a range of 0 to 0 would show it as
    // busy.
    prgRead->setRange(0, 1);
    prgRead->setValue(0);
    prgRead->setTextVisible(false);
    lblRead = named(new QLabel(box), "lblRead", QStringLiteral("Reading state"));
    lblRead->setWordWrap(true);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmPages::cmdBrowse_Click);
    connect(cmdRead, &QPushButton::clicked, this, &frmPages::cmdRead_Click);

    auto *grid = new QGridLayout(box);
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(optSitemap);
    kinds->addWidget(optList);
    kinds->addStretch(1);
    grid->addLayout(kinds, 0, 0, 1, 3);
    grid->addWidget(caption, 1, 0);
    grid->addWidget(txtSource, 1, 1);
    grid->addWidget(cmdBrowse, 1, 2);
    grid->addWidget(cmdRead, 2, 0);
    grid->addWidget(prgRead, 2, 1, 1, 2);
    grid->addWidget(lblRead, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);
}

void frmPages::buildPages()
{
    auto *box = new QGroupBox(QStringLiteral("Pages"), this);
    box->setObjectName(QStringLiteral("fraPages"));
    lvwPages = named(new QTreeView(box), "lvwPages", QStringLiteral("Pages"));
    lvwPages->setModel(m_model);
    lvwPages->setRootIsDecorated(false);
    // Spares the view from measuring every row, which tells on long lists. It holds only while all
    // rows are equally high.
    lvwPages->setUniformRowHeights(true);
    lvwPages->setAlternatingRowColors(true);
    // Otherwise the last column would claim spare width that is meant for the address.
    lvwPages->header()->setStretchLastSection(false);
    // The dates and the engine take what they need; the address takes the rest.
    lvwPages->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lvwPages->header()->setSectionResizeMode(PagesTableModel::Url, QHeaderView::Stretch);
    lvwPages->setMinimumSize(fontMetrics().averageCharWidth() * 72, fontMetrics().height() * 10);
    chkChanged = named(new QCheckBox(QStringLiteral("&Changed only"), box), "chkChanged",
                       QStringLiteral("Changed only"));
    lblCount = named(new QLabel(box), "lblCount", QStringLiteral("Pages to send"));
    // Submit sends the rows shown, so the count and the button must follow each change of the
    // filter.
    connect(chkChanged, &QCheckBox::toggled, this, [this](bool on) {
        m_model->setChangedOnly(on);
        showCount();
    });

    auto *layout = new QVBoxLayout(box);
    layout->addWidget(lvwPages, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(chkChanged);
    row->addStretch(1);
    row->addWidget(lblCount);
    layout->addLayout(row);
}

void frmPages::buildKey()
{
    auto *box = new QGroupBox(QStringLiteral("The site's key"), this);
    box->setObjectName(QStringLiteral("fraKey"));
    cmdNewKey = named(new QPushButton(QStringLiteral("&New key"), box), "cmdNewKey",
                      QStringLiteral("New key"));
    cmdSaveKey = named(new QPushButton(QStringLiteral("Sa&ve key file..."), box), "cmdSaveKey",
                       QStringLiteral("Save key file"));
    cmdCheckKey = named(new QPushButton(QStringLiteral("C&heck key"), box), "cmdCheckKey",
                        QStringLiteral("Check key"));
    lblKey = named(new QLabel(box), "lblKey", QStringLiteral("Key state"));
    lblKey->setWordWrap(true);
    // Lets the user copy the key file's address or path out of the message.
    lblKey->setTextInteractionFlags(Qt::TextSelectableByMouse);
    connect(cmdNewKey, &QPushButton::clicked, this, &frmPages::cmdNewKey_Click);
    connect(cmdSaveKey, &QPushButton::clicked, this, &frmPages::cmdSaveKey_Click);
    connect(cmdCheckKey, &QPushButton::clicked, this, &frmPages::cmdCheckKey_Click);

    auto *layout = new QVBoxLayout(box);
    auto *row = new QHBoxLayout;
    row->addWidget(cmdNewKey);
    row->addWidget(cmdSaveKey);
    row->addWidget(cmdCheckKey);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(lblKey);
}

void frmPages::cmdBrowse_Click()
{
    Prompt::FileRequest request;
    request.caption = QStringLiteral("List file");
    request.filter = QStringLiteral("Text files (*.txt);;All files (*)");
    const QString path = Prompt::fileName(this, request);
    if (path.isEmpty())
        return;
    txtSource->setText(path);
    // Choosing a file switches to list mode, or cmdRead_Click would take the path for a sitemap
    // address.
    optList->setChecked(true);
}

void frmPages::cmdRead_Click()
{
    // Only one of the two fields is filled. An empty sitemap is let through, as the placeholder
    // promises, but an empty list name is refused before any state changes.
    SessionPages source;
    const QString text = txtSource->text().trimmed();
    if (optList->isChecked())
        source.list = text;
    else
        source.sitemap = text;
    if (optList->isChecked() && text.isEmpty()) {
        Prompt::message(this, QStringLiteral("Please name the list file to read."),
                        Prompt::Icon::Exclamation);
        return;
    }
    // Stays disabled until onReadFinished, so a second reading cannot be started from here while
    // one is going.
    cmdRead->setEnabled(false);
    prgRead->setRange(0, 0); // how many files there are is known only at the end
    lblRead->setText(QStringLiteral("Reading..."));
    // The old rows go at once, and the count that follows closes Submit, so pages of the previous
    // source cannot be sent during the new reading.
    m_model->setRows({});
    showCount();
    // Started last, so that even a reading that ended at once would find the widgets already in
    // their reading state and not have its result overwritten.
    m_reading->start(m_site().URL, source);
}

void frmPages::onReadProgress(int files, int pages)
{
    lblRead->setText(QStringLiteral("Reading: %1 files, %2 pages so far.").arg(files).arg(pages));
}

void frmPages::onReadFinished()
{
    // Leaving the 0 to 0 range stops the busy display, and 1 of 1 then draws the bar full.
    prgRead->setRange(0, 1);
    prgRead->setValue(1);
    cmdRead->setEnabled(true);
    const PagesResult &result = m_reading->result();
    m_model->setRows(m_reading->rows());
    // With 120 pages, 3 files and 4 addresses off the host, the label reads "120 pages from 3
    // files. 4 off the site's host left out.", followed by the problems, each after a space.
    QString text = QStringLiteral("%1 pages from %2 %3.")
                       .arg(result.pages.size())
                       .arg(result.files)
                       .arg(result.files == 1 ? QStringLiteral("file") : QStringLiteral("files"));
    if (result.offHost > 0)
        text += QStringLiteral(" %1 off the site's host left out.").arg(result.offHost);
    for (const QString &problem : result.problems)
        text += u' ' + problem;
    lblRead->setText(text);
    // Has to follow setRows, and opens Submit only if the reading no longer counts itself as
    // reading when it emits finished.
    showCount();
}

// Must be called after every change to the rows or the filter, since nothing else updates the
// label or the button. Submit needs at least one shown row and no reading in progress.
void frmPages::showCount()
{
    lblCount->setText(QStringLiteral("Pages to send: %1").arg(m_model->shownCount()));
    cmdSubmit->setEnabled(m_model->shownCount() > 0 && !m_reading->isReading());
    cmdSubmit->setToolTip(QStringLiteral("Sends the pages shown to %1 in batches.")
                              .arg(m_core.pagesEngines().join(QStringLiteral(", "))));
}

void frmPages::pagesSent()
{
    // Nothing is redrawn here: the table and the label are filled in onReadFinished, which answers
    // the reading's finished signal.
    m_reading->rejudge();
}

void frmPages::cmdSubmit_Click()
{
    // The key is only tested here and does not travel with the signal; the receiver takes it from
    // the profile itself.
    if (!KeyFileCheck::isValidKey(m_site().Password.trimmed())) {
        Prompt::message(this, kNoKey, Prompt::Icon::Exclamation);
        return;
    }
    QList<PageToSend> pages;
    pages.reserve(m_model->shownCount());
    // Counts through the filtered rows, so with "Changed only" checked the unchanged pages stay
    // out. Address and date are copied into a list of its own, which a later reading or filter
    // change does not touch.
    for (int row = 0; row < m_model->shownCount(); ++row) {
        const PageRow &page = m_model->shownRow(row);
        pages.append({page.url, page.lastmod});
    }
    Q_EMIT submitRequested(pages);
}

void frmPages::cmdNewKey_Click()
{
    const QString key = SitePages::newKey();
    // The key is handed over before the label speaks of it. It replaces whatever the Password box
    // held, and the other key buttons see it through m_site from then on.
    Q_EMIT keyMade(key);
    lblKey->setText(QStringLiteral("A new key of %1 characters is in the Password box. Save its "
                                   "key file and upload it to the site's root.")
                        .arg(key.size()));
}

void frmPages::cmdSaveKey_Click()
{
    const QString key = m_site().Password.trimmed();
    if (!KeyFileCheck::isValidKey(key)) {
        Prompt::message(this, kNoKey, Prompt::Icon::Exclamation);
        return;
    }
    Prompt::FileRequest request;
    // The user picks only a folder; the file's name is settled by saveKeyFile, which reports the
    // full path back for the label.
    request.folder = true;
    request.caption = QStringLiteral("Folder for the key file");
    const QString folder = Prompt::fileName(this, request);
    if (folder.isEmpty())
        return;
    QString path;
    QString error;
    if (!SitePages::saveKeyFile(folder, key, &path, &error)) {
        Prompt::message(this, QStringLiteral("The key file could not be saved: %1").arg(error),
                        Prompt::Icon::Exclamation);
        return;
    }
    lblKey->setText(QStringLiteral("Saved %1. Upload it to the site's root.").arg(path));
}

void frmPages::cmdCheckKey_Click()
{
    // One copy of the profile serves the whole check, so the address and the key belong to the
    // same moment.
    const SiteProfile site = m_site();
    const QString key = site.Password.trimmed();
    if (!KeyFileCheck::isValidKey(key)) {
        lblKey->setText(QStringLiteral("The Password box holds no key of 8 to 128 letters, "
                                       "digits and dashes."));
        return;
    }
    // Each check gets a fresh object, and the assignment deletes one that might still be held.
    m_keyCheck = m_core.newKeyFileCheck();
    connect(m_keyCheck.get(), &KeyFileCheck::finished, this, &frmPages::onKeyChecked);
    // A start that is refused brings no result to wait for: the object is dropped and the button,
    // not yet disabled, can be pressed again.
    if (!m_keyCheck->start(site.URL, key)) {
        m_keyCheck.reset();
        lblKey->setText(QStringLiteral("The site's URL is no http or https address."));
        return;
    }
    cmdCheckKey->setEnabled(false);
    lblKey->setText(QStringLiteral("Checking the key file..."));
}

void frmPages::onKeyChecked()
{
    lblKey->setText(checkedText(*m_keyCheck));
    cmdCheckKey->setEnabled(true);
    // The release empties the pointer so that the object is not deleted a second time, and
    // deleteLater waits for the event loop, so the sender still exists when its emit returns.
    m_keyCheck.release()->deleteLater(); // inside its own signal
}
