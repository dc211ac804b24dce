#include <gtest/gtest.h>
#include <QApplication>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include "books_fixture.h"

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

namespace {
// Under ThreadSanitizer: Qt's pooled worker threads run only Qt's own work (QtGui
// splits image conversion and scaling over them) and are handed it with locks inside
// Qt that the sanitizer cannot see, and their frames in Qt carry no names a
// suppression could give. Every one of them is made at the start, kept for the
// program's length and left out of the checks (and taken back in before the end);
// every thread of this program stays checked.
void handToEveryQtPoolThread(void (*what)())
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const int threads = pool->maxThreadCount();
    QSemaphore started, go;
    for (int i = 0; i < threads; ++i)
        pool->start([&started, &go, what] {
            what();
            started.release();
            // each task holds its thread until all have one, so each thread takes one
            go.acquire();
        });
    started.acquire(threads);
    go.release(threads);
    // the threads stay: waiting for the pool to be done would end them
    while (pool->activeThreadCount() > 0) QThread::yieldCurrentThread();
}

void onEveryQtPoolThread(void (*what)())
{
    // the hand-over of these tasks is Qt's too: left out on this side as well
    __tsan_ignore_thread_begin();
    handToEveryQtPoolThread(what);
    __tsan_ignore_thread_end();
}
} // namespace
#endif

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#if defined(__SANITIZE_THREAD__)
    onEveryQtPoolThread(__tsan_ignore_thread_begin);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    testing_support::dropSharedBooks();
#if defined(__SANITIZE_THREAD__)
    onEveryQtPoolThread(__tsan_ignore_thread_end);
#endif
    return rc;
}
