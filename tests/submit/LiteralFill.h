#pragma once

#include <QString>

#include <functional>

// The template filling rule followed step by step on the whole text, with the same bounds as
// the program's: the slow reference its single pass is compared with.
inline QString literalFill(QString text, const std::function<QString(const QString &)> &value,
                           qsizetype maxReplacements, qsizetype maxLength)
{
    if (!text.contains(u'<'))
        return QString();
    qsizetype replacements = 0;
    for (;;) {
        const qsizetype lt = text.indexOf(u'<');
        if (lt < 0)
            return text;
        const qsizetype gt = text.indexOf(u'>');
        if (gt < 0 || gt < lt)
            return QString();
        if (++replacements > maxReplacements)
            return QString();
        text.replace(lt, gt - lt + 1, value(text.mid(lt + 1, gt - lt - 1)));
        if (text.size() > maxLength)
            return QString();
    }
}
