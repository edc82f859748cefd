// What a test's scores can add up to: the totals a person can reach, their chances under
// random answers and each result's share. Small tests are checked against every way of
// answering them.

#include "randomtotals.h"
#include "reachabletotals.h"
#include "testfile/scorebands.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <map>
#include <set>

using namespace orvista;

namespace {

using Question = std::array<double, 3>;

// Every way of answering, each option of each question alike likely: total → chance. Sums
// are taken in thousandths, as the counts are, so that 0.1 + 0.2 meets 0.3.
std::map<qint64, double> everyAnswer(const QList<Question>& questions) {
    // With no question yet there is one total, 0, and it is certain. Each question then splits
    // every chance in three, and equal sums merge through +=. For {3, 0, 0} the key 0 receives 1/3
    // twice and ends at 2/3, while 3000 gets 1/3.
    std::map<qint64, double> chances{{0, 1.0}};
    for (const Question& q : questions) {
        // Each question needs a fresh map: adding into the one being read would let an option
        // count on top of totals that already hold this question's score.
        std::map<qint64, double> next;
        for (const auto& [total, chance] : chances)
            for (double score : q)
                next[total + std::llround(score * 1000)] += chance / 3;
        chances = std::move(next);
    }
    return chances;
}

// The tests of exact counts keep the default limit. Passing a lower one pushes the same questions
// into the approximation.
RandomTotals randomTotalsOf(const QList<Question>& questions,
                            double workLimit = RandomTotals::exactWorkLimit) {
    RandomTotals totals(workLimit);
    for (const Question& q : questions)
        totals.addQuestion(q[0], q[1], q[2]);
    return totals;
}

// Brings the counted chances to the keys everyAnswer uses, so that the two maps can be compared.
// An index may stand for a sum nobody can reach, such as 2 for the scores 0, 1 and 10; its chance
// is 0 and it is left out, because everyAnswer never creates such a key.
std::map<qint64, double> listed(const TotalChances& c) {
    std::map<qint64, double> out;
    for (qint64 i = 0; i < c.count; ++i)
        if (c.chanceOf(i, i) > 0)
            out[std::llround(c.total(i) * 1000)] = c.chanceOf(i, i);
    return out;
}

QList<Question> randomQuestions(QRandomGenerator& random, int count) {
    // Whole, negative and fractional scores, some options alike.
    static const double pool[] = {0, 0, 1, 2, 3, 5, -1, -2, 0.5, 1.25, 10, 0.1, 0.2};
    QList<Question> out;
    for (int i = 0; i < count; ++i) {
        Question q;
        for (double& s : q)
            s = pool[random.bounded(int(std::size(pool)))];
        out.append(q);
    }
    return out;
}

} // namespace

// Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row, so
// both names must change together.
class TestTotals : public QObject {
    Q_OBJECT

private slots:
    void chances_data();
    void chances();
    void chancesOfEveryAnswer();
    void sharesByTheRunnersBandTests_data();
    void sharesByTheRunnersBandTests();
    void approximationWhenTheCountIsTooLong();
    void reachableTotalsOfEveryAnswer();
};

void TestTotals::chances_data() {
    QTest::addColumn<QList<Question>>("questions");
    QTest::addColumn<double>("step");
    QTest::addColumn<QList<double>>("totals"); // lowest first, on the step
    QTest::addColumn<QList<double>>("expected");

    QTest::newRow("no question") << QList<Question>{} << 1.0 << QList<double>{0}
                                 << QList<double>{1};
    QTest::newRow("one question") << QList<Question>{{0, 1, 2}} << 1.0 << QList<double>{0, 1, 2}
                                  << QList<double>{1 / 3., 1 / 3., 1 / 3.};
    // The only gap is 3, so the step is 3 and the totals 1 and 2 take no index.
    QTest::newRow("two options alike") << QList<Question>{{3, 0, 0}} << 3.0 << QList<double>{0, 3}
                                       << QList<double>{2 / 3., 1 / 3.};
    // With a single total there is no gap to take a step from; the step is then expected to be 1,
    // as it is with no question.
    QTest::newRow("every option alike")
        << QList<Question>{{2, 2, 2}, {2, 2, 2}} << 1.0 << QList<double>{4} << QList<double>{1};
    // Odd scores only: the totals of two questions are even.
    QTest::newRow("odd scores") << QList<Question>{{1, 3, 5}, {1, 3, 5}} << 2.0
                                << QList<double>{2, 4, 6, 8, 10}
                                << QList<double>{1 / 9., 2 / 9., 3 / 9., 2 / 9., 1 / 9.};
    // Indexes count from the lowest total, -1.5 + 0.25 = -1.25, which is itself no multiple of the
    // step 1.5. The second question only shifts the totals.
    QTest::newRow("negative and fractional")
        << QList<Question>{{-1.5, 0, 1.5}, {0.25, 0.25, 0.25}} << 1.5
        << QList<double>{-1.25, 0.25, 1.75} << QList<double>{1 / 3., 1 / 3., 1 / 3.};
}

