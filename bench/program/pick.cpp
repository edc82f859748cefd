// A pick of a 200 MB test in the chooser: File1_Click on the real window offscreen, counting
// the records and writing "tempa", against the same work without the window, against the
// counting call alone and against the least any reader of the file does, a plain read() of it
// in 64 KiB blocks. The window is blocked for the whole click, so the click should take
// little more than reading the file.

#include "generatedtest.h"
#include "inprocess.h"
#include "platform/files/inputfile.h"
#include "platform/files/sequentialfiles.h"
#include "runner/form2.h"
#include "summary.h"
#include "testfile/filenumbers.h"
#include "testfile/questioncountfile.h"
#include "testfile/testrecord.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace orvista;
using namespace orvista::bench;

constexpr qint64 pickedBytes = 200ll * 1024 * 1024;
constexpr size_t plainReadBlock = 64 * 1024;
constexpr int iterations = 5;
constexpr int repetitions = 9;
const QString pickedName = QStringLiteral("big.tst");

void countOnly(benchmark::State& state, const QString& path, qint64 size) {
    int records = 0;
    for (auto _ : state) {
        OpenStatus status;
        auto in = InputFile::open(path, status, EncodingDetection::Lazy);
        if (!in) {
            state.SkipWithError("cannot open the picked file");
            return;
        }
        records = countRecords(*in);
        benchmark::DoNotOptimize(records);
    }
    state.counters["records"] = records;
    state.SetBytesProcessed(state.iterations() * size);
}

// The floor: every byte of the file through read(), as any program that looks at it must.
void plainRead(benchmark::State& state, const QString& path, qint64 size) {
    const QByteArray name = QFile::encodeName(path);
    std::vector<char> block(plainReadBlock);
    for (auto _ : state) {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("cannot open the picked file");
            return;
        }
        qint64 total = 0;
        ssize_t got;
        while ((got = ::read(fd, block.data(), block.size())) > 0)
            total += got;
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void writeQuestionCount(benchmark::State& state, SequentialFiles& files) {
    for (auto _ : state)
        benchmark::DoNotOptimize(QuestionCountFile::write(files, 1));
}

// What a pick has to do, without the window: count under number 75, write "tempa".
void countAndWrite(benchmark::State& state, SequentialFiles& files, const QString& path,
                   qint64 size) {
    for (auto _ : state) {
        if (files.openInput(FileNumber::counting, path, EncodingDetection::Lazy) !=
            OpenStatus::Ok) {
            state.SkipWithError("cannot open the picked file");
            return;
        }
        const int records = countRecords(*files.input(FileNumber::counting));
        files.close(FileNumber::counting);
        QuestionCountFile::write(files, questionCountOf(records));
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void pick(benchmark::State& state, Form2& chooser, qint64 size) {
    for (auto _ : state) {
        chooser.File1_Click();
        // The new name and count on the screen belong to the wait.
        QCoreApplication::processEvents();
    }
    state.counters["questions"] = chooser.questionCount();
    state.SetBytesProcessed(state.iterations() * size);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The chooser lists the current folder and opens the pick by its bare name there.
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    if (!writeGeneratedTestOfSize(pickedName, pickedBytes)) {
        std::fprintf(stderr, "cannot write the test file in %s\n", qPrintable(folder.path()));
        return 1;
    }
    const qint64 size = QFileInfo(pickedName).size();

    SequentialFiles files;
    Form2 chooser(files);
    chooser.show();
    const QList<QListWidgetItem*> found = chooser.File1->findItems(pickedName, Qt::MatchExactly);
    if (found.isEmpty()) {
        std::fprintf(stderr, "the chooser does not list %s\n", qPrintable(pickedName));
        return 1;
    }
    chooser.File1->setCurrentItem(found.first());
    QCoreApplication::processEvents();

    const QString path = QDir::current().filePath(pickedName);
    registerInProcess(
        "pick/count_only", [&](benchmark::State& state) { countOnly(state, path, size); },
        iterations, repetitions);
    registerInProcess(
        "pick/count_and_tempa",
        [&](benchmark::State& state) { countAndWrite(state, files, path, size); }, iterations,
        repetitions);
    registerInProcess(
        "pick/File1_Click", [&](benchmark::State& state) { pick(state, chooser, size); },
        iterations, repetitions);
    registerInProcess(
        "pick/read_64k", [&](benchmark::State& state) { plainRead(state, path, size); }, iterations,
        repetitions);
    registerInProcess(
        "pick/tempa_write", [&](benchmark::State& state) { writeQuestionCount(state, files); },
        iterations, repetitions);

    return runWithSummary(argc, argv,
                          {{"pick of 200 MB, window vs read() in 64 KiB blocks", "pick/File1_Click",
                            "pick/read_64k", "", "ms", 1.3},
                           {"pick of 200 MB, window vs counting and tempa", "pick/File1_Click",
                            "pick/count_and_tempa", "", "ms", 1.1},
                           {"pick of 200 MB, counting alone vs read()", "pick/count_only",
                            "pick/read_64k", "", "ms", 0}});
}
