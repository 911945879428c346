/*
 * Checks a signal hub and a due-time notifier without a GUI. The hub cases attach spies to
 * ScreenInfo, call its emitSignal functions and compare what arrived. The notifier cases take
 * DateTimeNotifier through restart(), stop() and start(), on the real clock or on a lambda that
 * returns a local variable, so that a case can place the time exactly. The last two cases let the
 * scope of a TimerStopper decide when the notifier is armed. Each case builds its own objects, so
 * the cases do not depend on their order.
 */
#include <QSignalSpy>
#include <QTest>

#include "core/DateTimeNotifier.h"
#include "core/ScreenInfo.h"
#include "core/TimerStopper.h"

class TestHub : public QObject
{
    Q_OBJECT

private slots:
    void hubPassesValuesUnchanged();
    void emissionWithoutReceiverDoesNothing();

    void neverStartedIsNeverExpired();
    void expiresOnlyAfterDueTime();
    void expiresStrictlyAfterDueTime();
    void stopAndStartKeepDueTime();
    void restartMovesDueTime();
    void oneDayIntervalKeepsClockTime();
    void nextDateTimeAddsInterval_data();
    void nextDateTimeAddsInterval();
    void stopperRearmsEvenWhenDisarmed();
    void nestedStopperRearmsAtOnce();
};

void TestHub::hubPassesValuesUnchanged()
{
    ScreenInfo hub(nullptr);
    QSignalSpy refresh(&hub, &ScreenInfo::signalRefreshButtonClicked);
    QSignalSpy installed(&hub, &ScreenInfo::signalInstallationConfirmed);
    QSignalSpy versions(&hub, &ScreenInfo::signalUptodateVersionNoticed);
    hub.emitSignalRefreshButtonClicked();
    hub.emitSignalInstallationConfirmed();
    hub.emitSignalUptodateVersionNoticed(true, false);
    hub.emitSignalUptodateVersionNoticed(false, true);
    QCOMPARE(refresh.count(), 1);
    QCOMPARE(installed.count(), 1);
    QCOMPARE(versions.count(), 2);
    // The two emissions carry opposite pairs, so swapped arguments would show; (true, true) could
    // not reveal that.
    QCOMPARE(versions.at(0), (QVariantList { true, false }));
    QCOMPARE(versions.at(1), (QVariantList { false, true }));
    // Connected by signature, as the pages do.
    QVERIFY(QObject::connect(&hub, SIGNAL(signalUptodateWebVersionNoticed(bool, bool)), this,
        SLOT(deleteLater()), Qt::UniqueConnection));
    // The slot is deleteLater() of the test object itself, so the connection has to go before
    // anything emits this signal.
    QObject::disconnect(&hub, nullptr, this, nullptr);
}

void TestHub::emissionWithoutReceiverDoesNothing()
{
    ScreenInfo hub(nullptr);
    hub.emitSignalRefreshButtonClicked();
    hub.emitSignalUptodateVersionNoticed(true, true);
}

void TestHub::neverStartedIsNeverExpired()
{
    DateTimeNotifier notifier(0, 0, 0, 0);
    // With a zero interval the wait puts the clock past the construction time, so what keeps
    // isExpired() false is that the notifier was not armed.
    QTest::qWait(5);
    QVERIFY(!notifier.isExpired());
    QVERIFY(!notifier.isArmed());
}

void TestHub::expiresOnlyAfterDueTime()
{
    DateTimeNotifier notifier(0, 0, 0, 0);
    notifier.restart();
    const QDateTime due = notifier.getDueTime();
    // Reaching the due time is not enough, the clock has to pass it.
    QTRY_VERIFY(QDateTime::currentDateTime() > due);
    QVERIFY(notifier.isExpired());

    DateTimeNotifier later(0, 0, 0, 1);
    later.restart();
    QVERIFY(!later.isExpired());
}

void TestHub::expiresStrictlyAfterDueTime()
{
    QDateTime now(QDate(2026, 6, 1), QTime(12, 0));
    // The lambda holds now by reference: assigning to now moves the notifier's clock.
    DateTimeNotifier notifier(0, 0, 1, 0, [&now] { return now; });
    notifier.restart();
    // The due time is 13:00, so the probes below stand at 12:59:59.999, 13:00:00.000 and
    // 13:00:00.001.
    const QDateTime due = now.addSecs(3600);
    QCOMPARE(notifier.getDueTime(), due);
    now = due.addMSecs(-1);
    QVERIFY(!notifier.isExpired());
    now = due;
    QVERIFY(!notifier.isExpired());
    now = due.addMSecs(1);
    QVERIFY(notifier.isExpired());
    notifier.stop();
    QVERIFY(!notifier.isExpired());
}

