#pragma once

#include <QString>
#include <QStringList>

// What a run recorded: counts, the engine names in the order decided, and the numbered text
// lists the text report reads. The HTML report formats the names itself.
struct RunResults {
    int nSuccessCount = 0;
    int nFailureCount = 0;
    QString sSuccessList; // " 1. name\r\n" per engine
    QString sFailureList;
    QStringList successNames;
    QStringList failureNames;

    void recordSuccess(const QString &name);
    void recordFailure(const QString &name);

    bool operator==(const RunResults &) const = default;
};
