#pragma once

#include <QtGlobal>

// The bounds every sitemap or URL list is read within: what the sitemap protocol allows a file,
// and how far an index is followed.
namespace PageLimits {

constexpr int kUrlsPerFile = 50000;
constexpr qint64 kBytesPerFile = qint64(50) * 1024 * 1024; // uncompressed
constexpr int kIndexLevels = 3;
constexpr int kFiles = 1000;
// All files of one reading together: what a desktop keeps in memory without strain.
constexpr int kPagesPerReading = 1000000;
// robots.txt is read up to this size, as the search engines read it.
constexpr qint64 kRobotsBytes = 500 * 1024;

} // namespace PageLimits
