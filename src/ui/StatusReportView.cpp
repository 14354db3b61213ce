/*
 * One report is offered in two forms, an HTML page and a plain text, stacked so that one shows at
 * a time. showHtmlReport comes first: it stores the profile, has the core write the page and shows
 * it. The text is built from that stored profile when the user first switches to it, and copying
 * and saving work on this text, so their buttons are enabled only while it is showing. Closing and
 * retrying are passed on as signals for the owner to act on.
 */
#include "ui/StatusReportView.h"

#include "app/clsMain.h"
#include "ui/AccessibleNames.h"
#include "ui/HtmlView.h"
#include "ui/Prompt.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// These two captions also hold the state: toggleFormat compares the button's caption with
// kTextFormat to learn which form is showing. Changing the caption elsewhere would break the
// switch.
const QString kTextFormat = QStringLiteral("&Text Format");
const QString kHtmlFormat = QStringLiteral("&HTML Format");

// The hourglass for one step, back to normal however the step ends.
struct BusyPointer {
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and take away an override set by someone else,
    // since Qt keeps overrides on a stack.
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

} // namespace

StatusReportView::StatusReportView(clsMain &core, QWidget *parent)
    : QWidget(parent)
    , m_core(core)
{
    setObjectName(QStringLiteral("Frame1_1"));

    m_txtReport = new QPlainTextEdit(this);
    m_txtReport->setObjectName(QStringLiteral("txtReport"));
    m_txtReport->setReadOnly(true);
    m_txtReport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The report is laid out in lines and tabbed columns: a long line scrolls, never folds.
    m_txtReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_txtReport->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont bold = m_txtReport->font();
    bold.setPointSizeF(9.75);
    bold.setBold(true);
    m_txtReport->setFont(bold);
    // Tabs a little wider than the labels they follow, as the report lays them out.
    m_txtReport->setTabStopDistance(QFontMetricsF(bold).horizontalAdvance(u'x') * 8);

    m_webBrowser1 = new HtmlView(this);
    m_webBrowser1->setObjectName(QStringLiteral("WebBrowser1_1"));
    AccessibleNames::name(*m_webBrowser1, QStringLiteral("HTML report"));
    AccessibleNames::name(*m_txtReport, QStringLiteral("Text report"));

    // Made without a parent; addLayout below takes ownership. The first widget added becomes the
    // current one, so the HTML view is in front from the start.
    m_reports = new QStackedLayout;
    m_reports->addWidget(m_webBrowser1);
    m_reports->addWidget(m_txtReport);

    // The position here is the index that cmdReportClick switches on: 0 closes, 1 toggles, 2
    // copies, 3 saves. A new order must be made in both places, and in the layout below.
    const std::array<QString, 4> captions = {QStringLiteral("&Close"), kTextFormat,
                                             QStringLiteral("&Copy to Clipboard"),
                                             QStringLiteral("&Save/Print To File")};
    auto *buttons = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_cmdReport[i] = new QPushButton(captions[i], this);
        m_cmdReport[i]->setObjectName(QStringLiteral("cmdReport_%1").arg(i));
        // i is captured by value, so each button keeps its own index after the loop has ended.
        connect(m_cmdReport[i], &QPushButton::clicked, this, [this, i] { cmdReportClick(i); });
    }
    m_cmdRetryFailed = new QPushButton(QStringLiteral("&Retry failed"), this);
    m_cmdRetryFailed->setObjectName(QStringLiteral("cmdRetryFailed"));
    m_cmdRetryFailed->setEnabled(false);
    // Signal to signal: the click goes straight out, and the view does no retrying itself.
    connect(m_cmdRetryFailed, &QPushButton::clicked, this, &StatusReportView::retryClicked);
    // Close at the left, the retry beside it, the toggle in the middle, copy beside it, save
    // at the right.
    buttons->addWidget(m_cmdReport[0]);
    buttons->addWidget(m_cmdRetryFailed);
    buttons->addStretch(1);
    buttons->addWidget(m_cmdReport[1]);
    buttons->addWidget(m_cmdReport[2]);
    buttons->addStretch(1);
    buttons->addWidget(m_cmdReport[3]);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_reports, 1);
    layout->addLayout(buttons);

    // There is no text to copy or save until toggleFormat has built it.
    m_cmdReport[2]->setEnabled(false);
    m_cmdReport[3]->setEnabled(false);
}

