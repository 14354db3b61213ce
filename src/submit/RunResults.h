#pragma once

#include <QString>

// What a run recorded: counts and the lists the two reports read.
struct RunResults {
    int nSuccessCount = 0;
    int nFailureCount = 0;
    QString sSuccessList;  // " 1. name\r\n" per engine
    QString sFailureList;
    QString sSuccessItems; // "<li>name" per engine
    QString sFailureItems;

    void recordSuccess(const QString &name);
    void recordFailure(const QString &name);
};
