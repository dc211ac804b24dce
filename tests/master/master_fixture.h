#pragma once
// Driving the master-data windows: a clerk with chosen rights, a window opened as
// the menu opens it, typing into boxes, answering the search, picture and date
// dialogs, and reading back rows, boxes and buttons.

#include "books_fixture.h"

#include <datamodules.h>
#include <dateget_unit.h>
#include <find_unit.h>
#include <master_form.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <sys/env.h>
#include <ui/form.h>
#include <ui/messages.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

class MasterTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        AppMsg.UserId = QStringLiteral("CLERK");
        OtherMsg.SortOrder.clear();
        Env::setClock([] { return QDateTime(QDate(2024, 5, 6), QTime(10, 30)); });
    }
    void TearDown() override
    {
        delete window.data();
        Env::setClock(nullptr);
        BooksTest::TearDown();
    }

public:
    template <class T>
    T *open()
    {
        auto *w = new T(nullptr);
        window = w;
        w->create();
        return w;
    }
    // A picture file of the size and colour; its bytes as stored (empty when it cannot be written).
    static QByteArray writePicture(const QString &path, const QSize &size, Qt::GlobalColor colour)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        if (!img.save(path, "BMP")) return QByteArray();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A double click in the middle of a box, as a user makes it.
    static void dblClick(QWidget *target)
    {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QMouseEvent e(QEvent::MouseButtonDblClick, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    // Typed key by key (through the window's key preview), then the box is left.
    static void type(DbEdit *box, const QString &text)
    {
        box->selectAll();
        if (!box->text().isEmpty()) TypeKey(box, Qt::Key_Backspace);
        // the key code of a printable character is its upper-case code point
        for (QChar c : text) TypeKey(box, c.toUpper().unicode(), QString(c));
        box->pushText();
    }
    // A box emptied by the user.
    static void clear(DbEdit *box)
    {
        box->selectAll();
        TypeKey(box, Qt::Key_Backspace);
        box->pushText();
    }
    // The search window finds the rows whose key begins with `code` (all for "").
    void search(Ttwo *w, const QString &code = QString())
    {
        modals.onNext([code](QWidget *x) {
            auto *f = static_cast<Tfind *>(x);
            f->ComboBox->setCurrentIndex(0);
            f->ComboBox1->setCurrentIndex(1);
            f->Edit->setText(code);
            f->goClick();
            return int(mrOk);
        });
        w->Search->click();
        modals.clearPending();
    }
    // The picture dialog chooses this file (or is cancelled for an empty path).
    void choosePicture(const QString &path)
    {
        modals.onNext([path](QWidget *x) {
            auto *d = qobject_cast<QFileDialog *>(x);
            if (!d || path.isEmpty()) return int(QDialog::Rejected);
            d->selectFile(path);
            return int(QDialog::Accepted);
        });
    }
    // The date dialog chooses this date.
    void chooseDate(const QDate &date)
    {
        modals.onNext([date](QWidget *x) {
            auto *d = static_cast<Tdateget *>(x);
            d->MonthCalendar->setSelectedDate(date);
            d->ok->click();
            return int(mrOk);
        });
    }
    QString column(const QString &sql) { return scalar(sql).toString(); }
    // Modify, Delete, Print, approve, withdraw: "1" enabled, "0" not.
    static QString approvalButtons(Ttwo *w)
    {
        return testing_support::enabledFlags({w->Modify, w->Delete, w->Print, w->post_b, w->post_o});
    }
    QStringList warnings() const
    {
        QStringList l;
        for (const ShownMessage &m : boxes.shown())
            if (m.type == MsgType::Warning) l << m.text;
        return l;
    }

    QPointer<QWidget> window;
    ScriptedMessages boxes;
    ScriptedModals modals;
};