void StatusReportView::showHtmlReport(const SiteProfile &profile)
{
    m_profile = profile;
    QString path;
    // Read once, so that the written file and the page shown from memory when writing fails carry
    // the same date.
    const QString date = m_core.reportDate();
    {
        // The inner block ends the wait cursor before a message box can open.
        BusyPointer busy;
        path = m_core.Report(profile, date);
    }
    if (path.isEmpty()) {
        Prompt::message(this,
                        QStringLiteral("The report could not be written to the program directory."),
                        Prompt::Icon::Exclamation);
        // The report is in memory: it is shown all the same.
        m_webBrowser1->showPage(m_core.getReportHtml(profile, date));
    } else {
        m_webBrowser1->Navigate(path);
    }
    // The caption names the form a click leads to, not the one showing. All three buttons are set
    // again because the view may have been left on the text.
    m_cmdReport[1]->setText(kTextFormat);
    m_cmdReport[2]->setEnabled(false);
    m_cmdReport[3]->setEnabled(false);
    m_reports->setCurrentWidget(m_webBrowser1);
}

void StatusReportView::setRetryEnabled(bool enabled)
{
    m_cmdRetryFailed->setEnabled(enabled);
}

void StatusReportView::cmdReportClick(int index)
{
    switch (index) {
    case 0:
        Q_EMIT closeClicked();
        break;
    case 1:
        toggleFormat();
        break;
    case 2:
        copyText();
        break;
    case 3:
        saveText();
        break;
    }
}

void StatusReportView::toggleFormat()
{
    if (m_cmdReport[1]->text() == kTextFormat) {
        // Built once per window: later switches show the same text again.
        if (m_reportText.isNull()) {
            // A null string means not built yet, which is why the test is isNull and not isEmpty:
            // a report that came back empty but not null would not be built again.
            m_reportText = m_core.getReportText(m_profile, m_core.reportDate());
            // replace changes the string it is called on, so it works on a copy. m_reportText
            // keeps its CR LF line ends for the clipboard and the file, while the text widget gets
            // plain LF.
            QString shown = m_reportText;
            m_txtReport->setPlainText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        }
        m_cmdReport[1]->setText(kHtmlFormat);
        m_cmdReport[2]->setEnabled(true);
        m_cmdReport[3]->setEnabled(true);
        m_reports->setCurrentWidget(m_txtReport);
    } else {
        m_cmdReport[1]->setText(kTextFormat);
        m_cmdReport[2]->setEnabled(false);
        m_cmdReport[3]->setEnabled(false);
        m_reports->setCurrentWidget(m_webBrowser1);
    }
}

void StatusReportView::copyText()
{
    // Copies the whole report, whatever is selected in the widget.
    QGuiApplication::clipboard()->setText(m_reportText);
}

void StatusReportView::saveText()
{
    // Stays disabled until the end of the method. The message boxes below run their own event
    // loop, and the button must not start a second save meanwhile.
    m_cmdReport[3]->setEnabled(false);
    {
        BusyPointer busy;
        // After one successful write, later clicks skip the writing and just open the same file
        // again.
        if (!m_reportSaved) {
            m_reportFile = m_core.saveTextReport(m_reportText);
            // A write that failed is tried again by the next use.
            m_reportSaved = !m_reportFile.isEmpty();
        }
    }
    if (m_reportSaved) {
        // The user's editor for text files.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(m_reportFile)))
            Prompt::message(
                this,
                QStringLiteral("The report was saved to ") + m_reportFile
                    + QStringLiteral(", but no text editor could be opened to show it."),
                Prompt::Icon::Exclamation);
    } else {
        Prompt::message(this,
                        QStringLiteral("The report could not be written to the program directory."),
                        Prompt::Icon::Exclamation);
    }
    m_cmdReport[3]->setEnabled(true);
}
