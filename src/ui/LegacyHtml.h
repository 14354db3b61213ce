#pragma once

#include <QString>

// Pages written for the browsers of their day (the welcome page, answer pages) read by the HTML
// view as such a browser reads them: colour attributes without "#" ("bgcolor= FFFFF0") or in
// any other loose form are turned into the "#rrggbb" the view understands.
namespace LegacyHtml {

// The colour a browser makes of an attribute value; empty when it makes none.
QString colourValue(QStringView value);

// The page with every colour attribute of its tags in the "#rrggbb" form; the rest of the page
// is kept as it is.
QString forView(const QString &html);

} // namespace LegacyHtml
