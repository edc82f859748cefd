/*
 * Builds a test as text records in memory, either whole for the caller or streamed to a file in
 * pieces of about a megabyte. Both ways go through one Writer: questions first, then the closing
 * records, then whatever is still pending is handed over.
 */
#include "generatedtest.h"

#include "support/ansibytes.h"

#include <QFile>

namespace orvista::bench {

namespace {

using testsupport::ansi;

// The fixed texts are encoded once in the constructor, so adding a question only joins bytes.
class Writer {
public:
    Writer()
        : question_(ansi(QStringLiteral("\"Бывает ли, что вы, задумавшись, не слышите, когда к "
                                        "вам обращаются? Вопрос номер "))),
          captions_{ansi(QStringLiteral("\"Да, часто\"")), ansi(QStringLiteral("\"Иногда\"")),
                    ansi(QStringLiteral("\"Почти никогда\""))} {
        out_ += ansi(QStringLiteral("\"Ответ\",0,10,10,20,20,30\r\n"));
    }

    // Question n; its scores are those of the answers to the question before it.
    void addQuestion(int n) {
        out_ += question_ + QByteArray::number(n) + "\"";
        // Scores run from 0 to 4 and wrap: question 3 gives its options 3, 4 and 0.
        for (int option = 0; option < 3; ++option)
            out_ += "," + captions_[option] + "," + QByteArray::number((n + option) % 5);
        out_ += "\r\n";
    }

    // To be called once, after the last question. It only appends to the pending bytes, so a
    // caller writing to a file must still flush.
    QByteArray finish() {
        out_ += ansi(QStringLiteral("\"Спасибо за ответы\",,1,,2,,3\r\n"));
        out_ += ansi(QStringLiteral("\"Теперь можно нажать Ответ\",\"Итог 1\",\"Итог 2\","
                                    "\"Итог 3\",\"Итог 4\",,\r\n"));
        return out_;
    }

    qint64 size() const { return written_ + out_.size(); }

    qint64 pending() const { return out_.size(); }

    // Hands what is written so far to the file and starts afresh, keeping the size.
    bool flushTo(QFile& file) {
        const bool ok = file.write(out_) == out_.size();
        // Counted even when the write failed, so a loop that runs until size() reaches its target
        // still ends.
        written_ += out_.size();
        out_.clear();
        return ok;
    }

private:
    QByteArray out_;
    qint64 written_ = 0;
    QByteArray question_;
    QByteArray captions_[3];
};

} // namespace

QByteArray generatedTest(int questions) {
    Writer writer;
    for (int n = 1; n <= questions; ++n)
        writer.addQuestion(n);
    return writer.finish();
}

bool writeGeneratedTestOfSize(const QString& path, qint64 bytes) {
    constexpr qint64 flushBytes = 1 << 20;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    Writer writer;
    bool ok = true;
    // The size is checked before the closing records are added, so the file ends slightly above
    // `bytes`.
    for (int n = 1; writer.size() < bytes; ++n) {
        writer.addQuestion(n);
        // The flush stands before `ok` so that it runs even after a failure; otherwise the pending
        // bytes would pile up in memory.
        if (writer.pending() >= flushBytes)
            ok = writer.flushTo(file) && ok;
    }
    writer.finish();
    return writer.flushTo(file) && ok;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace orvista::bench
