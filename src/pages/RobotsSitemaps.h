#pragma once

#include <QByteArrayView>
#include <QStringList>

// The sitemap addresses a robots.txt names on its "Sitemap:" lines (the field name in any
// letter case, wherever the line stands), http and https only, each once, in file order.
QStringList robotsSitemaps(QByteArrayView robotsTxt);
