#pragma once
// The records of a file in order, as a phrase: «заголовок, 10 вопросов, завершение, итог».

#include "testfile/testrecord.h"

#include <QString>
#include <QStringList>

namespace orvista {

class LayoutPhrase {
public:
    void add(RecordKind kind) {
        if (kind == RecordKind::QuestionOrWrapUp)
            ++questionRun_;
        else
            addMarked(kind);
    }
    QString text() const;

private:
    void addMarked(RecordKind kind);
    // Question or wrap-up records in a row; before the closing record the last of them is
    // the wrap-up screen.
    QStringList runPhrase(bool beforeClosing) const;

    QStringList parts_;
    qint64 questionRun_ = 0;
};

} // namespace orvista
