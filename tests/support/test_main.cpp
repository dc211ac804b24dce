#include <gtest/gtest.h>
#include <QApplication>
#include "books_fixture.h"

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    testing_support::dropSharedBooks();
    return rc;
}
