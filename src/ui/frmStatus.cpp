#include "ui/frmStatus.h"

#include "app/clsMain.h"
#include "ui/AccessibleNames.h"
#include "ui/CentreWindow.h"
#include "ui/HtmlView.h"
#include "ui/Prompt.h"
#include "ui/ScreenFit.h"
#include "ui/StatusPictures.h"
#include "ui/StatusReportView.h"
#include "ui/StatusRowsPacer.h"
#include "ui/StatusSortProxy.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Sizes are given in twips at the classic 15 twips a pixel for an 8-point font, and grow with
// the font the window actually has.
int twips(const QWidget &widget, int value)
{
    const qreal scale = widget.fontMetrics().height() / 13.0;
    return qRound(value / 15.0 * qMax<qreal>(1.0, scale));
}

// The Reason column holds its longest everyday words whole.
int reasonWidth(const QWidget &widget)
{
    return widget.fontMetrics().horizontalAdvance(QStringLiteral("time-out after 30 s"))
        + widget.fontMetrics().averageCharWidth() * 3;
}

// The width a row of the list needs for its picture and the whole of name.
int rowWidth(const QTreeView &view, const QString &name)
{
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.text = name;
    option.icon = StatusPictures::statusIcon(QStringLiteral("Submitting"));
    const int icon = view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
    option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(icon, icon);
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    return view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &view).width();
}

} // namespace

frmStatus::frmStatus(clsMain &core, QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_core(core)
{
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QStringLiteral("Submission Status"));

    // A history that could not be kept never stops the run: it is said once, after the step
    // that found it.
    connect(
        &core, &clsMain::historyNotKept, this,
        [this](const QString &message) {
            Prompt::message(this, message, Prompt::Icon::Exclamation);
        },
        Qt::QueuedConnection);
    m_reportView = new StatusReportView(core, this);
    connect(m_reportView, &StatusReportView::closeClicked, this, &QWidget::close);
    connect(m_reportView, &StatusReportView::retryClicked, this,
            [this] { Q_EMIT retryRequested(m_retryEngines); });

    m_paintFrame.setInterval(40);
    connect(&m_paintFrame, &QTimer::timeout, this, [this] {
        showRows();
        setUpdatesEnabled(true);
        repaint();
        setUpdatesEnabled(false);
    });
    m_answerFrame.setSingleShot(true);
    m_answerFrame.setInterval(40);
    connect(&m_answerFrame, &QTimer::timeout, this, &frmStatus::loadAnswer);

    m_views = new QStackedLayout;
    m_views->addWidget(makeRunView());
    m_views->addWidget(m_reportView);

    m_statusBar1 = new QStatusBar(this);
    m_statusBar1->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar1->setSizeGripEnabled(false);
    // Panels of a fixed size: their texts change with every engine, and a panel that kept its
    // size to its text would lay the whole window out again each time.
    const std::array<int, 3> widths = {twips(*this, 5200), twips(*this, 2300), twips(*this, 1300)};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(m_statusBar1);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        m_panels[i]->setFixedSize(widths[i], fontMetrics().height() + 4);
        m_statusBar1->addWidget(m_panels[i]);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 4);
    body->addLayout(m_views);
    layout->addLayout(body, 1);
    layout->addWidget(m_statusBar1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The load: the list's columns, the welcome page, the copy and save buttons off.
    m_listView1->setColumnWidth(0, qRound(twips(*this, 4515) / 1.5));
    m_listView1->setColumnWidth(1, twips(*this, 1200));
    m_listView1->setColumnWidth(2, reasonWidth(*this));
    // A page that cannot be written leaves the pane empty; the run goes on all the same.
    m_core.ensureWelcomePage();
    m_welcomePane->Navigate(m_core.welcomePageFile());
    showWelcome();
    m_image2->setPixmap(StatusPictures::animationFrame(0, m_image2->width()));
    setWindowIcon(QIcon(StatusPictures::animationFrame(0, 32)));

    fitToScreen();
    adjustSize();
    centreWindow(*this);
}

frmStatus::~frmStatus() = default;

