// A clerk in the middle of an entry, in the program's frame: an order or a unit
// being added, copied or changed is never thrown away by closing its window (the
// frame's close button, Ctrl+W, Ctrl+F4) nor by closing the program or changing the
// user; each way says what to do first and everything stays as it was typed. And a
// box a window raises comes above the about window left open beside it.

#include "../documents/sales/sales_fixture.h"

#include <mdi_unit.h>
#include <ord_unit.h>
#include <uni_unit.h>
#include <windows.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

const QString EntryHeld = QStringLiteral("资料正在输入中, 请先存档或放弃!");

class CloseEntryTest : public SalesTest {
public:
    void SetUp() override
    {
        SalesTest::SetUp();
        testing_support::signInFrom(dir.path(), QStringLiteral("CLERK"));
        rights(QStringLiteral("221"));
        rights(QStringLiteral("303"));
        exec(QStringLiteral("INSERT INTO QTO_M (qto_m_id, cus_id) VALUES ('Q1', 'C1')"));
        Env::setQuitter([this] { ++quits; });
        LoadCache();
        frame = new Tmdi(nullptr);
        frame->create();
        frame->Activate();
        frame->resize(1300, 900);
        frame->show();
        QApplication::setActiveWindow(frame);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        modals.clearPending();
        delete frame;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("about")) delete w;
        Env::setQuitter(nullptr);
        Env::setProgramStarter(nullptr);
        SalesTest::TearDown();
    }

    QMdiSubWindow *frameOf(QWidget *w) const { return qobject_cast<QMdiSubWindow *>(w->parentWidget()); }
    // The window in front, active, the focus on one of its boxes, as the clerk leaves it.
    void toFront(Tone *w, QWidget *focus)
    {
        // what the platform still has to say of a dialog gone (its activation) first
        QCoreApplication::processEvents();
        frame->mdiArea->setActiveSubWindow(frameOf(w));
        QApplication::setActiveWindow(frame);
        focus->setFocus();
        ASSERT_EQ(QApplication::activeWindow(), frame);
        ASSERT_EQ(QApplication::focusWidget(), focus);
    }
    // A key as the clerk presses it: to whatever has the focus.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key), mods);
        QCoreApplication::processEvents();
    }
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Tord *openOrder()
    {
        OpenChild<Tord>(ord, frame);
        return ord;
    }
    Tuni *openUnit()
    {
        OpenChild<Tuni>(uni, frame);
        return uni;
    }
    // An order of C1 with a line of P1, begun by 新增 and not yet written.
    void beginOrder(Tord *w)
    {
        w->Add->click();
        ASSERT_EQ(w->mode, QStringLiteral("a"));
        typeOrderOfP1(w, QStringLiteral("5"), QStringLiteral("2"));
    }
    // The window put into the mode the way the clerk does it: a/c/m.
    void enter(Tone *w, const QString &mode)
    {
        if (auto *o = qobject_cast<Tord *>(w)) {
            if (mode == QLatin1String("a")) return beginOrder(o);
            // changed or copied: an order written before, of a quotation (a copy checks
            // the quotation's number it carries over)
            beginOrder(o);
            o->ord_m->fieldByName(QStringLiteral("qto_m_id"))->setAsString(QStringLiteral("Q1"));
            o->Post->click();
            ASSERT_EQ(o->mode, QStringLiteral("n")) << boxes.lastText().toStdString();
            if (mode == QLatin1String("m")) o->Modify->click();
            else o->copyClick();  // the tool bar never shows this button
            o->ord_m->fieldByName(QStringLiteral("remark"))->setAsString(QStringLiteral("急单"));
        } else if (auto *u = qobject_cast<Tuni *>(w)) {
            if (mode == QLatin1String("a")) {
                u->Add->click();
                u->uni->fieldByName(QStringLiteral("uni_id"))->setAsString(QStringLiteral("BOX"));
            } else {
                searchFor(u->Search, QStringLiteral("PCS"));
                modals.clearPending();
                if (mode == QLatin1String("m")) u->Modify->click();
                else u->copyClick();
                if (mode == QLatin1String("c")) u->uni->fieldByName(QStringLiteral("uni_id"))->setAsString(QStringLiteral("BOX"));
            }
            u->uni->fieldByName(QStringLiteral("name2"))->setAsString(QStringLiteral("纸箱"));
        }
        ASSERT_EQ(w->mode, mode);
    }
    // Everything given up, the window closed by its frame; gone afterwards.
    bool giveUpAndClose(Tone *w)
    {
        QPointer<Tone> alive(w);
        w->Cancel->click();
        frameOf(w)->close();
        settle();
        return alive.isNull();
    }

    QTemporaryDir dir;
    Tmdi *frame = nullptr;
    int quits = 0;
};

