#pragma once

#include <QString>
#include <QTextBrowser>

// Shows a local HTML file (answer page, welcome page, report) and nothing else: it loads no
// resource from anywhere, and a click on an http or https link goes to the user's browser.
class HtmlView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HtmlView(QWidget *parent = nullptr);

    // Reads the file at localFilePath now and shows it; a file that cannot be read shows an
    // empty page.
    void Navigate(const QString &localFilePath);
    // Shows the current content of the file last navigated to.
    void Refresh();
    // Shows a page held in memory (one whose file could not be written); Refresh then shows
    // the last file navigated to again.
    void showPage(const QString &html);

    QString currentFile() const { return m_path; }

    // Pages come from remote servers: images, style sheets and the like are never fetched.
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void openLink(const QUrl &url);

    QString m_path;
};
