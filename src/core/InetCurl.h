#pragma once

#include "core/CurlLibrary.h"
#include "core/Inet.h"

#include <QSocketNotifier>

#include <curl/curl.h>

#include <unordered_map>

// A flooding server must not exhaust memory: answers beyond this size fail.
inline constexpr qint64 kInetBodyLimit = qint64(256) * 1024 * 1024;

// The glue between libcurl and the Qt event loop: one multi handle with one easy handle reused
// for every request, and a pair of socket notifiers per socket libcurl has used. A notifier is
// disabled when libcurl lets go of its socket, never deleted before the client: libcurl may let
// go from inside its activated(). The read notifier of a connection libcurl keeps for the next
// request stays on until it fires or the connection closes: turning it off and on for every
// request of a run costs the event loop a wake-up each time.
struct Inet::Curl {
    struct Watch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
        bool wantRead = false;
        bool connection = false; // opened by onOpenSocket, closed by onCloseSocket
    };

    const CurlLibrary *api = nullptr; // set with the handles
    CURLM *multi = nullptr;
    CURL *easy = nullptr;
    curl_slist *getHeaders = nullptr;
    curl_slist *postHeaders = nullptr;
    // The headers of a POST whose body is not a form: its own type in place of the form's.
    curl_slist *typedHeaders = nullptr;
    bool typed = false;
    char error[CURL_ERROR_SIZE] = {};
    // The options as last set on the easy handle.
    QByteArray proxy;
    bool proxySet = false;
    int noProxyMode = -1; // the AccessType the no-proxy list was last set for
    const char *protocols = nullptr;
    std::unordered_map<curl_socket_t, Watch> watches;
    // A redirect from outside the private ranges, sent straight to its server: no connection
    // to an address inside them is opened for it (a name may resolve to one).
    bool guardInside = false;
    bool refusedInside = false;

    // The callbacks only note what happened; requests are started, ended and reported after
    // libcurl has returned.
    static int onSocket(CURL *, curl_socket_t socket, int what, void *self, void *);
    static curl_socket_t onOpenSocket(void *self, curlsocktype, curl_sockaddr *address);
    static int onCloseSocket(void *self, curl_socket_t socket);
    static int onTimer(CURLM *, long timeoutMs, void *self);
    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static size_t onBody(char *data, size_t size, size_t count, void *self);
};
