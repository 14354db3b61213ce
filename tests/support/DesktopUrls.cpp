/*
 * Routes one scheme's desktop requests to this object's open slot, by name, until destruction.
 */
#include "DesktopUrls.h"

#include <QDesktopServices>

DesktopUrls::DesktopUrls(const QString &scheme)
    : m_scheme(scheme)
{
    QDesktopServices::setUrlHandler(m_scheme, this, "open");
}

DesktopUrls::~DesktopUrls()
{
    QDesktopServices::unsetUrlHandler(m_scheme);
}
