#pragma once

#include <QString>
#include <QStringList>

// How an engine takes many pages in one request: read from the engine's section of the
// request-data file (keys BatchMethod, BatchAction, BatchData), so an update can change it while
// the engine's record, and with it the one-URL request, stays as it is.
struct BatchForm {
    QString method; // "JSON": a POST of the filled template as application/json
    QString action;
    QString data; // template with <host>, <password>, <keylocation> and <urllist>

    // True when the engine has a batch form this program can send.
    bool isUsable() const;
    bool operator==(const BatchForm &) const = default;
};

// The values one batch's template is filled with.
struct BatchValues {
    QString host;
    QString key;
    QString keyLocation;
    QStringList urls;
};

namespace BatchForms {

inline constexpr char16_t kJsonMethod[] = u"JSON";
inline constexpr char kJsonContentType[] = "application/json; charset=utf-8";

// True for the method word "JSON" in any letter case of its ASCII letters.
bool isJsonMethod(const QString &method);

// The engine's batch form from the request-data file; empty fields where it has none.
BatchForm read(const QString &requestDataFile, const QString &engineName);

// The template with each placeholder replaced once by its value as a JSON string literal
// (<urllist>: the literals joined by ","), in UTF-8 as it is sent; values are not scanned again,
// so a page address that spells a placeholder stays as it is. Unknown placeholders are left
// untouched.
QByteArray fill(const QString &data, const BatchValues &values);

} // namespace BatchForms
