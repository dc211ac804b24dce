// Prepared pages on file: the bytes are QDataStream's encoding (version Qt_6_0) of
// each page and item, so files saved before read back, and what is saved reads back
// as it was.

#include <report/pages.h>
#include <sys/runtime.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QDataStream>
#include <QtEndian>
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <vector>

namespace {

// The file as a stream writes it, field by field.
QByteArray streamed(const PreparedPages &pages)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    s << PreparedPages::Magic << PreparedPages::Version << qint32(pages.count());
    for (const PreparedPage &p : pages.pages()) {
        s << p.paperSize << p.margins.left() << p.margins.top() << p.margins.right() << p.margins.bottom() << qint32(p.items.size());
        for (const PageItem &it : p.items) {
            s << quint8(it.kind) << it.rect << it.line() << it.text << it.font().family << double(it.font().pointSize) << it.font().bold
              << it.font().italic << it.font().underline << qint32(it.flags) << it.color << it.fill << double(it.penWidth)
              << qint32(it.penStyle);
            QByteArray png;
            if (!it.image().isNull()) {
                QBuffer buf(&png);
                buf.open(QIODevice::WriteOnly);
                it.image().save(&buf, "PNG");
            }
            s << png << it.keepAspect << it.tag << it.cell << it.frame;
        }
    }
    return out;
}

PreparedPages samplePages()
{
    PreparedPages pages;
    PreparedPage first;
    first.paperSize = QSizeF(297, 210);
    first.margins = QMarginsF(7.62, 10.16, 0.5, 1.25);
    PageFont font{QString::fromUtf8("細明體"), 10.5, true, false, true};
    PageItem t = PageItem::makeText(QRectF(10.054, 35.454, 31.75, 4.498), QString::fromUtf8("订单 O1 𠀀 ‐1,234.50\n第二行"), font,
                                    Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap, QColor(200, 0, 0));
    t.fill = QColor(230, 230, 255, 128);
    t.tag = QStringLiteral("fld_qty");
    t.cell = QRectF(9, 35, 33, 5);
    t.frame = PageItem::FrameLeft | PageItem::FrameBottom;
    first.items << t;
    first.items << PageItem::makeText(QRectF(1, 2, 3, 4), QString(), PageFont{}, Qt::AlignLeft, Qt::black);   // no text, no tag
    PageItem empty = PageItem::makeText(QRectF(1, 2, 3, 4), QStringLiteral(""), PageFont{QStringLiteral(""), 9, false, true, false});
    empty.tag = QStringLiteral("");
    first.items << empty;
    first.items << PageItem::makeLine(QLineF(7.408, 26.723, 192.617, 26.723), 0.529, QColor(128, 128, 128), Qt::DashLine);
    first.items << PageItem::makeRect(QRectF(171.45, 10.583, 15.875, 6.35), 0.198, Qt::black, QColor(255, 255, 200));
    PageItem hsv = PageItem::makeEllipse(QRectF(5, 6, 7, 8), 0, QColor::fromHsv(120, 200, 100), QColor::fromRgbF(0.25f, 0.5f, 0.75f));
    hsv.penStyle = Qt::NoPen;
    first.items << hsv;
    PageItem wide = PageItem::makeRect(QRectF(0, 0, 1, 1), 1, QColor::fromRgbF(1.5f, -0.25f, 0.5f), QColor::fromCmyk(10, 20, 30, 40));
    first.items << wide;
    pages.append(first);
    PreparedPage second;
    QImage pic(6, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) pic.setPixel(x, y, qRgba(x * 40, y * 60, 100, 255 - x));
    second.items << PageItem::makeImage(QRectF(100, 0, 30, 30), pic, false);
    pages.append(second);
    pages.append(PreparedPage());   // a page with nothing on it
    return pages;
}

// The bytes save() writes.
QByteArray saved(const PreparedPages &pages)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(pages.save(&buf)) << pages.errorText().toStdString();
    return out;
}

TEST(PageFile, BytesAreTheStreamsEncodingOfEveryPageAndItem)
{
    const PreparedPages pages = samplePages();
    const QByteArray bytes = saved(pages);
    const QByteArray expected = streamed(pages);
    ASSERT_EQ(bytes.size(), expected.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes.at(i), expected.at(i)) << "byte " << i;
}

