#pragma once

#include "catalogue/EngineRecord.h"
#include "submit/EncodedProfile.h"

#include <QString>

// The data files a template may draw values from.
struct SubmitDataFiles {
    QString requestDataFile; // catqvr.dat: the engines' own web-type values
    QString countryFile; // coundata.qvr: the country codes
};

// Bounds on one filling, so that engine data whose values bring back their own placeholders
// ends in a failed filling instead of running on: at most the template's length plus this
// many replacements, and a working text of at most this many characters.
inline constexpr qsizetype kFillExtraReplacements = 10000;
inline constexpr qsizetype kFillMaxLength = 8 * 1024 * 1024;

// The engine's template with every placeholder "<name>" replaced by its value, values being
// scanned again in their turn. The empty text when the template holds no "<", when a "<" has
// no ">" after it, when a ">" stands before the first "<", or when a bound above is passed:
// such an engine is not sent.
QString getSubmitData(const EngineRecord &engine, const EncodedProfile &profile,
                      const SubmitDataFiles &files);

// The same filling written at the end of out; false, out left as it was, where getSubmitData()
// gives the empty text.
bool appendSubmitData(QString &out, const EngineRecord &engine, const EncodedProfile &profile,
                      const SubmitDataFiles &files);