void TestHub::stopAndStartKeepDueTime()
{
    DateTimeNotifier notifier(0, 0, 0, 0);
    notifier.restart();
    const QDateTime due = notifier.getDueTime();
    notifier.stop();
    QTRY_VERIFY(QDateTime::currentDateTime() > due);
    QVERIFY(!notifier.isExpired());
    notifier.start();
    QCOMPARE(notifier.getDueTime(), due);
    // The due time passed while the notifier was stopped, and start() keeps it, so the expiry
    // shows at once; restart() would have set a new one.
    QVERIFY(notifier.isExpired());
}

void TestHub::restartMovesDueTime()
{
    DateTimeNotifier notifier(0, 0, 1, 0);
    const QDateTime before = QDateTime::currentDateTime();
    notifier.restart();
    // Clock readings before and after restart() bracket the due time, as the real clock allows no
    // exact comparison.
    QVERIFY(notifier.getDueTime() >= before.addSecs(3600));
    QVERIFY(notifier.getDueTime() <= QDateTime::currentDateTime().addSecs(3600));
    QVERIFY(!notifier.isExpired());
}

void TestHub::oneDayIntervalKeepsClockTime()
{
    const DateTimeNotifier notifier(0, 1, 0, 0);
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime next = notifier.getNextDateTime();
    QCOMPARE(next.date(), before.addDays(1).date());
    QVERIFY(qAbs(next.time().msecsTo(before.time())) < 60000);
}

void TestHub::nextDateTimeAddsInterval_data()
{
    // Months, days, hours and minutes, in the order of the constructor's arguments.
    QTest::addColumn<QList<int>>("interval");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("next");

    const QDateTime endOfJanuary(QDate(2026, 1, 31), QTime(23, 30));
    QTest::newRow("a day at a month's end")
        << QList<int> { 0, 1, 0, 0 } << endOfJanuary << QDateTime(QDate(2026, 2, 1), QTime(23, 30));
    QTest::newRow("a day at a year's end")
        << QList<int> { 0, 1, 0, 0 } << QDateTime(QDate(2026, 12, 31), QTime(23, 30))
        << QDateTime(QDate(2027, 1, 1), QTime(23, 30));
    // A calendar month: to the last day of a shorter month.
    QTest::newRow("a month at a month's end") << QList<int> { 1, 0, 0, 0 } << endOfJanuary
                                              << QDateTime(QDate(2026, 2, 28), QTime(23, 30));
    // January 30 plus a month is February 28, plus a day March 1; with the day first the result
    // would be February 28.
    QTest::newRow("months before days")
        << QList<int> { 1, 1, 0, 0 } << QDateTime(QDate(2026, 1, 30), QTime(8, 0))
        << QDateTime(QDate(2026, 3, 1), QTime(8, 0));
    QTest::newRow("hours and minutes past midnight")
        << QList<int> { 0, 0, 1, 45 } << endOfJanuary << QDateTime(QDate(2026, 2, 1), QTime(1, 15));
    QTest::newRow("every part") << QList<int> { 2, 3, 4, 5 }
                                << QDateTime(QDate(2026, 1, 15), QTime(10, 0))
                                << QDateTime(QDate(2026, 3, 18), QTime(14, 5));
}

void TestHub::nextDateTimeAddsInterval()
{
    QFETCH(QList<int>, interval);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, next);

    DateTimeNotifier notifier(
        interval.at(0), interval.at(1), interval.at(2), interval.at(3), [&now] { return now; });
    // The constructor already sets the due time, no restart() is needed for it.
    QCOMPARE(notifier.getDueTime(), next);
    QCOMPARE(notifier.getNextDateTime(), next);
}

void TestHub::stopperRearmsEvenWhenDisarmed()
{
    DateTimeNotifier notifier(0, 1, 0, 0);
    {
        TimerStopper stopper(&notifier);
        // The notifier was not armed before either, yet the end of the scope arms it: the earlier
        // state is not restored.
        QVERIFY(!notifier.isArmed());
    }
    QVERIFY(notifier.isArmed());
}

void TestHub::nestedStopperRearmsAtOnce()
{
    DateTimeNotifier notifier(0, 1, 0, 0);
    notifier.restart();
    const QDateTime due = notifier.getDueTime();
    TimerStopper outer(&notifier);
    {
        TimerStopper inner(&notifier);
        QVERIFY(!notifier.isArmed());
    }
    // Nested stoppers are not counted: the end of the inner one arms the notifier while the outer
    // one still lives, and the due time stays as it was.
    QVERIFY(notifier.isArmed());
    QCOMPARE(notifier.getDueTime(), due);
}

QTEST_GUILESS_MAIN(TestHub)
#include "tst_hub.moc"