void TestTotals::chances() {
    QFETCH(QList<Question>, questions);
    QFETCH(double, step);
    QFETCH(QList<double>, totals);
    QFETCH(QList<double>, expected);

    const TotalChances c = randomTotalsOf(questions).chances();
    QVERIFY(c.exact);
    QCOMPARE(c.step, step);
    // Compared before the loop, which uses positions in the expected list as indexes into the
    // counted totals.
    QCOMPARE(c.count, qint64(totals.size()));
    for (qsizetype i = 0; i < totals.size(); ++i) {
        QCOMPARE(c.total(i), totals[i]);
        QCOMPARE(c.chanceOf(i, i), expected[i]);
    }
}

void TestTotals::chancesOfEveryAnswer() {
    // The fixed seed repeats the same rounds on every run, so a failure can be reproduced. At most
    // six questions are drawn, which keeps a round to 3^6 = 729 ways of answering.
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        const QList<Question> questions = randomQuestions(random, random.bounded(1, 7));
        const std::map<qint64, double> expected = everyAnswer(questions);
        const std::map<qint64, double> got = listed(randomTotalsOf(questions).chances());
        // Equal sizes, together with every expected total being found below, mean that no extra
        // total slipped in.
        QCOMPARE(got.size(), expected.size());
        for (const auto& [total, chance] : expected) {
            QVERIFY2(got.count(total), qPrintable(QStringLiteral("total %1").arg(total)));
            QVERIFY(std::abs(got.at(total) - chance) < 1e-12);
        }
    }
}

void TestTotals::sharesByTheRunnersBandTests_data() {
    QTest::addColumn<QList<double>>("limits");
    QTest::addColumn<QList<Question>>("questions");
    QTest::addColumn<QList<double>>("shares"); // no result, results 1 to 4

    const QList<Question> single = {{14, 15, 16}};
    // 15 equals the lower limit of band 2 but is not below its upper limit 12: no test holds.
    QTest::newRow("limits 10, 15, 12, 20, 30")
        << QList<double>{10, 15, 12, 20, 30} << single << QList<double>{2 / 3., 0, 1 / 3., 0, 0};
    // A total equal to a limit belongs to the band above it: 10 gives result 2 and 30 already
    // gives result 4.
    QTest::newRow("limits 10, 10, 20, 20, 30")
        << QList<double>{10, 10, 20, 20, 30} << QList<Question>{{5, 10, 30}}
        << QList<double>{0, 1 / 3., 1 / 3., 0, 1 / 3.};
    QTest::newRow("total between bands")
        << QList<double>{10, 15, 20, 20, 30} << QList<Question>{{12, 15, 20}}
        << QList<double>{1 / 3., 0, 1 / 3., 1 / 3., 0};
    // Limits must not be rounded down to a total: with 0, 0, 1, 1, 2 each of the three totals
    // would move on to the next result.
    QTest::newRow("limit between totals")
        << QList<double>{0.5, 0.5, 1.5, 1.5, 2.5} << QList<Question>{{0, 1, 2}}
        << QList<double>{0, 1 / 3., 1 / 3., 1 / 3., 0};
}

