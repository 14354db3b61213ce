#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// Stands in for the user's desktop while it lives: records what the program asks the desktop
// to open for one scheme ("file" for the text editor, "http" for the browser).
class DesktopUrls : public QObject
{
    Q_OBJECT
public:
    explicit DesktopUrls(const QString &scheme);
    ~DesktopUrls() override;

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }

private:
    QString m_scheme;
};
