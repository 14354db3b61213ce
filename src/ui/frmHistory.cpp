/*
 * Fills two lists from the core: the runs once, when the window is built, and the submissions each
 * time a run is picked or a URL is searched for. Both questions go through a HistoryFilter, with
 * either the run id or the URL set, into the one SubmissionsModel, so each answer takes the place
 * of the other kind on screen. m_retryEngines belongs to the run shown and decides whether the
 * retry button can be pressed.
 */
#include "ui/frmHistory.h"

#include "app/clsMain.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString timeText(const QDateTime &time)
{
    // A time that was not recorded gives an empty cell; others are shown in the user's time zone.
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : QString();
}

QTreeWidget *newList(QWidget *parent, const QString &name, const QStringList &headers)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHeaderLabels(headers);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return list;
}

} // namespace

frmHistory::frmHistory(clsMain &core, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_core(core)
{
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(QStringLiteral("History"));
    // Closing the window deletes it, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *lblRuns = new QLabel(QStringLiteral("&Runs:"), this);
    lstRuns =
        newList(this, QStringLiteral("lstRuns"),
                {QStringLiteral("Run"), QStringLiteral("Date"), QStringLiteral("From"),
                 QStringLiteral("Site"), QStringLiteral("Success"), QStringLiteral("Unsuccess")});
    lblRuns->setBuddy(lstRuns);
    auto *lblSubmissions = new QLabel(QStringLiteral("&Engines:"), this);
    m_submissions = new SubmissionsModel(this);
    lstSubmissions = new QTreeView(this);
    lstSubmissions->setObjectName(QStringLiteral("lstSubmissions"));
    lstSubmissions->setRootIsDecorated(false);
    lstSubmissions->setUniformRowHeights(true);
    lstSubmissions->setModel(m_submissions);
    lblSubmissions->setBuddy(lstSubmissions);
    auto *lblSearch = new QLabel(QStringLiteral("&URL:"), this);
    txtSearchURL = new QLineEdit(this);
    txtSearchURL->setObjectName(QStringLiteral("txtSearchURL"));
    lblSearch->setBuddy(txtSearchURL);
    cmdSearch = new QPushButton(QStringLiteral("&Search"), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    // The mnemonic is T because the runs label already uses R; the letters R, E, U, S, T and C
    // each occur once in this window.
    cmdRetryFailed = new QPushButton(QStringLiteral("Re&try failed"), this);
    cmdRetryFailed->setObjectName(QStringLiteral("cmdRetryFailed"));
    cmdRetryFailed->setEnabled(false);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(lblSearch);
    searchRow->addWidget(txtSearchURL, 1);
    searchRow->addWidget(cmdSearch);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdRetryFailed);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(lblRuns);
    layout->addWidget(lstRuns, 1);
    layout->addWidget(lblSubmissions);
    layout->addWidget(lstSubmissions, 1);
    layout->addLayout(buttons);
    // Each call puts its second widget right after its first, so the chain is built from front to
    // back.
    setTabOrder(txtSearchURL, cmdSearch);
    setTabOrder(cmdSearch, lstRuns);
    setTabOrder(lstRuns, lstSubmissions);
    setTabOrder(lstSubmissions, cmdRetryFailed);
    setTabOrder(cmdRetryFailed, cmdClose);
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 90);

    connect(lstRuns, &QTreeWidget::currentItemChanged, this, &frmHistory::showRun);
    connect(cmdSearch, &QPushButton::clicked, this, &frmHistory::search);
    connect(txtSearchURL, &QLineEdit::returnPressed, this, &frmHistory::search);
    // The list is read at the click, not at the connection, so the signal carries the engines of
    // the run picked last.
    connect(cmdRetryFailed, &QPushButton::clicked, this,
            [this] { Q_EMIT retryRequested(m_retryEngines); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    showRuns();
}

void frmHistory::showRuns()
{
    lstRuns->clear();
    for (const LedgerRun &run : m_core.historyRuns()) {
        // Giving lstRuns as the parent appends the row, so the rows stand in the order
        // historyRuns() returns them.
        auto *item = new QTreeWidgetItem(
            lstRuns,
            {QString::number(run.id), timeText(run.startedAt), run.frontEnd, run.siteUrl,
             QString::number(run.successCount), QString::number(run.failureCount)});
        // Keeps the id as a number beside its text, for showRun() to put into its filter.
        item->setData(0, Qt::UserRole, run.id);
    }
}

void frmHistory::showRun()
{
    const QTreeWidgetItem *item = lstRuns->currentItem();
    // Cleared before anything else, so that with no current run, or no answer from
    // enginesToRetry(), the button ends up disabled instead of offering the previous run's
    // engines.
    m_retryEngines.clear();
    if (item) {
        HistoryFilter filter;
        filter.runId = item->data(0, Qt::UserRole).toLongLong();
        m_core.askHistory(*m_submissions, filter);
        fitSubmissionColumns();
        if (const auto retry = m_core.enginesToRetry(filter.runId))
            m_retryEngines = retry->names;
    }
    cmdRetryFailed->setEnabled(!m_retryEngines.isEmpty());
}

void frmHistory::search()
{
    // The text is a value of the question, never part of it.
    HistoryFilter filter;
    filter.url = txtSearchURL->text().trimmed();
    // An empty or blank field leaves the run, its engines and the retry button as they are.
    if (filter.url.isEmpty())
        return;
    // Dropping the current run calls showRun() with no item, which disables the retry button while
    // search results are shown. It also lets the same run be picked again afterwards, since
    // currentItemChanged is not sent for an item that is already current.
    lstRuns->setCurrentItem(nullptr);
    m_core.askHistory(*m_submissions, filter);
    fitSubmissionColumns();
}

void frmHistory::fitSubmissionColumns()
{
    // Measured over the rows in view only, so a page sent a hundred thousand times costs no
    // more; the last column, the page, takes what is left.
    for (int column = 0; column + 1 < m_submissions->columnCount(); ++column)
        lstSubmissions->resizeColumnToContents(column);
}
