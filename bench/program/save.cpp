// A Save in a folder whose journal of saved results has grown to 20 GB and ends in a row cut
// short (a sparse file, so that it takes no room), against the same Save beside a journal of
// a few rows cut short the same way: what Save does once the name is given (the result file
// written, the journal's end checked, the row appended). It should cost the same, and stay
// well under a second.

#include "inprocess.h"
#include "platform/files/ansitext.h"
#include "platform/files/sequentialfiles.h"
#include "results/resultfile.h"
#include "results/resultjournal.h"
#include "summary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <unistd.h>

namespace {

using namespace orvista;
using namespace orvista::bench;

constexpr qint64 hugeJournal = 20ll * 1024 * 1024 * 1024;
constexpr int iterations = 5;
constexpr int repetitions = 9;
const QString resultText = QStringLiteral("Итог: вы спокойны и уравновешенны.");

// A journal of a header and a row cut short, as a copy killed while writing it leaves it,
// made `size` bytes long by zeros that take no room on the disk.
bool makeJournal(const QString& folder, qint64 size) {
    QFile journal(ResultJournal::pathIn(folder));
    const QByteArray start = QByteArray(utf8Bom) + ResultJournal::headerLine() +
                             "2024-03-05T09:07:30,Петров,a.tst,2,,1,\"обрыв";
    return journal.open(QIODevice::WriteOnly) && journal.write(start) == start.size() &&
           journal.resize(std::max<qint64>(size, start.size()));
}

void save(benchmark::State& state, const QString& folder, qint64 journalSize) {
    SequentialFiles files;
    const QString name = QDir(folder).filePath(QStringLiteral("Иванов"));
    const ResultJournal::Row row{QDateTime::currentDateTime(), name, {}, resultText};
    for (auto _ : state) {
        state.PauseTiming();
        const bool made = makeJournal(folder, journalSize);
        state.ResumeTiming();
        QString error;
        if (!made ||
            ResultFile::save(files, name, resultText, Placing::Replace, error) !=
                ResultFile::SaveOutcome::Saved ||
            !ResultJournal::append(folder, row, error)) {
            state.SkipWithError("the Save failed");
            return;
        }
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QTemporaryDir huge;
    QTemporaryDir small;
    if (!makeJournal(huge.path(), hugeJournal)) {
        std::fprintf(stderr, "cannot make a sparse journal in %s\n", qPrintable(huge.path()));
        return 1;
    }
    registerInProcess(
        "save/journal_20GB",
        [&](benchmark::State& state) { save(state, huge.path(), hugeJournal); }, iterations,
        repetitions);
    registerInProcess(
        "save/journal_small", [&](benchmark::State& state) { save(state, small.path(), 0); },
        iterations, repetitions);
    return runWithSummary(argc, argv,
                          {{"Save beside a 20 GB journal", "save/journal_20GB", "", "", "ms", 1000},
                           {"Save beside a 20 GB journal vs a small one", "save/journal_20GB",
                            "save/journal_small", "", "ms", 2}});
}
