#pragma once
// One print job on its way to a CUPS queue: the finished PDF handed to `lp`, and the answer
// (taken; refused; no such printer; no answer in time) reported once, later, from the event
// loop. Nothing here waits: the windows go on while the print service thinks.

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

class QProcess;
class QTemporaryFile;
class QTimer;

namespace orvista {

class PrintJob : public QObject {
    Q_OBJECT
public:
    // An empty printer name means the system's default printer. The job takes the PDF and
    // removes it once `lp` holds it.
    PrintJob(const QString& printerName, std::unique_ptr<QTemporaryFile> pdf, const QString& title,
             std::chrono::milliseconds answerLimit, QObject* parent = nullptr);
    // Failed before it could be sent, for the reason given.
    PrintJob(const QString& failure, QObject* parent = nullptr);
    ~PrintJob() override;

    // Drops the answer. What was handed to the print service goes on by itself: a job that
    // `lp` is sending is still sent after the program has ended (lp gives up a little after
    // the answer limit), and no message comes of it.
    void release();

    // Whether its answer has gone out (or been dropped); it goes once lp has ended too.
    bool isDone() const { return delivered_; }

signals:
    // Once, never before the constructor has returned: empty when the queue took the job,
    // else the reason in plain Russian. The job deletes itself right after.
    void answered(const QString& error);

private:
    void send(const QString& title);
    void sent();
    // After `lp` failed, asks why: whether there is such a printer at all.
    void explain();
    void explained();
    void timedOut();
    void answer(const QString& error);
    // Deletes the job once its answer has gone out and its programs have ended.
    void finish();
    QString printerPhrase() const;

    QString printerName_;
    std::unique_ptr<QTemporaryFile> pdf_;
    std::chrono::milliseconds answerLimit_;
    QProcess* lp_ = nullptr;
    QProcess* lpstat_ = nullptr;
    QTimer* deadline_ = nullptr;
    QString refusal_; // what `lp` said when it failed
    bool answered_ = false;
    bool delivered_ = false; // the answer has gone out (or was dropped)
    bool released_ = false;
};

} // namespace orvista
