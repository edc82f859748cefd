// Counting the records of a large test file, beside a plain read of the same bytes with the
// same chunked, unbuffered reads: the reader should not cost much more than the disk does.

#include "support/ansibytes.h"

#include "platform/files/inputfile.h"
#include "testfile/fieldcount.h"
#include "testfile/testrecord.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

using namespace orvista;
using testsupport::ansi;

constexpr qint64 targetBytes = 50ll * 1024 * 1024;
constexpr qint64 readChunk = 256 * 1024;

// A test of many questions in the shapes of the sample tests: quoted questions and captions
// with commas in them, bare scores; every fourth record typed with a blank after each comma
// and every tenth spread one field to a line.
QByteArray generatedTest() {
    QByteArray out;
    out.reserve(targetBytes + 4096);
    out += ansi(QStringLiteral("\"Ответ\",0,10,10,20,20,30\r\n"));
    const QByteArray question =
        ansi(QStringLiteral("\"Бывает ли, что вы, задумавшись, не слышите, когда к вам обращаются?"
                            " Вопрос номер "));
    const QByteArray captions[] = {ansi(QStringLiteral("\"Да, часто\"")),
                                   ansi(QStringLiteral("\"Иногда\"")),
                                   ansi(QStringLiteral("\"Почти никогда\""))};
    for (int n = 1; out.size() < targetBytes; ++n) {
        const QByteArray number = QByteArray::number(n);
        const char* separator = n % 10 == 0 ? "\r\n" : n % 4 == 1 ? ", " : ",";
        out += question + number + "\"" + separator;
        for (int option = 0; option < 3; ++option) {
            out += captions[option] + separator;
            out += QByteArray::number((n + option) % 5);
            out += option == 2 ? "\r\n" : separator;
        }
    }
    out += ansi(QStringLiteral("\"Спасибо\",,1,,2,,3\r\n"));
    out += ansi(QStringLiteral("\"Теперь можно нажать Ответ\",\"Один\",\"Два\",\"Три\",\"Четыре\",,"
                               "\r\n"));
    return out;
}

class TestFile {
public:
    TestFile() : path_(dir_.filePath(QStringLiteral("big.tst"))) {
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly))
            return;
        const QByteArray bytes = generatedTest();
        size_ = file.write(bytes);
    }
    const QString& path() const { return path_; }
    qint64 size() const { return size_; }

private:
    QTemporaryDir dir_;
    QString path_;
    qint64 size_ = 0;
};

const TestFile& testFile() {
    static const TestFile file;
    return file;
}

void plainRead(benchmark::State& state) {
    const TestFile& test = testFile();
    std::vector<char> buffer(readChunk);
    for (auto _ : state) {
        QFile file(test.path());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            state.SkipWithError("cannot open the generated file");
            return;
        }
        qint64 total = 0;
        qint64 got;
        while ((got = file.read(buffer.data(), readChunk)) > 0)
            total += got;
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * test.size());
}

// The generated file opened as the chooser opens a pick; null, with the benchmark marked as
// failed, when it cannot be.
std::unique_ptr<InputFile> openGenerated(benchmark::State& state, const TestFile& test) {
    OpenStatus status;
    auto in = InputFile::open(test.path(), status, EncodingDetection::Lazy);
    if (!in)
        state.SkipWithError("cannot open the generated file");
    return in;
}

void countRecordsOfFile(benchmark::State& state) {
    const TestFile& test = testFile();
    int records = 0;
    for (auto _ : state) {
        auto in = openGenerated(state, test);
        if (!in)
            return;
        records = countRecords(*in);
        benchmark::DoNotOptimize(records);
    }
    state.counters["records"] = records;
    state.SetBytesProcessed(state.iterations() * test.size());
}

// The counting kernels one by one, to see what the processor-specific one gains.
void countFieldsWith(benchmark::State& state) {
    const TestFile& test = testFile();
    const auto kernel = static_cast<CountKernel>(state.range(0));
    for (auto _ : state) {
        auto in = openGenerated(state, test);
        if (!in)
            return;
        benchmark::DoNotOptimize(countFields(*in, kernel));
    }
    state.SetBytesProcessed(state.iterations() * test.size());
}

} // namespace

BENCHMARK(plainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(countRecordsOfFile)->Unit(benchmark::kMillisecond);
BENCHMARK(countFieldsWith)
    ->ArgName("kernel")
    ->Arg(int(CountKernel::Best))
    ->Arg(int(CountKernel::Portable))
    ->Arg(int(CountKernel::Stepwise))
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
