#include "ui/frmMain.h"

#include "app/clsMain.h"
#include "ui/BusyPointer.h"
#include "ui/CentreWindow.h"
#include "ui/EngineTab.h"
#include "ui/FieldHints.h"
#include "ui/IconFrames.h"
#include "ui/KeyQuestion.h"
#include "ui/ProfileTab.h"
#include "ui/Prompt.h"
#include "ui/frmSplash.h"
#include "ui/frmStatus.h"
#include "ui/frmUpdateEngines.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kNext = QStringLiteral("&Next >>");
const QString kBack = QStringLiteral("<< &Back");
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

frmMain::frmMain(clsMain &core, QWidget *parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                      | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_core(core)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quorvane"));
    setWindowIcon(IconFrames::frame(nIconFrame));

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("frmMainBackground"));
    setCentralWidget(central);

    SSTab1 = new QTabWidget(central);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    m_profileTab = new ProfileTab(SSTab1);
    m_engineTab = new EngineTab(m_core, SSTab1);
    SSTab1->addTab(m_profileTab, QStringLiteral("Web Site Description"));
    SSTab1->addTab(m_engineTab, QStringLiteral("Search Engines Selection"));

    // Left to right: Exit, then Next and Start at the right end; tab order follows.
    const QString captions[] = {QStringLiteral("&Start Submit"), kNext, QStringLiteral("&Exit")};
    for (int i = 0; i < 3; ++i) {
        Command1[i] = new QPushButton(captions[i], central);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        Command1[i]->setAutoDefault(false);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Command1[2]);
    buttons->addStretch(1);
    buttons->addWidget(Command1[1]);
    buttons->addWidget(Command1[0]);
    setTabOrder(SSTab1, Command1[2]);
    setTabOrder(Command1[2], Command1[1]);
    setTabOrder(Command1[1], Command1[0]);
    // The wider of its two captions, so the row does not move when the step changes it.
    const int stepWidth =
        std::max(Command1[1]->sizeHint().width(),
                 Command1[1]->fontMetrics().horizontalAdvance(QStringLiteral("<< Back"))
                     + Command1[1]->sizeHint().width()
                     - Command1[1]->fontMetrics().horizontalAdvance(QStringLiteral("Next >>")));
    Command1[1]->setMinimumWidth(stepWidth);

    auto *layout = new QVBoxLayout(central);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);

    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    m_hintLine = new QLabel(bar);
    m_hintLine->setObjectName(QStringLiteral("StatusBar1_Panel1"));
    bar->addWidget(m_hintLine, 1);

    m_keyQuestion = new KeyQuestion(m_core, this);
    buildMenus();
    buildHints();

    connect(SSTab1, &QTabWidget::currentChanged, this, [this] {
        if (!m_showingTab)
            wizardStep();
    });
    connect(m_engineTab, &EngineTab::selectionUpdated, this, &frmMain::onSelectionUpdated);
    connect(m_engineTab, &EngineTab::pagesRequested, this, &frmMain::showPages);

    Timer1_0.setParent(this);
    Timer1_0.setObjectName(QStringLiteral("Timer1_0"));
    Timer1_0.setInterval(300);
    connect(&Timer1_0, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    Timer1_0.start();

    // Fixed size, as laid out for the font in use.
    this->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

frmMain::~frmMain() = default;

void frmMain::buildHints()
{
    m_hints = new FieldHints(*m_hintLine, this);
    struct FieldHint {
        int field;
        const char *text;
    };
    static constexpr FieldHint fieldHints[] = {
        {0, "Title of your web site"},
        {1, "The URL address you want to submit."},
        {2, "Enter 4 to 10 'keywords' separated by comma you would like to be indexed."},
        {4, "Your full name."},
        {5, "Your contact email address"},
        {6, "Your company name, or your own name if it is personal site."},
        {7, "Your contact postal address"},
        {8, "City"},
        {9, "Your postcode"},
        {10, "State"},
        {12, "Your phone number"},
        {13, "Your fax number"},
        {14, "A short description of your Web site. Please keep to 25 words or 200 characters."},
        {16,
         "Your IndexNow key (8 to 128 letters, digits and dashes), or a password for some "
         "engines."},
    };
    for (const FieldHint &hint : fieldHints)
        m_hints->addHint(m_profileTab->mouseTarget(hint.field), QString::fromLatin1(hint.text));
    // The combo boxes have no hint of their own and leave the last one standing.
    for (int field : {3, 11, 15})
        m_hints->addQuiet(m_profileTab->fieldControl(field));
    for (int i = 0; i < SiteProfile::kFieldCount; ++i)
        m_hints->addClearing(m_profileTab->label(i));
    m_hints->addClearing(m_profileTab);
    m_hints->addClearing(centralWidget());
    m_hints->addClearing(this);

    m_hints->addHint(Command1[0], QStringLiteral("Start submitting, please wait ......"));
    m_hints->addHint(Command1[1], [this] {
        return Command1[1]->text() == kNext
            ? QStringLiteral("Go to engines selection section")
            : QStringLiteral("Back to web site information section");
    });
    m_hints->addHint(Command1[2], QStringLiteral("Exit Quorvane"));
    // The tab strip and the engine tab leave the last hint standing.
    m_hints->addQuiet(SSTab1);
    m_hints->addQuiet(m_engineTab);
}

SiteProfile frmMain::profile() const
{
    return m_profileTab->profile();
}

bool frmMain::Form_Load(frmSplash *splash)
{
    adjustSize();
    centreWindow(*this);

    m_profileTab->setProfile(m_core.loadSessionFile(m_core.defaultSessionFile()));

    QStringList categories;
    const bool categoriesRead = m_core.loadCategory(categories);
    m_profileTab->fillCategories(categories);
    if (!categoriesRead)
        Prompt::message(this, QStringLiteral("The category file is missing !"),
                        Prompt::Icon::Critical);

    // A country file that breaks off keeps the entries read before.
    QStringList countries;
    const bool countriesRead = m_core.loadCountry(countries);
    m_profileTab->fillCountries(countries);
    if (!countriesRead)
        Prompt::message(this, QStringLiteral("The country file is missing !"),
                        Prompt::Icon::Critical);

    m_core.applyPreferences();
    m_profileTab->fillWebTypes();

    m_engineTab->disableRemoveOne();
    Command1[0]->setEnabled(false);
    showTab(0);

    if (splash)
        splash->close();
    BusyPointer::restore();

    if (!m_core.engineFileExists()) {
        const QString question =
            QStringLiteral("This is the first time you run the program, you need to download the "
                           "submission data from our web site ")
            + QStringLiteral("to make Quorvane works correctly. Please make sure you have "
                             "connected to the internet now and press ")
            + QStringLiteral("'Yes' button. It will take about one minute depending on your "
                             "internet connection.")
            + kCrLf + kCrLf + QStringLiteral("Do you want to continue now?");
        if (!Prompt::ask(this, question))
            return false;
        showUpdateWindow();
    }

    // The first keystrokes go into the profile's first field.
    m_profileTab->fieldControl(0)->setFocus(Qt::OtherFocusReason);
    show();
    if (m_update) {
        // Shown after the update window, the main window would cover it: the update window is
        // kept in front, with the focus, so its outcome and its button can be seen.
        m_update->raise();
        m_update->activateWindow();
    }
    return true;
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // The unload step: the program ends whether or not the default session could be written.
    saveSessionTo(m_core.defaultSessionFile());
    event->accept();
    Q_EMIT ended();
}

void frmMain::Command1_Click(int index)
{
    switch (index) {
    case 0:
        startRun();
        break;
    case 1:
        wizardStep();
        break;
    case 2:
        close();
        break;
    default:
        break;
    }
}

void frmMain::showTab(int index)
{
    m_showingTab = true;
    SSTab1->setCurrentIndex(index);
    m_showingTab = false;
}

void frmMain::wizardStep()
{
    if (Command1[1]->text() != kNext) {
        showTab(0);
        Command1[1]->setText(kNext);
        Command1[0]->setEnabled(false);
        return;
    }
    if (!clsMain::isValidFields(profile())) {
        Prompt::message(this,
                        QStringLiteral("Please complete all the fields for correct submission."),
                        Prompt::Icon::Exclamation);
        return;
    }
    const QString category = m_profileTab->categoryText();
    const QString webType = m_profileTab->webTypeText();
    if (category != sLastCategory || webType != sLastWebType) {
        sLastCategory = category;
        sLastWebType = webType;
        BusyPointer::show();
        const bool loaded = m_core.loadEngines(sLastCategory, sLastWebType);
        BusyPointer::restore();
        if (!loaded) {
            Prompt::message(this, QStringLiteral("Error occur when loading engine data."),
                            Prompt::Icon::Exclamation);
            return;
        }
    }
    showTab(1);
    Command1[1]->setText(kBack);
    Command1[0]->setEnabled(true);
}

void frmMain::onSelectionUpdated(bool startEnabled)
{
    // The run's window empties the selection when it closes; the start button stays as it was.
    if (!m_status)
        Command1[0]->setEnabled(startEnabled);
}

// A run's status window, the one window shown while the run goes: when it unloads, the main
// window comes back and then closed() runs.
frmStatus *frmMain::openStatusWindow(std::function<void()> closed)
{
    auto *status = new frmStatus(m_core, this);
    m_status = status;
    connect(status, &frmStatus::unloaded, this, [this, status, closed = std::move(closed)] {
        m_status = nullptr;
        status->deleteLater();
        show();
        if (closed)
            closed();
    });
    return status;
}

void frmMain::startRun()
{
    if (m_core.catalogue().list().count() == 0) {
        Prompt::message(
            this,
            QStringLiteral(
                "Engine data file is missing, please re-install the program and try again."),
            Prompt::Icon::Exclamation);
        return;
    }
    const QString question =
        QStringLiteral(
            "Please make sure you have connected to the internet and press 'Yes' button.")
        + kCrLf + kCrLf + QStringLiteral("Do you want to continue ?");
    if (!m_keyQuestion->settled() && !Prompt::ask(this, question))
        return;
    // A selection with IndexNow engines has its key file checked first.
    if (m_keyQuestion->holdsBack(profile(), [this] { startRun(); }))
        return;
    BusyPointer::show();

    frmStatus *status = openStatusWindow();
    connect(status, &frmStatus::retryRequested, this, &frmMain::retryFailed);
    status->show();
    hide();
    // Pending window events run before the run starts.
    QMetaObject::invokeMethod(
        this,
        [this, status] {
            if (m_status != status)
                return;
            status->startRun(profile());
            // The run writes its connection messages into the hint line too.
            if (SubmissionRun *run = m_core.run()) {
                connect(run, &SubmissionRun::changed, this,
                        [this, run] { m_hintLine->setText(run->mainPanel()); });
                m_hintLine->setText(run->mainPanel());
            }
            BusyPointer::restore();
        },
        Qt::QueuedConnection);
}

void frmMain::showUpdateWindow()
{
    // With a window of the main window's own to stand on, the update window is its transient:
    // the window manager keeps it above the main window, also when that is shown later.
    winId();
    auto *update = new frmUpdateEngines(m_core, this);
    m_update = update;
    connect(update, &frmUpdateEngines::closed, this, [this, update] {
        if (m_update == update)
            m_update = nullptr;
        update->deleteLater();
        show();
    });
    update->show();
    // Pending window events run before the download starts.
    QMetaObject::invokeMethod(
        this,
        [this, update] {
            if (m_update == update)
                update->updateEngineData();
        },
        Qt::QueuedConnection);
}

void frmMain::Timer1_Timer()
{
    nIconFrame = nIconFrame + 1 > 5 ? 0 : nIconFrame + 1;
    setWindowIcon(IconFrames::frame(nIconFrame));
}