void frmStatus::fitToScreen()
{
    // On a small screen (a large scale) the page pane gives up width first, then the list's
    // engine column and the status bar's first panel, each down to half; a screen that holds
    // the window changes nothing.
    int excess = ScreenFit::excessWidth(*this);
    if (excess <= 0)
        return;
    const int pane = m_welcomePane->minimumWidth();
    const int paneCut = qMin(excess, pane / 2);
    // Fixed, and no preferred width of their own: the window takes its panes' preferred
    // widths, not their least ones.
    for (HtmlView *view : {m_welcomePane, m_answerPane}) {
        view->setFixedWidth(pane - paneCut);
        view->setSizePolicy(QSizePolicy::Ignored, view->sizePolicy().verticalPolicy());
    }
    excess -= paneCut;
    const int column = m_listView1->columnWidth(0);
    const int columnCut = qMin(excess, column / 2);
    m_listView1->setColumnWidth(0, column - columnCut);
    m_listView1->setMinimumWidth(m_listView1->minimumWidth() - columnCut);
    const int panel = m_panels[0]->width();
    const int barCut = qMin(ScreenFit::excessWidth(*this), panel / 2);
    if (barCut > 0)
        m_panels[0]->setFixedWidth(panel - barCut);
}

void frmStatus::fitRowNames(const QStringList &names)
{
    // The engine column takes what its longest name needs from the list's room to spare (a
    // scroll bar's width kept free), then from the page panes, down to three quarters of their
    // width: the window keeps its width, and one already fitted to a small screen gives none.
    int wanted = 0;
    for (const QString &name : names)
        wanted = qMax(wanted, rowWidth(*m_listView1, name));
    const int need = wanted - m_listView1->columnWidth(0);
    if (need <= 0)
        return;
    layout()->activate();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_listView1);
    const int room = m_listView1->width() - 2 * m_listView1->frameWidth() - bar
        - m_listView1->header()->length();
    const int fromRoom = qBound(0, room, need);
    const int pane = m_welcomePane->width();
    const int fromPanes = qBound(0, pane - twips(*this, 4275) * 3 / 4, need - fromRoom);
    if (fromPanes > 0) {
        for (HtmlView *view : {m_welcomePane, m_answerPane}) {
            view->setFixedWidth(pane - fromPanes);
            view->setSizePolicy(QSizePolicy::Ignored, view->sizePolicy().verticalPolicy());
        }
        m_listView1->setMinimumWidth(m_listView1->width() + fromPanes);
    }
    m_listView1->setColumnWidth(0, m_listView1->columnWidth(0) + fromRoom + fromPanes);
}

