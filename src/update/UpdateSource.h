#pragma once

#include <QString>
#include <QUrl>

// Where the engine data update fetches its three files from, and where each one goes.
namespace UpdateSource {

constexpr int kStepCount = 3;

// The address of a step's file: the fixed server path appended to an http(s) base, or the
// file's name in the folder of a file base. Invalid for a step outside 0..2.
QUrl stepUrl(const QUrl &base, int step);

// The name of the data-directory file a step writes ("engqvr.dat", "catqvr.dat", "category.qvr").
QString fileName(int step);

// The host as the update window names it.
QString hostName(const QUrl &base);

} // namespace UpdateSource

// The base of the update: the update server's address (the "UpdateServer" setting, a base such
// as http://127.0.0.1:8080, "http://" assumed when it names no scheme), or the file address of
// the bundled data folder when it is empty, so a fresh install works offline.
QUrl updateSource(const QString &updateServer, const QString &bundledDataDirectory);
