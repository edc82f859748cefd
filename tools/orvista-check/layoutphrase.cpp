/*
 * Counts questions as they come and words the run only when a header, a closing record or the end
 * of the list ends it, because only then is it known whether its last record is the wrap-up.
 */
#include "layoutphrase.h"

#include "wording.h"

namespace orvista {

void LayoutPhrase::addMarked(RecordKind kind) {
    switch (kind) {
    case RecordKind::QuestionOrWrapUp:
        break;
    case RecordKind::Header:
        parts_ += runPhrase(false);
        parts_ += QStringLiteral("заголовок");
        break;
    case RecordKind::Closing:
        parts_ += runPhrase(true);
        parts_ += QStringLiteral("итог");
        break;
    }
    questionRun_ = 0;
}

QString LayoutPhrase::text() const {
    return (parts_ + runPhrase(false)).join(QStringLiteral(", "));
}

QStringList LayoutPhrase::runPhrase(bool beforeClosing) const {
    if (questionRun_ == 0)
        return {};
    if (!beforeClosing)
        return {questionsPhrase(questionRun_)};
    // A run of 11 gives 10 questions and the wrap-up.
    return {questionsPhrase(questionRun_ - 1), QStringLiteral("завершение")};
}

} // namespace orvista
