/*
 * Turns prepared pages into text lines and compares such lines with a file of pinned lines under
 * gtest. dumpPages writes one header line per page, then one '|'-joined line per item of that
 * page; expectPinned first rewrites the file from the lines when QX_WRITE_PINNED_PAGES is 1, then
 * reads the file back and asserts that it holds the same lines in the same order.
 */
#include "page_dump.h"

#include <report/pages.h>

#include <QFile>
#include <gtest/gtest.h>

namespace testing_support {

QStringList dumpPages(const PreparedPages &pages)
{
    // Three fixed decimals: 12.5 shows as "12.500", and float noise under 0.0005 leaves the dump
    // unchanged.
    auto num = [](qreal v) { return QString::number(v, 'f', 3); };
    QStringList dump;
    for (int p = 0; p < pages.count(); ++p) {
        const PreparedPage &pg = pages.page(p);
        dump << QStringLiteral("page %1 %2x%3 margins %4,%5,%6,%7 items %8")
                    .arg(p + 1).arg(num(pg.paperSize.width()), num(pg.paperSize.height()))
                    .arg(num(pg.margins.left()), num(pg.margins.top()), num(pg.margins.right()), num(pg.margins.bottom()))
                    .arg(pg.items.size());
        for (const PageItem &it : pg.items) {
            QStringList f;
            // The field order is fixed (kind, tag, box, line, text, font, flags, colour, fill or
            // "-", pen, cell, frame, keepAspect); reordering or adding a field makes every pinned
            // file differ. Newlines in a text become "\n" so each item stays on one line.
            f << QString::number(int(it.kind)) << it.tag
              << QStringLiteral("%1,%2,%3,%4").arg(num(it.rect.x()), num(it.rect.y()), num(it.rect.width()), num(it.rect.height()))
              << QStringLiteral("%1,%2-%3,%4").arg(num(it.line().x1()), num(it.line().y1()), num(it.line().x2()), num(it.line().y2()))
              << QString(it.text).replace(QLatin1Char('\n'), QLatin1String("\\n"))
              << QStringLiteral("%1/%2/%3%4%5").arg(it.font().family, num(it.font().pointSize)).arg(it.font().bold).arg(it.font().italic).arg(it.font().underline)
              << QString::number(it.flags) << it.color.name(QColor::HexArgb)
              << (it.fill.isValid() ? it.fill.name(QColor::HexArgb) : QStringLiteral("-")) << num(it.penWidth)
              << QString::number(int(it.penStyle))
              << QStringLiteral("%1,%2,%3,%4").arg(num(it.cell.x()), num(it.cell.y()), num(it.cell.width()), num(it.cell.height()))
              << QString::number(it.frame) << QString::number(it.keepAspect);
            if (!it.image().isNull()) {
                QStringList px;
                for (int y = 0; y < it.image().height(); ++y)
                    for (int x = 0; x < it.image().width(); ++x) px << QString::number(it.image().pixel(x, y), 16);
                // Every pixel in hex after its size, so a 2x1 image reads "2x1:" followed by two
                // ARGB values.
                f << QStringLiteral("%1x%2:").arg(it.image().width()).arg(it.image().height()) + px.join(QLatin1Char(','));
            }
            dump << f.join(QLatin1Char('|'));
        }
    }
    return dump;
}

void expectPinned(const QStringList &dump, const QString &path)
{
    if (qEnvironmentVariableIntValue("QX_WRITE_PINNED_PAGES") == 1) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        // The closing newline makes no extra line, since blank lines are dropped when the file is
        // read.
        out.write(dump.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "no pinned pages at " << path.toStdString();
    const QStringList pinned = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(pinned.isEmpty()) << "no pinned pages at " << path.toStdString();
    // Counts are compared before any line, and each ASSERT stops at the first mismatch, named by
    // its 1-based line.
    ASSERT_EQ(dump.size(), pinned.size());
    for (int i = 0; i < dump.size(); ++i) ASSERT_EQ(dump[i], pinned[i]) << "line " << i + 1;
}

} // namespace testing_support
