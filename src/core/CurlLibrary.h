#pragma once

#include <QString>

#include <curl/curl.h>

// The libcurl functions the client calls, found when the first request is made: loading libcurl
// and the libraries it brings (TLS, Kerberos, LDAP, SSH) cost every start of the window program
// about a tenth of its start-up, and most starts send nothing for a while. Where the library is
// linked in (QUORVANE_CURL_LINKED) the table holds the linked functions.
struct CurlLibrary {
    CURLcode (*global_init)(long flags);
    CURLM *(*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM *multi);
    CURLMcode (*multi_setopt)(CURLM *multi, CURLMoption option, ...);
    CURLMcode (*multi_add_handle)(CURLM *multi, CURL *easy);
    CURLMcode (*multi_remove_handle)(CURLM *multi, CURL *easy);
    CURLMcode (*multi_socket_action)(CURLM *multi, curl_socket_t socket, int events, int *running);
    CURLMsg *(*multi_info_read)(CURLM *multi, int *left);
    CURL *(*easy_init)();
    void (*easy_cleanup)(CURL *easy);
    CURLcode (*easy_setopt)(CURL *easy, CURLoption option, ...);
    CURLcode (*easy_getinfo)(CURL *easy, CURLINFO info, ...);
    const char *(*easy_strerror)(CURLcode code);
    curl_slist *(*slist_append)(curl_slist *list, const char *text);
    void (*slist_free_all)(curl_slist *list);

    // The table, libcurl set up once for the process; null with the reason in *error when the
    // library cannot be found or lacks a function.
    static const CurlLibrary *get(QString *error);
};