// Each way a window is closed, in each mode of entry, in a document and a code table:
// refused with the word, the window still open in its mode, its typing kept.
TEST_F(CloseEntryTest, AWindowBeingEnteredIsClosedByNoWay)
{
    const struct Way {
        const char *name;
        std::function<void(CloseEntryTest *, Tone *)> close;
    } ways[] = {
        {"Ctrl+W", [](CloseEntryTest *t, Tone *) { t->press(Qt::Key_W, Qt::ControlModifier); }},
        {"Ctrl+F4", [](CloseEntryTest *t, Tone *) { t->press(Qt::Key_F4, Qt::ControlModifier); }},
        {"title bar x", [](CloseEntryTest *t, Tone *w) { t->frameOf(w)->close(); }},
    };
    for (const char *kind : {"Tord", "Tuni"})
        for (const char *mode : {"a", "c", "m"}) {
            SCOPED_TRACE(std::string(kind) + " mode " + mode);
            Tone *w = QLatin1String(kind) == QLatin1String("Tord") ? static_cast<Tone *>(openOrder()) : openUnit();
            enter(w, QLatin1String(mode));
            QPointer<Tone> alive(w);
            DataSet *header = w->DS->dataSet();
            const QString typed = header->fieldByName(QLatin1String(kind) == QLatin1String("Tord") ? "remark" : "name2")->asString();
            for (const Way &way : ways) {
                SCOPED_TRACE(way.name);
                toFront(w, qobject_cast<Tord *>(w) ? static_cast<QWidget *>(static_cast<Tord *>(w)->ord_m_id)
                                                    : static_cast<Tuni *>(w)->name1);
                boxes.clear();
                way.close(this, w);
                settle();
                ASSERT_FALSE(alive.isNull());
                EXPECT_TRUE(w->isVisible());
                EXPECT_TRUE(frameOf(w)->isVisible());
                EXPECT_EQ(w->mode, QLatin1String(mode));
                EXPECT_EQ(boxes.shown().size(), 1);
                EXPECT_EQ(boxes.lastText(), EntryHeld);
                if (!boxes.shown().isEmpty()) {
                    EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
                }
                EXPECT_NE(header->state(), DataSetState::Browse);
                EXPECT_EQ(header->fieldByName(QLatin1String(kind) == QLatin1String("Tord") ? "remark" : "name2")->asString(), typed);
            }
            // given up, the window closes as before, and says nothing
            boxes.clear();
            EXPECT_TRUE(giveUpAndClose(w));
            EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
        }
}

// The order: refused by the frame's close button, then written whole.
TEST_F(CloseEntryTest, TheRefusedOrderIsWrittenWholeAfterwards)
{
    Tord *w = openOrder();
    beginOrder(w);
    frameOf(w)->close();
    settle();
    ASSERT_FALSE(ord.isNull());
    EXPECT_EQ(boxes.lastText(), EntryHeld);
    EXPECT_EQ(count(QStringLiteral("ORD_M")), 0);
    w->Post->click();
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("cus_id = 'C1'")), 1);
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("pds_id = 'P1' AND qty = 5")), 1);
    // written, the window closes at once
    frameOf(w)->close();
    settle();
    EXPECT_TRUE(ord.isNull());
}

