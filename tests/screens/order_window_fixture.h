#pragma once
// The order window shown and active, as a clerk has it in front of him, for tests
// that press keys on whatever has the focus.

#include "../documents/sales/sales_fixture.h"

#include <ord_unit.h>

#include <QApplication>
#include <QTest>

class OrderWindowTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        w = open<Tord>();
        w->resize(1000, 700);
        w->show();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        grid = w->DBGridExt;
    }
    void TearDown() override
    {
        modals.clearPending();
        delete w;
        SalesTest::TearDown();
    }

    Tord *w = nullptr;
    DbGrid *grid = nullptr;
};
