#pragma once

// What every benchmark's main does once its application object is made: run the benchmarks
// named on the command line, refusing arguments it does not know. And the guard of those that
// send through the program's HTTP client, which keeps their requests on the loopback.

#include <benchmark/benchmark.h>

#include <QNetworkProxyFactory>
#include <QString>
#include <QUrl>
#include <QtGlobal>

inline int runBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The program follows the system's proxy settings by default: true when, with the proxy
// variables of the environment cleared, none of them takes a request for 127.0.0.1:port off
// the loopback.
inline bool loopbackStaysDirect(quint16 port)
{
    for (const char *name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    const QNetworkProxyQuery query(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    for (const QNetworkProxy &proxy : QNetworkProxyFactory::systemProxyForQuery(query)) {
        if (proxy.type() != QNetworkProxy::NoProxy)
            return false;
    }
    return true;
}

inline void keepToLoopback(quint16 port)
{
    if (!loopbackStaysDirect(port))
        qFatal("the system's proxy settings would send loopback requests to a proxy");
}
