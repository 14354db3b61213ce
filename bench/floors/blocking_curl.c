/* The run benchmark's floor: the same requests as the run, one after another with blocking
 * libcurl on one easy handle, each answer read whole and dropped. Reads a list of requests, one a
 * line: "GET <address>" or "POST <address> <body>", and sends each with the User-Agent and the
 * encodings accepted that the run's client sends (as libcurl's own options, so the answer is
 * decoded as the run decodes it). GETs share one kept-alive connection; each POST goes over a
 * connection of its own, as the run sends them. Exit status 0 when every request got a 200
 * answer with a body, else 1 with the first failure on standard error. */

#include <curl/curl.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static size_t count_body(char *data, size_t size, size_t count, void *read)
{
    (void)data;
    *(size_t *)read += size * count;
    return size * count;
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s REQUEST-LIST USER-AGENT ACCEPT-ENCODING\n", argv[0]);
        return 2;
    }
    FILE *list = fopen(argv[1], "r");
    if (!list) {
        perror(argv[1]);
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL *easy = curl_easy_init();
    struct curl_slist *form =
        curl_slist_append(NULL, "Content-Type: application/x-www-form-urlencoded");
    form = curl_slist_append(form, "Expect:");
    size_t read = 0;
    curl_easy_setopt(easy, CURLOPT_USERAGENT, argv[2]);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, argv[3]);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, count_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &read);

    long sent = 0, failed = 0;
    char *line = NULL;
    size_t room = 0;
    ssize_t length;
    while ((length = getline(&line, &room, list)) > 0) {
        if (line[length - 1] == '\n')
            line[--length] = '\0';
        char *address = strchr(line, ' ');
        if (!address)
            continue;
        *address++ = '\0';
        const int post = strcmp(line, "POST") == 0;
        char *body = post ? strchr(address, ' ') : NULL;
        if (body)
            *body++ = '\0';
        curl_easy_setopt(easy, CURLOPT_URL, address);
        if (post) {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, (long)(body ? strlen(body) : 0));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body ? body : "");
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, form);
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, NULL);
        }
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, post ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, post ? 1L : 0L);
        read = 0;
        const CURLcode result = curl_easy_perform(easy);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        ++sent;
        if (result != CURLE_OK || status != 200 || read == 0) {
            if (failed++ == 0)
                fprintf(stderr, "%s %s: %s, status %ld, %zu bytes\n", line, address,
                        curl_easy_strerror(result), status, read);
        }
    }
    free(line);
    fclose(list);
    curl_slist_free_all(form);
    curl_easy_cleanup(easy);
    curl_global_cleanup();
    if (failed)
        fprintf(stderr, "%ld of %ld requests failed\n", failed, sent);
    return failed ? 1 : 0;
}
