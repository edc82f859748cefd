// The tune menu against the real player, with every command it sends noted on the way.
// None of the tune folders here holds a tune, so every Play fails as a missing file would,
// and the player says so.

#include "platform/media/mediacommands.h"
#include "shell/tunemenu.h"

#include <QStringList>
#include <QTest>

using namespace orvista;

namespace {

class RecordingPlayer : public MediaCommands {
public:
    RecordingPlayer() {
        reportError = [this](const QString& text) { reports << text; };
    }
    bool execute(const QString& command) override {
        commands << command;
        return MediaCommands::execute(command);
    }

    QStringList commands;
    QStringList reports; // what the player told the user, instead of its box
};

const QString folder = QStringLiteral("/opt/orvista");

} // namespace

Q_DECLARE_METATYPE(Tune)

class TuneMenuTest : public QObject {
    Q_OBJECT
private slots:
    void offBeforeAnyTuneSendsNothing();
    void sequences_data();
    void sequences();
    void tuneThatCannotStartStillMovesOn();
    void programFolders_data();
    void programFolders();
};

void TuneMenuTest::offBeforeAnyTuneSendsNothing() {
    RecordingPlayer player;
    TuneMenu menu(player, folder);
    menu.off();
    menu.off();
    QVERIFY(player.commands.isEmpty());
}

// -1 in a sequence stands for "Выключить".
void TuneMenuTest::sequences_data() {
    QTest::addColumn<QList<int>>("choices");
    QTest::addColumn<QStringList>("expected");

    const int off = -1;
    const int sail = int(Tune::Sailormoon);
    const int daleko = int(Tune::Daleko);
    const int variete = int(Tune::Variete);
    QTest::newRow("each tune") << QList<int>{sail, daleko, variete}
                               << QStringList{"Play /opt/orvista/mus.mid",
                                              "Play /opt/orvista/Pdaleko.mid",
                                              "Play /opt/orvista/Entertnr.mid"};
    QTest::newRow("daleko while sailormoon plays: no stop first")
        << QList<int>{sail, daleko}
        << QStringList{"Play /opt/orvista/mus.mid", "Play /opt/orvista/Pdaleko.mid"};
    QTest::newRow("same tune twice plays twice")
        << QList<int>{sail, sail}
        << QStringList{"Play /opt/orvista/mus.mid", "Play /opt/orvista/mus.mid"};
    QTest::newRow("off stops every tune started, the last started first")
        << QList<int>{sail, variete, off}
        << QStringList{"Play /opt/orvista/mus.mid", "Play /opt/orvista/Entertnr.mid",
                       "Stop /opt/orvista/Entertnr.mid", "Stop /opt/orvista/mus.mid"};
    QTest::newRow("a tune started twice is stopped once")
        << QList<int>{sail, daleko, sail, off}
        << QStringList{"Play /opt/orvista/mus.mid", "Play /opt/orvista/Pdaleko.mid",
                       "Play /opt/orvista/mus.mid", "Stop /opt/orvista/mus.mid",
                       "Stop /opt/orvista/Pdaleko.mid"};
    QTest::newRow("off twice stops twice")
        << QList<int>{daleko, off, off}
        << QStringList{"Play /opt/orvista/Pdaleko.mid", "Stop /opt/orvista/Pdaleko.mid",
                       "Stop /opt/orvista/Pdaleko.mid"};
}

void TuneMenuTest::sequences() {
    QFETCH(QList<int>, choices);
    QFETCH(QStringList, expected);
    RecordingPlayer player;
    TuneMenu menu(player, folder);
    for (int choice : choices) {
        if (choice < 0)
            menu.off();
        else
            menu.play(Tune(choice));
    }
    QCOMPARE(player.commands, expected);
}

void TuneMenuTest::tuneThatCannotStartStillMovesOn() {
    RecordingPlayer player;
    TuneMenu menu(player, folder);
    menu.play(Tune::Daleko);
    QCOMPARE(player.reports.size(), 1);
    QVERIFY2(
        player.reports[0].startsWith(QStringLiteral("Файл не найден:\n/opt/orvista/Pdaleko.mid")),
        qPrintable(player.reports[0]));
    // The menu goes on as if it played: the tune counts as started, and «Выключить» stops it.
    menu.off();
    QCOMPARE(player.commands, QStringList({QStringLiteral("Play /opt/orvista/Pdaleko.mid"),
                                           QStringLiteral("Stop /opt/orvista/Pdaleko.mid")}));
    QCOMPARE(player.reports.size(), 1); // stopping what never played is no error
}

void TuneMenuTest::programFolders_data() {
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("command");
    // The player takes the rest of the command as the path, blanks and all: no quotes.
    QTest::newRow("blanks") << "/home/user/My Programs/Orvista"
                            << "Play /home/user/My Programs/Orvista/mus.mid";
    QTest::newRow("cyrillic") << "/opt/Тесты"
                              << "Play /opt/Тесты/mus.mid";
    QTest::newRow("root") << "/"
                          << "Play /mus.mid";
}

void TuneMenuTest::programFolders() {
    QFETCH(QString, programFolder);
    QFETCH(QString, command);
    RecordingPlayer player;
    TuneMenu menu(player, programFolder);
    menu.play(Tune::Sailormoon);
    QCOMPARE(player.commands, QStringList{command});
    QCOMPARE(menu.fullPath(Tune::Sailormoon), command.mid(5));
}

QTEST_GUILESS_MAIN(TuneMenuTest)
#include "tst_tunemenu.moc"
