// Arbitrary bytes as a test file: reading, skipping and counting fields must agree with one
// another whatever the bytes and however the file's buffer is refilled, and never fault. The
// checker's raw fields, with or without their bytes, must give the same values, kinds and
// places.

#include "platform/files/inputfile.h"
#include "testfile/fieldcount.h"
#include "testfile/fieldreader.h"
#include "testfile/testrecord.h"

#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace orvista;

namespace {

[[noreturn]] void mismatch(const char* what, long long expected, long long actual) {
    std::fprintf(stderr, "reader mismatch: %s: expected %lld, got %lld\n", what, expected, actual);
    std::abort();
}

void check(bool holds, const char* what) {
    if (!holds)
        mismatch(what, 1, 0);
}

class Scratch {
public:
    Scratch() : path_(dir_.filePath(QStringLiteral("input.tst"))) {}
    const QString& write(const uint8_t* data, size_t size) {
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
        return path_;
    }

private:
    QTemporaryDir dir_;
    QString path_;
};

std::unique_ptr<InputFile> open(const QString& path, EncodingDetection detection,
                                qsizetype bufferSize) {
    OpenStatus status = OpenStatus::Failed;
    auto in = InputFile::open(path, status, detection, bufferSize);
    check(in != nullptr, "a regular file opens");
    return in;
}

std::vector<FieldValue> readAll(InputFile& in) {
    std::vector<FieldValue> values;
    while (auto value = readField(in))
        values.push_back(std::move(*value));
    check(in.atEnd(), "reading stops only at the end");
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    const QString& path = scratch.write(data, size);
    // A buffer of a few bytes puts terminators, quotes and line-end pairs on refills.
    const qsizetype small = 1 + qsizetype(size % 61);
    const qsizetype large = InputFile::defaultBufferSize;

    const std::vector<FieldValue> values = readAll(*open(path, EncodingDetection::AtOpen, small));
    const auto fields = static_cast<long long>(values.size());
    const std::vector<FieldValue> again = readAll(*open(path, EncodingDetection::Lazy, large));
    check(again == values, "the same values whatever the buffer and detection");

    // Raw fields, by turns kept and dropped, in two files read side by side.
    auto kept = open(path, EncodingDetection::Lazy, large);
    auto dropped = open(path, EncodingDetection::Lazy, small);
    RawField raw;
    RawField placeOnly;
    for (size_t i = 0;; ++i) {
        const qint64 before = kept->position();
        const bool more = readRawField(*kept, raw);
        check(more == readRawField(*dropped, placeOnly, FieldBytes::Dropped),
              "raw fields end together");
        if (!more)
            break;
        check(i < values.size() && valueOf(raw, *kept) == values[i], "raw field values");
        check(raw.start == before && raw.start == placeOnly.start &&
                  raw.contentStart == placeOnly.contentStart && raw.first == placeOnly.first &&
                  raw.endsLine == placeOnly.endsLine && placeOnly.bytes.isEmpty(),
              "raw field places whatever the bytes");
        check(kindOfField(raw, *kept) == kindOfText(values[i].toText()), "kinds by bytes");
    }

    // Records taken from the buffer at once where they lie whole in it, as the checker takes
    // them, and field by field where they do not: the same fields again.
    for (const qsizetype bufferSize : {small, large}) {
        auto inBuffer = open(path, EncodingDetection::Lazy, bufferSize);
        std::array<RawField, TestRecord::fieldCount> record;
        size_t seen = 0;
        while (!inBuffer->atEnd()) {
            size_t got = 0;
            if (readFieldsInBuffer(*inBuffer, record)) {
                got = record.size();
            } else {
                while (got < record.size() && readRawField(*inBuffer, record[got])) {
                    record[got].keep();
                    ++got;
                }
            }
            check(got > 0, "a record read before the end has a field");
            for (size_t i = 0; i < got; ++i, ++seen)
                check(seen < values.size() && valueOf(record[i], *inBuffer) == values[seen],
                      "fields read a record at a time");
        }
        check(seen == values.size(), "as many fields a record at a time");
    }

    auto skipping = open(path, EncodingDetection::Lazy, small);
    long long skipped = 0;
    while (skipField(*skipping))
        ++skipped;
    if (skipped != fields)
        mismatch("fields skipped", fields, skipped);

    for (const CountKernel kernel :
         {CountKernel::Best, CountKernel::Portable, CountKernel::Stepwise}) {
        for (const qsizetype bufferSize : {small, large}) {
            const qint64 counted =
                countFields(*open(path, EncodingDetection::Lazy, bufferSize), kernel, 1);
            if (counted != fields)
                mismatch("fields counted", fields, counted);
        }
        // In parts counted at once, meeting wherever a block of the input ends.
        for (const int parts : {2, 3}) {
            const qint64 counted =
                countFields(*open(path, EncodingDetection::Lazy, large), kernel, parts);
            if (counted != fields)
                mismatch("fields counted in parts", fields, counted);
        }
    }

    const long long records = (fields + TestRecord::fieldCount - 1) / TestRecord::fieldCount;
    const int counted = countRecords(*open(path, EncodingDetection::Lazy, small));
    if (counted != records)
        mismatch("records counted", records, counted);

    // Record by record: each read takes the next seven fields; one cut short by the end of the
    // file fails and leaves the fields it did not reach as they were.
    auto in = open(path, EncodingDetection::AtOpen, small);
    TestRecord record;
    long long read = 0;
    while (!in->atEnd()) {
        const TestRecord before = record;
        const bool whole = readRecord(*in, record);
        const long long first = read * TestRecord::fieldCount;
        const long long got = std::min<long long>(TestRecord::fieldCount, fields - first);
        check(whole == (got == TestRecord::fieldCount), "a record fails only when cut short");
        for (int i = 0; i < TestRecord::fieldCount; ++i) {
            const FieldValue& expected = i < got ? values[size_t(first + i)] : before.fields[i];
            check(record.fields[size_t(i)] == expected, "record fields in file order");
        }
        (void)kindOf(record);
        ++read;
    }
    if (read != records)
        mismatch("records read", records, read);
    return 0;
}
