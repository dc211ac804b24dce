#include <gtest/gtest.h>
#include <QApplication>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include "books_fixture.h"

#if defined(__SANITIZE_THREAD__)
#include <pthread.h>
#include <cstdint>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

namespace {
// Under ThreadSanitizer: Qt's pooled worker threads run only Qt's own work (QtGui
// splits image conversion and scaling over them) and are handed it with locks inside
// Qt that the sanitizer cannot see, and their frames in Qt carry no names a
// suppression could give. Every one of them is made at the start and kept for the
// program's length, and left out of the checks for the whole of its life, its end
// included: Qt stops these threads as the application object goes, and waits for each
// on a lock the sanitizer sees only when the wait is not over before it began, so
// whatever such a thread touched after being taken back in (the wait for its next task,
// its own end) would race, by the sanitizer's view, with the thread object's deletion
// on the main thread in some runs and not in others. Every thread of this program
// stays checked.
pthread_key_t leftOutKey;

// A thread's key values are destroyed in rounds as it ends (in each round, the keys in
// the order they were made); the sanitizer's own leaves its thread in the fourth, and
// a thread that reaches it with its accesses still left out ends the program. This one
// takes the thread back in in the second round: after Qt's own (made before any of
// ours, in the first), which lets the thread's last data go.
constexpr std::uintptr_t TakenBackInRound = 2;

void takeBackInLate(void *roundsLeft)
{
    const auto left = reinterpret_cast<std::uintptr_t>(roundsLeft);
    if (left > 1) {
        pthread_setspecific(leftOutKey, reinterpret_cast<void *>(left - 1));
        return;
    }
    __tsan_ignore_thread_end();
}

void leaveOutForItsLife()
{
    __tsan_ignore_thread_begin();
    pthread_setspecific(leftOutKey, reinterpret_cast<void *>(TakenBackInRound));
}

void leaveOutEveryQtPoolThread()
{
    pthread_key_create(&leftOutKey, takeBackInLate);
    // the hand-over of these tasks is Qt's too: left out on this side as well
    __tsan_ignore_thread_begin();
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const int threads = pool->maxThreadCount();
    QSemaphore started, go;
    for (int i = 0; i < threads; ++i)
        pool->start([&started, &go] {
            leaveOutForItsLife();
            started.release();
            // each task holds its thread until all have one, so each thread takes one
            go.acquire();
        });
    started.acquire(threads);
    go.release(threads);
    // the threads stay: waiting for the pool to be done would end them
    while (pool->activeThreadCount() > 0) QThread::yieldCurrentThread();
    __tsan_ignore_thread_end();
}
} // namespace
#endif

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#if defined(__SANITIZE_THREAD__)
    leaveOutEveryQtPoolThread();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    testing_support::dropSharedBooks();
    return rc;
}
