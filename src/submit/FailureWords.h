#pragma once

#include <QByteArrayView>
#include <QStringList>

// The words that mark an engine's answer as a refusal; such an answer is not shown.
const QStringList &failureWords();

// True when the answer holds none of the failure words, compared without letter case
// anywhere in the raw answer (markup and longer words included).
bool isGoodResults(QByteArrayView sNewData);
