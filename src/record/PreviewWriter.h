#pragma once

#include "catalogue/EngineRecord.h"
#include "submit/EncodedProfile.h"
#include "submit/SubmitData.h"

#include <QByteArray>
#include <QString>

// What preview prints, built engine by engine and handed out in pieces, so that a preview of
// a whole catalogue never holds all of its text: per engine "[n] name", then its method and
// address, and for a POST its body, the password masked; "not sent: no request built" for an
// engine without a request; finish() adds the line of how many engines and requests there were.
class PreviewWriter
{
public:
    PreviewWriter(const EncodedProfile &profile, const SubmitDataFiles &files);

    void add(const EngineRecord &engine);
    // The text added since the last take, in UTF-8, once it has grown past `atLeast`
    // characters; empty before.
    QByteArray take(qsizetype atLeast = 0);
    // The last line, and whatever text is left, in UTF-8.
    QByteArray finish();

    int engines() const { return m_engines; }
    int unsendable() const { return m_unsendable; }

private:
    EncodedProfile m_masked;
    QString m_password; // to mask where else it stands; empty when it is the mask itself
    SubmitDataFiles m_files;
    QString m_text;
    int m_engines = 0;
    int m_unsendable = 0;
};