QWidget *frmStatus::makeRunView()
{
    m_runView = new QWidget(this);
    m_runView->setObjectName(QStringLiteral("Frame1_0"));

    m_rows = new StatusRowsPacer(this);
    m_sorted = new StatusSortProxy(this);
    m_sorted->setSourceModel(m_rows);
    m_listView1 = new QTreeView(m_runView);
    m_listView1->setObjectName(QStringLiteral("ListView1"));
    m_listView1->setRootIsDecorated(false);
    m_listView1->setItemsExpandable(false);
    m_listView1->setUniformRowHeights(true);
    m_listView1->setAllColumnsShowFocus(true);
    m_listView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listView1->setModel(m_sorted);
    // Wider by the Reason column, so that the engine and status columns keep their widths.
    m_listView1->setMinimumSize(twips(*this, 4515) + reasonWidth(*this), twips(*this, 4785));
    m_listView1->header()->setSectionsClickable(true);
    m_listView1->header()->setStretchLastSection(false);
    connect(m_listView1->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_sorted->columnClick(column);
        m_listView1->header()->setSortIndicatorShown(true);
        m_listView1->header()->setSortIndicator(m_sorted->sortColumn(), m_sorted->sortOrder());
    });

    m_answerPane = new HtmlView(m_runView);
    m_answerPane->setObjectName(QStringLiteral("WebBrowser1_0"));
    m_welcomePane = new HtmlView(m_runView);
    m_welcomePane->setObjectName(QStringLiteral("WebBrowser1_2"));
    AccessibleNames::name(*m_listView1, QStringLiteral("Submitted engines"),
                          QStringLiteral("Each engine of the run with its status: Submitting, "
                                         "Success or Unsuccess, and the reason its answer gave."));
    AccessibleNames::name(*m_answerPane, QStringLiteral("Answer page"),
                          QStringLiteral("The page the last engine answered with."));
    AccessibleNames::name(*m_welcomePane, QStringLiteral("Welcome page"));
    m_welcomePane->setMinimumSize(twips(*this, 4275), twips(*this, 4815));
    m_panes = new QStackedLayout;
    m_panes->addWidget(m_welcomePane);
    m_panes->addWidget(m_answerPane);

    auto *top = new QHBoxLayout;
    top->addWidget(m_listView1);
    top->addLayout(m_panes);

    const std::array<QString, 3> captions = {QStringLiteral("&Stop"), QStringLiteral("S&kip"),
                                             QStringLiteral("&Pause")};
    auto *bottom = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        m_command1[i] = new QPushButton(captions[i], m_runView);
        m_command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // The run decides what a click does and what each button reads next.
        connect(m_command1[i], &QPushButton::clicked, this, [this, i] {
            if (m_run)
                m_run->clickCommand1(i);
            else if (m_pagesRun)
                pagesCommand(i);
        });
        bottom->addWidget(m_command1[i]);
    }
    // Each button keeps one size for all its captions.
    const std::array<QStringList, 3> allCaptions = {QStringList {"&Stop", "&Close"},
                                                    QStringList {"S&kip"},
                                                    QStringList {"&Pause", "Con&tiune"}};
    for (int i = 0; i < 3; ++i) {
        QSize size;
        for (const QString &caption : allCaptions[i]) {
            m_command1[i]->setText(caption);
            size = size.expandedTo(m_command1[i]->sizeHint());
        }
        m_command1[i]->setText(captions[i]);
        m_command1[i]->setFixedSize(size);
    }
    m_image2 = new QLabel(m_runView);
    m_image2->setObjectName(QStringLiteral("Image2"));
    const int picture = m_command1[0]->sizeHint().height() + 8;
    m_image2->setFixedSize(picture, picture);
    AccessibleNames::name(*m_image2, QStringLiteral("Run animation"));
    bottom->addSpacing(12);
    bottom->addWidget(m_image2);
    bottom->addStretch(1);

    auto *layout = new QVBoxLayout(m_runView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    return m_runView;
}

void frmStatus::startRun(const SiteProfile &profile)
{
    if (m_unloaded || m_run || m_pagesRun)
        return;
    m_profile = profile;
    m_views->setCurrentWidget(m_runView);
    SubmissionRun &run = m_core.startRun(profile);
    m_run = &run;
    m_rows->setSource(&run.statusList());

    connect(&run, &SubmissionRun::changed, this, &frmStatus::showRun);
    connect(&run, &SubmissionRun::statusRowAdded, this, &frmStatus::statusRowAdded);
    connect(&run, &SubmissionRun::closeRequested, this, &QWidget::close);
    // The box and the report are shown from the event loop, never from inside the HTTP
    // client's state handler that ended the run.
    connect(&run, &SubmissionRun::runEnded, this, &frmStatus::runEnded, Qt::QueuedConnection);
    connect(&run, &SubmissionRun::runStopped, this, &frmStatus::runStopped, Qt::QueuedConnection);
    connect(&run, &SubmissionRun::submittingError, this, &frmStatus::submittingError,
            Qt::QueuedConnection);
    if (AnswerPage *page = m_core.answerPage()) {
        connect(page, &AnswerPage::answerShown, this, &frmStatus::showAnswer);
        connect(page, &AnswerPage::answerHidden, this, &frmStatus::showWelcome);
    }

    // The first row was added before the signals were connected; a run with nothing to send
    // may already have ended.
    for (int row = 1; row <= run.statusList().rowCount(); ++row)
        statusRowAdded(row);
    showRun();
    if (run.isEnded())
        QMetaObject::invokeMethod(this, &frmStatus::runEnded, Qt::QueuedConnection);
}

