#pragma once

#include "app/clsMain.h"

#include <QWidget>

#include <array>

class clsMain;
class HtmlView;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;

// The status window's report view: the HTML report, the text report built on the first switch
// to it, copying it, and saving it once per window and opening it in the user's editor.
class StatusReportView : public QWidget
{
    Q_OBJECT
public:
    StatusReportView(clsMain &core, QWidget *parent = nullptr);

    // Writes report.html for the run and shows it, the toggle reading "&Text Format".
    void showHtmlReport(const SiteProfile &profile);
    // "Retry failed" is offered while the run had engines that did not succeed.
    void setRetryEnabled(bool enabled);

Q_SIGNALS:
    // cmdReport(0) "&Close".
    void closeClicked();
    void retryClicked();

private:
    void cmdReportClick(int index);
    void toggleFormat();
    void copyText();
    void saveText();

    clsMain &m_core;
    SiteProfile m_profile;
    QPlainTextEdit *m_txtReport = nullptr;
    HtmlView *m_webBrowser1 = nullptr;
    QStackedLayout *m_reports = nullptr;
    std::array<QPushButton *, 4> m_cmdReport {};
    QPushButton *m_cmdRetryFailed = nullptr;
    // The text report as built, CR LF line ends and all: what is copied and saved.
    QString m_reportText;
    bool m_reportSaved = false;
    QString m_reportFile;
};
