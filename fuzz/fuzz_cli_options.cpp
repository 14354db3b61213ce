// Feeds arbitrary command lines to quorvane-cli's option parser: the input's lines are the
// arguments. A command line is either refused with one line of text or names a command whose
// options hold what the parser promises.
#include "SanitizerOptions.h"
#include "cli/CliOptions.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList arguments = text.split(u'\n');
    QString error;
    const CliOptions options = CliOptions::parse(arguments, &error);
    using Command = CliOptions::Command;
    if (!error.isEmpty()) {
        if (options.command != Command::None || error.contains(u'\n'))
            std::abort();
        return 0;
    }
    if (options.command == Command::None || options.jobs < 1 || options.jobs > 256)
        std::abort();
    if (!options.retryFailed.isEmpty() && !options.engines.isEmpty())
        std::abort();
    return 0;
}