// The program's own close (its close button, "6.退出", the end for an update) and the
// change of user, over a window being entered: that window named and brought forward, nothing else asked,
// the program running on and the user unchanged.
TEST_F(CloseEntryTest, TheProgramDoesNotEndOrChangeUserOverAnEntry)
{
    const struct Way {
        const char *name;
        std::function<void(Tmdi *)> run;
    } ways[] = {
        {"close button", [](Tmdi *m) { m->close(); }},
        {"6.退出", [](Tmdi *m) { m->MenuClick(QStringLiteral("N14")); }},
        {"97_更换用户", [](Tmdi *m) { m->MenuClick(QStringLiteral("N16")); }},
        // a newer version on the share: the program would end for its update
        {"96_系统更新", [](Tmdi *m) { m->MenuClick(QStringLiteral("N962")); }},
    };
    QStringList started;
    Env::setProgramStarter([&started](const QString &p, const QStringList &) { started << p; return true; });
    QDir(dir.path()).mkpath(QStringLiteral("share"));
    const auto write = [](const QString &path, const QString &text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    };
    write(dir.path() + QStringLiteral("/update.ini"), QStringLiteral("[update]\nver=v1.0.1\nupdatePath=%1/share\n").arg(dir.path()));
    write(dir.path() + QStringLiteral("/share/update.ini"), QStringLiteral("[update]\nver=v1.0.2\n"));
    for (const char *mode : {"a", "c", "m"}) {
        SCOPED_TRACE(mode);
        Tuni *u = openUnit();
        Tord *o = openOrder();
        enter(o, QLatin1String(mode));
        // the unit's window in front: the order's, the one holding the entry, comes forward
        frame->mdiArea->setActiveSubWindow(frameOf(u));
        for (const Way &way : ways) {
            SCOPED_TRACE(way.name);
            boxes.clear();
            modals.clearPending();
            const int modalsBefore = modals.shownClasses().size();
            way.run(frame);
            settle();
            ASSERT_EQ(boxes.shown().size(), 1) << boxes.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(boxes.lastText(), QStringLiteral("订单资料：") + EntryHeld);
            EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
            EXPECT_EQ(quits, 0);
            EXPECT_EQ(modals.shownClasses().size(), modalsBefore) << modals.shownClasses().join(QLatin1Char(',')).toStdString();
            EXPECT_TRUE(frame->isVisible());
            ASSERT_FALSE(ord.isNull());
            EXPECT_EQ(o->mode, QLatin1String(mode));
            EXPECT_EQ(frame->mdiArea->activeSubWindow(), frameOf(o));
            EXPECT_EQ(AppMsg.UserId, QStringLiteral("CLERK"));
            EXPECT_TRUE(started.isEmpty());
        }
        // two windows being entered: both named, in the order they were opened
        enter(u, QStringLiteral("a"));
        boxes.clear();
        frame->close();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("单位资料、订单资料：") + EntryHeld});
        EXPECT_EQ(quits, 0);
        // both given up, the program ends after its own question
        EXPECT_TRUE(giveUpAndClose(u));
        EXPECT_TRUE(giveUpAndClose(o));
        boxes.clear();
        boxes.answerNext(mrOk);
        frame->close();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("你确定结束吗?")});
        EXPECT_EQ(quits, 1);
        quits = 0;
        frame->show();
    }
}

// Notes the window each shown window is kept over (its transient parent), and answers
// it once its modal loop runs: its first button pressed.
class KeptOver : public QObject {
public:
    KeptOver() { qApp->installEventFilter(this); }
    ~KeptOver() override { qApp->removeEventFilter(this); }
    QHash<QString, QPointer<QWindow>> over;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Show) return false;
        auto *box = qobject_cast<QMessageBox *>(o);
        if (!box) return false;
        over.insert(box->text(), box->windowHandle() ? box->windowHandle()->transientParent() : nullptr);
        QMetaObject::invokeMethod(box, [box] { box->buttons().first()->click(); }, Qt::QueuedConnection);
        return false;
    }
};

// The about window left open (it stays on top) and the order's unknown product typed
// into its grid: the box comes over the about window, not under it.
TEST_F(CloseEntryTest, ABoxComesAboveTheAboutWindowLeftOpen)
{
    frame->MenuClick(QStringLiteral("N981"));
    QWidget *about = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("about") && w->isVisible()) about = w;
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(about->windowFlags() & Qt::WindowStaysOnTopHint);
    Tord *w = openOrder();
    // the clerk goes back to the order, the about window left where it is
    QCoreApplication::processEvents();
    toFront(w, w->ord_m_id);
    ASSERT_EQ(QApplication::activeWindow(), frame);
    press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(w->mode, QStringLiteral("a"));
    w->DBGridExt->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    KeptOver watch;
    setMessageService(nullptr);  // the real boxes
    for (const char *c = "zzz9"; *c; ++c) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), *c);
        QCoreApplication::processEvents();
    }
    press(Qt::Key_Return);
    setMessageService(&boxes);
    ASSERT_TRUE(watch.over.contains(QStringLiteral("产品序号不存在!"))) << watch.over.keys().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(watch.over.value(QStringLiteral("产品序号不存在!")), about->windowHandle());
}

} // namespace