void frmStatus::paceRepaints(bool running)
{
    // While engines go by faster than anyone can read, the window is drawn a frame at a time
    // (25 a second) instead of after every change; otherwise it is drawn as usual.
    if (running && !m_paintFrame.isActive()) {
        setUpdatesEnabled(false);
        m_paintFrame.start();
    } else if (!running && m_paintFrame.isActive()) {
        m_paintFrame.stop();
        setUpdatesEnabled(true);
    }
    if (!running)
        showRows();
}

void frmStatus::showRows()
{
    m_rows->sync();
    if (m_selectRow == 0 || (!m_run && !m_pagesRun))
        return;
    // The row of the engine being submitted is the selected one.
    const QModelIndex shown = m_sorted->mapFromSource(m_rows->index(m_selectRow - 1, 0));
    m_selectRow = 0;
    m_listView1->setCurrentIndex(shown);
    m_listView1->scrollTo(shown);
}

void frmStatus::showRun()
{
    paceRepaints(m_run && m_run->isRunning() && !m_unloaded);
    if (!m_run)
        return;
    for (int i = 0; i < 3; ++i) {
        m_panels[i]->setText(m_run->panel(i + 1));
        m_command1[i]->setText(m_run->caption(i));
        m_command1[i]->setEnabled(m_run->isEnabled(i));
    }
    const int frame = m_run->animationFrame();
    if (frame != m_shownFrame) {
        m_shownFrame = frame;
        m_image2->setPixmap(StatusPictures::animationFrame(frame, m_image2->width()));
        setWindowIcon(QIcon(StatusPictures::animationFrame(frame, 32)));
    }
}

void frmStatus::statusRowAdded(int row)
{
    m_selectRow = row;
    if (!m_paintFrame.isActive())
        showRows();
}

void frmStatus::showAnswer(const QString &path)
{
    // Answers can come faster than anyone reads them: the pane takes the latest one at most
    // once a frame.
    m_answerFile = path;
    if (!m_answerFrame.isActive())
        m_answerFrame.start();
}

void frmStatus::loadAnswer()
{
    if (m_answerFile.isEmpty())
        return;
    // The page is written when it is to be seen, at most once a frame.
    AnswerPage *page = m_core.answerPage();
    if (!page || !page->writePage())
        return;
    m_panes->setCurrentWidget(m_answerPane);
    // The same file serves every engine: read it again.
    m_answerPane->Navigate(m_answerFile);
    m_answerFile.clear();
}

void frmStatus::showWelcome()
{
    m_answerFrame.stop();
    m_answerFile.clear();
    m_panes->setCurrentWidget(m_welcomePane);
}

void frmStatus::runEnded()
{
    if (m_unloaded || !m_run)
        return;
    Prompt::message(this, QStringLiteral("Submission done !"), Prompt::Icon::None);
    // The window may have been closed while the box was up.
    if (m_unloaded || !m_run)
        return;
    showReport();
}

void frmStatus::runStopped()
{
    if (m_unloaded || !m_run)
        return;
    showReport();
}

void frmStatus::showReport()
{
    m_reportView->showHtmlReport(m_profile);
    // A pages run is sent again from the Pages window, where "changed only" leaves out what
    // was accepted.
    m_retryEngines = m_pagesRun ? QStringList() : m_core.lastRunToRetry().names;
    m_reportView->setRetryEnabled(!m_retryEngines.isEmpty());
    m_views->setCurrentWidget(m_reportView);
}

void frmStatus::submittingError()
{
    if (m_unloaded || !m_run)
        return;
    Prompt::message(this, QStringLiteral("Submitting error"), Prompt::Icon::Exclamation,
                    QMessageBox::Ok, QStringLiteral("Main - Submitting"));
}

void frmStatus::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_unloaded)
        return;
    // A run still going ends here, as Stop would but without a report: no request goes out for
    // a window that is gone.
    m_unloaded = true;
    paceRepaints(false);
    if (m_run)
        disconnect(m_run, nullptr, this, nullptr);
    if (m_pagesRun)
        disconnect(m_pagesRun, nullptr, this, nullptr);
    if (AnswerPage *page = m_core.answerPage())
        disconnect(page, nullptr, this, nullptr);
    m_run = nullptr;
    if (m_pagesRun) {
        m_pagesRun = nullptr;
        m_core.endPagesRun();
    }
    m_core.endRun();
    Q_EMIT unloaded();
}