// Texts far longer than an item's usual share, and many of them: the encoding
// outgrows the room made for it ahead and must still hold every byte in order.
TEST(PageFile, APageOutgrowingItsBufferIsEncodedWhole)
{
    PreparedPages pages;
    PreparedPage page;
    for (int i = 0; i < 300; ++i) {
        const QString text = QString(i % 7 == 0 ? 3000 : 12, QChar(u'订' + i % 50)) + QString::number(i);
        PageItem t = PageItem::makeText(QRectF(i, 2, 3, 4), text, PageFont{QString::fromUtf8("細明體"), 9, i % 2 == 0, false, false});
        t.tag = QStringLiteral("fld_%1").arg(i);
        page.items << t;
    }
    pages.append(page);
    const QByteArray bytes = saved(pages);
    const QByteArray expected = streamed(pages);
    ASSERT_GT(bytes.size(), 200 * 300);
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_TRUE(bytes == expected);
    QByteArray copy = bytes;
    QBuffer in(&copy);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    PreparedPages back;
    ASSERT_TRUE(back.load(&in)) << back.errorText().toStdString();
    ASSERT_EQ(back.count(), 1);
    EXPECT_EQ(back.page(0), page);
}

TEST(PageFile, WhatIsSavedReadsBackAsItWas)
{
    const PreparedPages pages = samplePages();
    QByteArray bytes = saved(pages);
    QBuffer in(&bytes);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    PreparedPages back;
    ASSERT_TRUE(back.load(&in)) << back.errorText().toStdString();
    ASSERT_EQ(back.count(), pages.count());
    for (int p = 0; p < pages.count(); ++p) EXPECT_EQ(back.page(p), pages.page(p)) << "page " << p + 1;
    EXPECT_TRUE(back.page(0).items.at(1).text.isNull());
    EXPECT_FALSE(back.page(0).items.at(2).text.isNull());
}

TEST(PageFile, ADeviceThatRefusesTheBytesFailsTheSave)
{
    QByteArray none;
    QBuffer closed(&none);   // never opened: every write fails
    PreparedPages pages = samplePages();
    EXPECT_FALSE(pages.save(&closed));
    EXPECT_FALSE(pages.errorText().isEmpty());
}

// Items share the fonts they are given, yet each reads back the very font it was
// given: a family given as empty text is not one left out, and sizes apart by a hair
// stay apart, however the fonts follow one another.
TEST(PageItem, EachItemKeepsTheFontItWasGiven)
{
    const QString ming = QString::fromUtf8("細明體");
    const std::vector<PageFont> fonts = {
        PageFont{},
        PageFont{QStringLiteral(""), 10, false, false, false},
        PageFont{ming, 10, false, false, false},
        PageFont{ming, 10.000000001, false, false, false},
        PageFont{ming, 10, true, false, false},
        PageFont{ming, 10, false, true, false},
        PageFont{ming, 10, false, false, true},
        PageFont{QStringLiteral("Noto Serif CJK SC"), 10, false, false, false},
        PageFont{QString(), 0.0, false, false, false},
        PageFont{QString(), -0.0, false, false, false},
    };
    std::vector<PageItem> items;
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < fonts.size(); ++i) {
            // in order, backwards, and each twice running
            const size_t k = round == 1 ? fonts.size() - 1 - i : i;
            for (int twice = 0; twice < (round == 2 ? 2 : 1); ++twice) {
                items.push_back(PageItem::makeText(QRectF(1, 2, 3, 4), QStringLiteral("x"), fonts[k]));
                items.back().tag = QString::number(k);
            }
        }
    for (const PageItem &it : items) {
        const PageFont &want = fonts[it.tag.toUInt()];
        const PageFont &got = it.font();
        SCOPED_TRACE("font " + it.tag.toStdString());
        EXPECT_EQ(got.family, want.family);
        EXPECT_EQ(got.family.isNull(), want.family.isNull());
        EXPECT_EQ(std::bit_cast<quint64>(got.pointSize), std::bit_cast<quint64>(want.pointSize));
        EXPECT_EQ(got.bold, want.bold);
        EXPECT_EQ(got.italic, want.italic);
        EXPECT_EQ(got.underline, want.underline);
    }
    // an item made without a font has the default one
    EXPECT_TRUE(PageItem().font().family.isNull());
    EXPECT_EQ(PageItem().font().pointSize, 10);
}

