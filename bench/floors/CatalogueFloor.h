#pragma once

// The catalogue benches' floor: both data files read into memory, every field of the engine
// file found by its start and end and every line of the request-data file by its start, with
// plain byte scans. Only positions are kept; nothing is decoded or looked up. No Qt, so the
// floor as a program loads the C++ runtime alone.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

struct CatalogueFloor {
    std::string engineBytes;
    std::string requestBytes;
    std::vector<uint32_t> fieldBounds; // start, end of each field
    std::vector<uint32_t> lineStarts;

    static bool readFile(const std::string &path, std::string &out)
    {
        std::FILE *file = std::fopen(path.c_str(), "rb");
        if (!file)
            return false;
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        out.resize(size > 0 ? size_t(size) : 0);
        const bool ok = size >= 0 && std::fread(out.data(), 1, out.size(), file) == out.size();
        std::fclose(file);
        return ok;
    }

    // The engine file's fields: quoted up to the closing quote, otherwise up to a comma or a
    // line end. Returns the number of fields.
    size_t scanFields()
    {
        fieldBounds.clear();
        const char *text = engineBytes.data();
        const size_t n = engineBytes.size();
        size_t pos = 0;
        while (pos < n) {
            const char c = text[pos];
            if (c == '\r' || c == '\n') {
                ++pos;
                continue;
            }
            size_t begin = pos;
            size_t end;
            if (c == '"') {
                begin = pos + 1;
                const void *close = std::memchr(text + begin, '"', n - begin);
                end = close ? size_t(static_cast<const char *>(close) - text) : n;
                pos = end < n ? end + 1 : n;
            } else {
                while (pos < n && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n')
                    ++pos;
                end = pos;
            }
            while (pos < n && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n')
                ++pos;
            if (pos < n && text[pos] == ',')
                ++pos;
            fieldBounds.push_back(uint32_t(begin));
            fieldBounds.push_back(uint32_t(end));
        }
        return fieldBounds.size() / 2;
    }

    size_t scanLines()
    {
        lineStarts.clear();
        const char *text = requestBytes.data();
        const size_t n = requestBytes.size();
        for (size_t pos = 0; pos < n;) {
            lineStarts.push_back(uint32_t(pos));
            const void *end = std::memchr(text + pos, '\n', n - pos);
            pos = end ? size_t(static_cast<const char *>(end) - text) + 1 : n;
        }
        return lineStarts.size();
    }

    // The whole floor over a data directory ending in a separator; false when a file is
    // missing.
    bool run(const std::string &dataDirectory)
    {
        if (!readFile(dataDirectory + "engqvr.dat", engineBytes)
            || !readFile(dataDirectory + "catqvr.dat", requestBytes))
            return false;
        scanFields();
        scanLines();
        return true;
    }
};
