#pragma once

#include "catalogue/EngineRecord.h"
#include "submit/EncodedProfile.h"
#include "submit/SubmitData.h"
#include "submit/SubmitRequest.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// An engine's request as it may be shown or stored: wherever the encoded password stands in
// the address or the body, "*****" stands instead.
struct MaskedRequest {
    SubmitRequest request; // masked; empty operation when nothing would be sent
    qint64 bodySize = 0; // of the real body, in bytes as sent
    bool sendable = false; // false: no request built, or no address to send it to

    static const QString kMask;
};

// The text with the password masked in every form a server may echo it: as it was sent, with
// its escapes in either letter case, '+' or "%20" for a space, or decoded.
QString maskPassword(QString text, const QString &encodedPassword);

// Builds the request as the run does, with the password masked in what is returned.
MaskedRequest maskedRequest(const EngineRecord &engine, const EncodedProfile &profile,
                            const SubmitDataFiles &files);

// The same request for showing only, filled once: masked is the encoded profile with the mask
// as its password (maskedProfile()), encodedPassword the real one, masked wherever else it
// stands. bodySize is left 0.
MaskedRequest previewRequest(const EngineRecord &engine, const EncodedProfile &masked,
                             const QString &encodedPassword, const SubmitDataFiles &files);
EncodedProfile maskedProfile(EncodedProfile profile);

// What preview prints, filled and written in one pass: per engine "[n] name", then its method
// and address, and for a POST its body, the password masked; "not sent: no request built" for
// an engine without a request. A last line tells how many engines and requests there were.
// UTF-8; *unsendable gets the number of engines without a request.
QByteArray previewText(const QVector<EngineRecord> &engines, const EncodedProfile &profile,
                       const SubmitDataFiles &files, int *unsendable);
