#include "platform/print/printjob.h"

#include "platform/files/quoted.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

namespace orvista {

namespace {

// `lp` runs under `timeout` where it can, so that an `lp` stuck on a hung server ends a
// little after the program stopped waiting for it, even when the program has ended by then.
constexpr std::chrono::seconds lpGrace{2};

const QString defaultDestination = QStringLiteral("system default destination: ");

// Rounded up: a wait is never told shorter than it was.
QString wholeSeconds(std::chrono::milliseconds limit) {
    return QString::number(std::chrono::ceil<std::chrono::seconds>(limit).count());
}

QString notSent(const QString& printer, const QString& why) {
    return QStringLiteral("Задание не отправлено на принтер %1: %2").arg(printer, why);
}

QString lpNotStarted(const QString& why) {
    return QStringLiteral("не удалось запустить lp (%1).").arg(why);
}

QString refusedBy(const QString& printer, const QString& refusal) {
    return QStringLiteral("Принтер %1 не принял задание: %2").arg(printer, refusal);
}

bool isRunning(const QProcess* process) {
    return process && process->state() != QProcess::NotRunning;
}

} // namespace

PrintJob::PrintJob(const QString& printerName, std::unique_ptr<QTemporaryFile> pdf,
                   const QString& title, std::chrono::milliseconds answerLimit, QObject* parent)
    : QObject(parent), printerName_(printerName), pdf_(std::move(pdf)), answerLimit_(answerLimit) {
    deadline_ = new QTimer(this);
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this, &PrintJob::timedOut);
    deadline_->start(answerLimit_);
    send(title);
}

PrintJob::PrintJob(const QString& failure, QObject* parent) : QObject(parent) {
    answer(failure);
}

// A job goes only once its programs have ended (see finish()); one dropped while lp still
// runs is left to the program's end, which lp outlives.
PrintJob::~PrintJob() = default;

void PrintJob::release() {
    released_ = true;
}

void PrintJob::send(const QString& title) {
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (lp.isEmpty()) {
        answer(
            notSent(printerPhrase(), lpNotStarted(QStringLiteral("программа lp не установлена"))));
        return;
    }
    QStringList arguments;
    if (!printerName_.isEmpty())
        arguments << QStringLiteral("-d") << printerName_;
    arguments << QStringLiteral("-t") << title;
    QString program = lp;
    const QString timeout = QStandardPaths::findExecutable(QStringLiteral("timeout"));
    if (!timeout.isEmpty()) {
        arguments = QStringList{QStringLiteral("-s"), QStringLiteral("KILL"),
                                wholeSeconds(answerLimit_ + lpGrace), lp} +
                    arguments;
        program = timeout;
    }

    lp_ = new QProcess(this);
    lp_->setStandardInputFile(pdf_->fileName());
    lp_->setStandardOutputFile(QProcess::nullDevice());
    connect(lp_, &QProcess::finished, this, &PrintJob::sent);
    connect(lp_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            answer(notSent(printerPhrase(), lpNotStarted(lp_->errorString())));
    });
    lp_->start(program, arguments);
    // lp reads the PDF from its input, opened as it was started: the file can go now, and
    // is not left behind when the program ends before lp does.
    pdf_.reset();
}

void PrintJob::sent() {
    if (answered_) {
        finish();
        return;
    }
    if (lp_->exitStatus() == QProcess::NormalExit && lp_->exitCode() == 0) {
        answer({});
        return;
    }
    refusal_ = QString::fromLocal8Bit(lp_->readAllStandardError()).trimmed();
    if (refusal_.isEmpty())
        refusal_ = lp_->exitStatus() == QProcess::NormalExit
                       ? QStringLiteral("lp завершился с кодом %1").arg(lp_->exitCode())
                       : QStringLiteral("lp прерван");
    explain();
}

void PrintJob::explain() {
    if (released_) {
        answer({});
        return;
    }
    lpstat_ = new QProcess(this);
    // Its answer is read in its English wording.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    lpstat_->setProcessEnvironment(environment);
    lpstat_->setStandardErrorFile(QProcess::nullDevice());
    connect(lpstat_, &QProcess::finished, this, &PrintJob::explained);
    connect(lpstat_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            explained();
    });
    lpstat_->start(QStringLiteral("lpstat"), printerName_.isEmpty()
                                                 ? QStringList{QStringLiteral("-d")}
                                                 : QStringList{QStringLiteral("-p"), printerName_});
}

void PrintJob::explained() {
    if (answered_) {
        finish();
        return;
    }
    const bool answeredPlainly = lpstat_->error() != QProcess::FailedToStart &&
                                 lpstat_->exitStatus() == QProcess::NormalExit;
    if (!printerName_.isEmpty()) {
        if (answeredPlainly && lpstat_->exitCode() != 0) {
            answer(QStringLiteral("Принтер %1 не найден.").arg(quoted(printerName_)));
            return;
        }
    } else if (answeredPlainly) {
        const QString said = QString::fromLocal8Bit(lpstat_->readAllStandardOutput()).trimmed();
        if (said.startsWith(defaultDestination)) {
            printerName_ = said.mid(defaultDestination.size());
        } else if (lpstat_->exitCode() == 0) {
            answer(QStringLiteral("Принтер не установлен: в системе нет принтера по умолчанию."));
            return;
        }
    }
    answer(refusedBy(printerPhrase(), refusal_));
}

void PrintJob::timedOut() {
    if (answered_)
        return;
    if (!refusal_.isEmpty()) {
        // lp has answered, with a refusal; only the question why went unanswered.
        lpstat_->kill();
        answer(refusedBy(printerPhrase(), refusal_));
        return;
    }
    // timeout passes the signal on to lp.
    lp_->terminate();
    answer(notSent(
        printerPhrase(),
        QStringLiteral("служба печати не ответила за %1 с.").arg(wholeSeconds(answerLimit_))));
}

void PrintJob::answer(const QString& error) {
    if (answered_)
        return;
    answered_ = true;
    if (deadline_)
        deadline_->stop();
    // From the event loop: the receiver may open a message box, which must not run inside
    // the process's own signal, and may only just have connected.
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            if (!released_)
                emit answered(error);
            delivered_ = true;
            finish();
        },
        Qt::QueuedConnection);
}

void PrintJob::finish() {
    if (delivered_ && !isRunning(lp_) && !isRunning(lpstat_))
        deleteLater();
}

QString PrintJob::printerPhrase() const {
    return printerName_.isEmpty() ? QStringLiteral("по умолчанию") : quoted(printerName_);
}

} // namespace orvista
