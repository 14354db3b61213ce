#pragma once

#include "pages/HostFilter.h"
#include "pages/PageEntry.h"

#include <QByteArrayView>
#include <QString>
#include <QVector>

// What a URL list held: the pages on the site's host, the rest counted.
struct UrlListFile {
    QVector<PageEntry> pages;
    int offHost = 0; // lines that are no address on the site's host, left out
    bool cut = false; // more than 50,000 addresses: only the first ones were taken
    QString error; // empty when the file was read
};

// A site's pages as a plain file lists them: one address a line; blank lines and lines starting
// with "#" are passed over. The bytes are text as the program reads every file (UTF-8, or else
// Windows-1252).
UrlListFile readUrlList(QByteArrayView bytes, const HostFilter &filter);

// The same from a file; the error names the file when it cannot be read or is too large.
UrlListFile readUrlListFile(const QString &path, const HostFilter &filter);
