#pragma once

#include <QString>

// How one engine's filled template goes over the wire: the operation, the address and the body.
struct SubmitRequest {
    QString operation; // "POST" or "GET"
    QString url;
    QString body; // empty for GET

    bool operator==(const SubmitRequest &) const = default;
};

// "POST" in any letter case sends the data as the body to the action; any other method is a
// GET of action + "?" + data (the "?" is added even when the action already holds one).
// True when the method sends by POST: "POST" in any letter case of its ASCII letters.
bool isPost(const QString &method);

SubmitRequest buildSubmitRequest(const QString &method, const QString &action, const QString &data);

// False when there is nothing to send or nowhere to send it: such an engine is recorded as
// failed without a request.
bool isSendable(const QString &action, const QString &data);
