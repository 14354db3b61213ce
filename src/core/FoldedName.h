#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <QtGlobal>

// Names that compare without letter case (engines, sections), hashed and compared as text or
// as the bytes of ASCII text without making a folded copy: nearly every name is ASCII, where
// folding is the plain A-Z mapping.
namespace FoldedName {

bool isAscii(QByteArrayView bytes);
bool isAscii(QStringView text);

// The hash of the folded name; the bytes of ASCII text hash as that text does. Four bytes, so
// that a table of a million names stays small.
quint32 hash(QStringView name);
quint32 hashAscii(QByteArrayView name);

// Letter case aside, the same name?
bool same(QStringView a, QStringView b);
bool sameAscii(QByteArrayView a, QByteArrayView b);

} // namespace FoldedName