void TestTotals::sharesByTheRunnersBandTests() {
    QFETCH(QList<double>, limits);
    QFETCH(QList<Question>, questions);
    QFETCH(QList<double>, shares);

    const ScoreBands bands{limits[0], limits[1], limits[2], limits[3], limits[4]};
    const auto got = resultShares(randomTotalsOf(questions).chances(), bands);
    // QCOMPARE judges doubles by relative difference, which hardly any rounding error survives
    // when the expected share is 0. Adding 1 to both sides makes the tolerance practically
    // absolute.
    for (size_t r = 0; r < got.size(); ++r)
        QCOMPARE(got[r] + 1, shares[qsizetype(r)] + 1);
}

// Past its work limit the count gives way to the normal approximation, which must land
// close to the exact shares and add up to one.
void TestTotals::approximationWhenTheCountIsTooLong() {
    QList<Question> questions;
    // Twenty questions score up to 4 and forty up to 2, hence the highest total 20 * 4 + 40 * 2 =
    // 160 and the mean 20 * 2 + 40 * 1 = 80.
    for (int i = 0; i < 60; ++i)
        questions.append(i % 3 ? Question{0, 1, 2} : Question{0, 2, 4});
    const RandomTotals exact = randomTotalsOf(questions);
    // One unit below the work these questions need is just enough to rule out the exact count.
    const RandomTotals approximate = randomTotalsOf(questions, exact.exactWork() - 1);
    QVERIFY(exact.chances().exact);
    const TotalChances c = approximate.chances();
    QVERIFY(!c.exact);
    QCOMPARE(c.lowest, 0.0);
    QCOMPARE(c.highest(), 160.0);
    QCOMPARE(c.mean, 80.0);

    // The second set is the harder one: totals from 60 to 74 give no result, and result 3 holds
    // the single total 81, where a smooth curve has to stand for one discrete step.
    for (const ScoreBands& bands :
         {ScoreBands{70, 70, 80, 80, 95}, ScoreBands{60, 75, 81, 81, 82}}) {
        const auto want = resultShares(exact.chances(), bands);
        const auto got = resultShares(c, bands);
        double sum = 0;
        for (size_t r = 0; r < got.size(); ++r) {
            QVERIFY2(
                std::abs(got[r] - want[r]) < 0.005,
                qPrintable(
                    QStringLiteral("result %1: %2 against %3").arg(r).arg(got[r]).arg(want[r])));
            sum += got[r];
        }
        QVERIFY(std::abs(sum - 1) < 1e-9);
    }
}

// The reachable totals add "no option chosen" to every record's choices.
void TestTotals::reachableTotalsOfEveryAnswer() {
    QRandomGenerator random(11);
    for (int round = 0; round < 200; ++round) {
        const QList<Question> records = randomQuestions(random, random.bounded(1, 7));
        ReachableTotals reachable;
        for (const Question& q : records)
            reachable.addRecord(q[0], q[1], q[2]);
        // A set is enough here, since only reachability matters and not how many ways lead to a
        // total.
        std::set<qint64> expected{0};
        for (const Question& q : records) {
            std::set<qint64> next;
            for (const qint64 total : expected)
                for (double score : {0.0, q[0], q[1], q[2]})
                    next.insert(total + std::llround(score * 1000));
            expected = std::move(next);
        }
        const auto ranges = reachable.ranges();
        // The ranges are optional, so their presence is checked before they are dereferenced
        // below.
        QVERIFY(ranges);
        // Neighbouring totals within a range lie one step apart. Walking in whole thousandths
        // keeps fractional steps from drifting past the range's end. The step must be above 0 even
        // for a range of one total, or the walk would never end.
        const qint64 step = std::llround(reachable.step() * 1000);
        std::set<qint64> got;
        for (const auto& range : *ranges)
            for (qint64 t = std::llround(range.from * 1000); t <= std::llround(range.to * 1000);
                 t += step)
                got.insert(t);
        QCOMPARE(got, expected);
    }
}

// These tests only calculate, so they run without a GUI application or a display. The moc include
// after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestTotals)
#include "tst_totals.moc"
