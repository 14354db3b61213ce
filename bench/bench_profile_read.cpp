// Reading one value from a request-data sized profile file: from the cache and from scratch.

#include "core/ProfileFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

// A file of 10,000 sections, written once and left alone long enough to count as settled.
class ProfileFixture
{
public:
    ProfileFixture()
    {
        QByteArray content;
        for (int i = 0; i < 10000; ++i) {
            content += "[Engine " + QByteArray::number(i) + "]\r\n";
            // The values are multiples of the section number, so a read from the wrong section
            // shows: Engine 5000 holds Arts=15000, Business=25000 and Other=5000.
            content += "Arts=" + QByteArray::number(i * 3) + "\r\nBusiness="
                + QByteArray::number(i * 5) + "\r\nOther=" + QByteArray::number(i) + "\r\n\r\n";
        }
        m_path = m_dir.filePath(QStringLiteral("catqvr.dat"));
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write the benchmark file");
        // Closing flushes the buffered bytes, so the wait below starts after the last write.
        file.close();
        QThread::msleep(200);
    }

    const QString &path() const { return m_path; }

private:
    // Deletes the directory when destroyed, so the path is valid only while the fixture lives.
    QTemporaryDir m_dir;
    QString m_path;
};

const ProfileFixture &fixture()
{
    // Built on the first call and shared by both benchmarks, which call it before their loops, so
    // neither the writing nor the wait is timed.
    static const ProfileFixture f;
    return f;
}

void BM_ReadCached(benchmark::State &state)
{
    const QString &path = fixture().path();
    const QString section = QStringLiteral("Engine 5000");
    const QString key = QStringLiteral("Business");
    // Besides checking the value (5000 * 5), this read comes before the timed loop, so the first
    // timed read is not the first of the file.
    if (readProfileString(path, section, key) != QStringLiteral("25000"))
        state.SkipWithError("wrong value");
    for (auto _ : state)
        benchmark::DoNotOptimize(readProfileString(path, section, key));
}
BENCHMARK(BM_ReadCached);

void BM_ReadCold(benchmark::State &state)
{
    const QString &path = fixture().path();
    const QString section = QStringLiteral("Engine 5000");
    const QString key = QStringLiteral("Business");
    for (auto _ : state) {
        // Needed in each iteration, or only the first read would be cold; its own cost is part of
        // the time.
        clearProfileCache();
        benchmark::DoNotOptimize(readProfileString(path, section, key));
    }
}
BENCHMARK(BM_ReadCold)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
