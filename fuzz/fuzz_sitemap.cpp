// Feeds arbitrary bytes to the sitemap reader, whole and cut in two at a place the input picks:
// both readings must agree, and what they read must keep the reader's promises.
#include "SanitizerOptions.h"
#include "pages/HostFilter.h"
#include "pages/PageLimits.h"
#include "pages/SitemapDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const HostFilter &filter()
{
    static const HostFilter f(QStringLiteral("https://www.site.example/"));
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const SitemapFile whole = readSitemap(bytes, filter());

    const qsizetype cut = size > 0 ? qsizetype(data[0]) * qsizetype(size) / 256 : 0;
    SitemapDecoder decoder(filter());
    if (decoder.addData(bytes.first(cut)))
        decoder.addData(bytes.sliced(cut));
    decoder.finish();
    const SitemapFile pieces = decoder.takeResult();

    // A file with an error gives nothing, so only what was read whole must agree.
    if (whole.error.isEmpty() != pieces.error.isEmpty())
        std::abort();
    if (whole.error.isEmpty()
        && (whole.pages != pieces.pages || whole.sitemaps != pieces.sitemaps
            || whole.offHost != pieces.offHost || whole.cut != pieces.cut))
        std::abort();
    if (whole.pages.size() > PageLimits::kUrlsPerFile
        || whole.sitemaps.size() > PageLimits::kUrlsPerFile)
        std::abort();
    for (const PageEntry &page : whole.pages) {
        if (page.url.isEmpty() || !filter().accepts(page.url) || page.url != page.url.trimmed())
            std::abort();
    }
    if (whole.error.isEmpty() && whole.kind == SitemapFile::Kind::Unknown)
        std::abort();
    return 0;
}
