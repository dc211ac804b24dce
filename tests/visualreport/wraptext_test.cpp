// Word wrap of the report controls: a text breaks at the character that no longer
// fits its box, exactly as measuring each line with the screen font decides,
// whatever shortcut the layout takes for texts that plainly fit.

#include <vrcomps.h>

#include <QFontMetricsF>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

// The wrap as its definition reads: every line measured, and a line too wide broken
// before the character that makes it too wide.
QString measuredWrap(const TFont &font, const QString &text, int maxWidth)
{
    const QFontMetricsF fm(font.pageFont().toFont(ScreenPPI / 25.4));
    auto width = [&fm](const QString &s) { return int(std::ceil(fm.horizontalAdvance(s))) + 1; };
    QStringList out;
    for (const QString &line : QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'))) {
        if (width(line) <= maxWidth) {
            out << line;
            continue;
        }
        QString piece;
        for (int i = 0; i < line.size();) {
            const int n = (line.at(i).isHighSurrogate() && i + 1 < line.size()) ? 2 : 1;
            const QString ch = line.mid(i, n);
            i += n;
            if (ch == QLatin1String("\r")) {
                out << piece;
                piece.clear();
            } else if (piece.isEmpty() || width(piece + ch) <= maxWidth) {
                piece += ch;
            } else {
                out << piece;
                piece = ch;
            }
        }
        out << piece;
    }
    QString joined = out.join(QStringLiteral("\r\n"));
    if (joined.endsWith(QStringLiteral("\r\n"))) joined.chop(2);
    return joined;
}

TFont fontOf(const char *name, int size, bool bold = false, bool italic = false)
{
    TFont f;
    if (name) f.Name = QString::fromUtf8(name);
    f.Size = size;
    f.Bold = bold;
    f.Italic = italic;
    return f;
}

// Texts of a report's columns, and texts full of the pairs a font sets wider than
// their two characters ("(j", "f)") or narrower ("AV", "Ty."), at every width from
// a little narrower than they are to a little wider, and at widths that break them.
TEST(WrapText, BreaksExactlyWhereEachLineMeasuresTooWide)
{
    QStringList texts = {
        QStringLiteral("2024-03-01 09:00:00"), QStringLiteral("1,234,567.89"), QStringLiteral("-19.88"), QStringLiteral("O2024030100017"),
        QString::fromUtf8("高强度六角螺栓（镀锌）M12×80加长型"), QString::fromUtf8("西部重型机械制造股份有限公司"),
        QStringLiteral("(j(j(j(j(j(j(j(j(j(j"), QStringLiteral("f)f)f)f)f)f)f)f)"), QStringLiteral("(j)(j)[j]{j}(j)(j)"),
        QStringLiteral("AVAWAYTy.To.Te,VAVAVA"), QStringLiteral("Hex bolt M8x40 zinc plated, long thread"),
        QString::fromUtf8("分两批交货，第二批需附质检报告"), QString::fromUtf8("第一行\r\n第二行很长很长很长很长"),
        QStringLiteral("a\tb\tc"), QString::fromUtf8("𠀀𠀁𠀂字"), QString::fromUtf8("e\u0301e\u0301e\u0301"), QStringLiteral("  ")};
    // and strings drawn from those characters, the same on every run
    const QString pool = QString::fromUtf8("(j)f[]{}AVWTYo.,-:0123456789 高强度螺栓（）×ı");
    std::mt19937 random(20240320);
    for (int k = 0; k < 150; ++k) {
        QString s;
        const int n = 1 + int(random() % 24);
        for (int i = 0; i < n; ++i) s += pool.at(int(random() % pool.size()));
        texts << s;
    }
    const TFont fonts[] = {fontOf(nullptr, 10), fontOf("宋体", 9), fontOf(nullptr, 16, true), fontOf("宋体", 11, false, true)};
    int checked = 0;
    for (const TFont &font : fonts) {
        const QFontMetricsF fm(font.pageFont().toFont(ScreenPPI / 25.4));
        for (const QString &t : texts) {
            const int w = int(std::ceil(fm.horizontalAdvance(t))) + 1;
            QVector<int> widths;
            for (int d = -3; d <= 3; ++d) widths << w + d;
            widths << w / 2 << w / 3 << 20;
            for (int maxWidth : widths) {
                ASSERT_EQ(WrapText(font, t, maxWidth), measuredWrap(font, t, maxWidth))
                    << t.toStdString() << " in " << maxWidth << " at " << font.Size << "pt " << font.Name.toStdString();
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 5000);
}

// The width a line measures, as the controls' auto-size and the detail titles use it.
TEST(WrapText, LineWidthIsTheAdvanceRoundedUpPlusOne)
{
    const TFont font = fontOf(nullptr, 10);
    const QFontMetricsF fm(font.pageFont().toFont(ScreenPPI / 25.4));
    for (const QString &t : {QStringLiteral("(j(j(j"), QStringLiteral("1,234.50"), QString::fromUtf8("订单查询报表"), QString()})
        EXPECT_EQ(LineTextWidth(font, t), int(std::ceil(fm.horizontalAdvance(t))) + 1) << t.toStdString();
}

} // namespace
