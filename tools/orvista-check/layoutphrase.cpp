#include "layoutphrase.h"

namespace orvista {

namespace {

QString questionsPhrase(qint64 n) {
    const qint64 mod10 = n % 10;
    const qint64 mod100 = n % 100;
    QString word;
    if (mod10 == 1 && mod100 != 11)
        word = QStringLiteral("вопрос");
    else if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14))
        word = QStringLiteral("вопроса");
    else
        word = QStringLiteral("вопросов");
    return QStringLiteral("%1 %2").arg(n).arg(word);
}

} // namespace

void LayoutPhrase::add(RecordKind kind) {
    switch (kind) {
    case RecordKind::QuestionOrWrapUp:
        ++questionRun_;
        return;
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
    return {questionsPhrase(questionRun_ - 1), QStringLiteral("завершение")};
}

} // namespace orvista
