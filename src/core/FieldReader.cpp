/*
 * Copies each field out of the viewed text, so a returned string does not depend on it.
 */
#include "core/FieldReader.h"

FieldReader::FieldReader(QStringView text)
    : m_text(text)
    , m_scanner(text)
{ }

std::optional<QString> FieldReader::next()
{
    qsizetype begin = 0;
    qsizetype length = 0;
    if (!m_scanner.next(begin, length))
        return std::nullopt;
    return m_text.sliced(begin, length).toString();
}
