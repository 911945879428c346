#include <QLibrary>
#include <QSemaphore>
#include <QTest>

#include <memory>
#include <thread>

// Threads that hold the thread-local storage of a library loaded with QLibrary, as the window
// library and QtWebKit do, and still run when the process ends. The sanitizer build's leak
// check at the end walks every thread's storage: it must get through them, and find the
// allocations that only that storage holds.
class TestLoadedLibraryThreads : public QObject
{
    Q_OBJECT

private slots:
    void holdsAllocationsInThreadLocalStorage();
};

namespace {
using Slot = void** (*)();

// Enough threads that some of their blocks of that storage land just past a page boundary.
constexpr int ThreadCount = 200;

QSemaphore& stored()
{
    static QSemaphore semaphore;
    return semaphore;
}

// Never released: the threads are still running when the process ends.
QSemaphore& never()
{
    static QSemaphore semaphore;
    return semaphore;
}

// The thread's block of the storage is allocated first, so that it is where a fresh thread's
// first small allocation goes.
bool holdsNumber(Slot slot, int number)
{
    void** const held = slot();
    *held = new int(number);
    return *static_cast<int*>(*slot()) == number;
}
} // namespace

void TestLoadedLibraryThreads::holdsAllocationsInThreadLocalStorage()
{
    // Never unloaded, like the window library.
    QLibrary library(QStringLiteral(ZARMOT_THREAD_LOCAL_SLOT));
    const auto slot = reinterpret_cast<Slot>(library.resolve("zarmotThreadLocalSlot"));
    QVERIFY2(slot, qPrintable(library.errorString()));

    for (int number = 0; number < ThreadCount; ++number) {
        std::thread([slot, number] {
            if (holdsNumber(slot, number))
                stored().release();
            never().acquire();
        }).detach();
    }
    QVERIFY(holdsNumber(slot, ThreadCount));
    QVERIFY(stored().tryAcquire(ThreadCount, 60 * 1000));
}

QTEST_GUILESS_MAIN(TestLoadedLibraryThreads)
#include "tst_loadedlibrarythreads.moc"