// A line's ends and a picture are shared between copies of an item until one
// copy changes them.
TEST(PageItem, ChangingACopysLineOrPictureLeavesTheOriginal)
{
    const PageItem line = PageItem::makeLine(QLineF(1, 2, 3, 4), 0.3);
    PageItem moved = line;
    moved.setLine(QLineF(5, 6, 7, 8));
    EXPECT_EQ(line.line(), QLineF(1, 2, 3, 4));
    EXPECT_EQ(moved.line(), QLineF(5, 6, 7, 8));
    EXPECT_NE(moved, line);

    QImage red(2, 2, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const PageItem picture = PageItem::makeImage(QRectF(0, 0, 10, 10), red);
    PageItem other = picture;
    QImage blue(3, 1, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    other.setImage(blue);
    EXPECT_EQ(picture.image().pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(other.image().size(), QSize(3, 1));
    EXPECT_EQ(other.image().format(), QImage::Format_ARGB32);   // kept as ARGB32, whatever it came as
    EXPECT_EQ(other.image().pixel(2, 0), qRgb(0, 0, 255));
    // a text item has neither
    const PageItem text = PageItem::makeText(QRectF(1, 1, 1, 1), QStringLiteral("t"), PageFont());
    EXPECT_EQ(text.line(), QLineF());
    EXPECT_TRUE(text.image().isNull());
}

// A pen style no pen has is a damaged file: the load fails and the pages stay.
TEST(PageFile, AnUnknownPenStyleIsADamagedFile)
{
    PreparedPages pages;
    PreparedPage page;
    page.items << PageItem::makeLine(QLineF(1, 2, 3, 4), 0.5, Qt::black, Qt::DotLine);
    pages.append(page);
    QByteArray good = saved(pages);
    // the style is the 32-bit number after the line's width, which is 0.5
    QByteArray width;
    {
        QDataStream s(&width, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_0);
        s << double(0.5) << qint32(Qt::DotLine);
    }
    const qsizetype at = good.indexOf(width);
    ASSERT_GT(at, 0);
    for (const qint32 style : {qint32(Qt::DashDotDotLine), qint32(0x10), qint32(300), qint32(-1)}) {
        SCOPED_TRACE(style);
        QByteArray bytes = good;
        qToBigEndian(style, bytes.data() + at + 8);
        QBuffer in(&bytes);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        PreparedPages back = samplePages();
        const bool loaded = back.load(&in);
        if (style == qint32(Qt::DashDotDotLine)) {
            ASSERT_TRUE(loaded) << back.errorText().toStdString();
            EXPECT_EQ(back.page(0).items.at(0).penStyle, Qt::DashDotDotLine);
            continue;
        }
        EXPECT_FALSE(loaded);
        EXPECT_EQ(back.errorText(), QString::fromUtf8("报表页面文件已损坏（第 1 页）"));
        EXPECT_EQ(back, samplePages());
    }
}

// The PDF writer's page buffers stay on the heap from one page to the next; once the
// print is done they are given back to the system, a moment later, whichever way the
// pages went to the file.
TEST(PagePrint, APrintToAFileGivesItsPageBuffersBackOnceItIsDone)
{
    const PreparedPages pages = samplePages();
    QTemporaryDir dir;
    struct Case {
        const char *what;
        std::function<bool(const QString &)> print;
    };
    const std::vector<Case> cases{
        {"printed to PDF", [&](const QString &path) { return pages.printToPdf(path); }},
        {"through a printer writing PDF",
         [&](const QString &path) {
             QPrinter printer(QPrinter::HighResolution);
             printer.setOutputFormat(QPrinter::PdfFormat);
             printer.setOutputFileName(path);
             return pages.print(&printer);
         }},
        {"painted on a PDF writer",
         [&](const QString &path) {
             QPdfWriter writer(path);
             return pages.paint(&writer, 1, pages.count());
         }},
    };
    const auto settle = [] {
        QElapsedTimer clock;
        clock.start();
        while (Runtime::FreedMemoryReturnPending() && clock.elapsed() < 10 * Runtime::kFreedMemoryReturnDelayMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        settle();
        ASSERT_FALSE(Runtime::FreedMemoryReturnPending());
        const int before = Runtime::FreedMemoryReturns();
        const QString path = dir.filePath(QStringLiteral("p%1.pdf").arg(++n));
        ASSERT_TRUE(c.print(path)) << pages.errorText().toStdString();
        ASSERT_TRUE(QFile::exists(path));
        // not while the clerk waits for the print to end
        EXPECT_EQ(Runtime::FreedMemoryReturns(), before);
        EXPECT_TRUE(Runtime::FreedMemoryReturnPending());
        settle();
        EXPECT_EQ(Runtime::FreedMemoryReturns(), before + 1);
    }
}

} // namespace
