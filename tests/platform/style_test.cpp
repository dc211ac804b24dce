// The program's style: the standard icons are the platform style's own pictures,
// each made once and shared by every window frame and tool bar that asks for it.

#include <gtest/gtest.h>
#include <ui/application.h>

#include <QAction>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <memory>

namespace {

QImage picture(const QIcon &icon) { return icon.pixmap(16, 16).toImage(); }

TEST(ProgramStyle, StandardIconsAreThePlatformsOwnMadeOnceAndShared)
{
    UseProgramStyle();
    UseProgramStyle();   // set up twice: still the one style
    auto *style = qobject_cast<QProxyStyle *>(QApplication::style());
    ASSERT_NE(style, nullptr);
    std::unique_ptr<QStyle> platform(QStyleFactory::create(style->baseStyle()->name()));
    ASSERT_NE(platform, nullptr);

    QWidget someWindow;
    const QStyle::StandardPixmap icons[] = {QStyle::SP_TitleBarCloseButton, QStyle::SP_TitleBarNormalButton,
                                            QStyle::SP_TitleBarMinButton, QStyle::SP_TitleBarMaxButton,
                                            QStyle::SP_ToolBarHorizontalExtensionButton};
    for (QStyle::StandardPixmap sp : icons) {
        SCOPED_TRACE(int(sp));
        const QIcon first = style->standardIcon(sp, nullptr, &someWindow);
        const QIcon again = style->standardIcon(sp);
        EXPECT_EQ(first.cacheKey(), again.cacheKey());
        EXPECT_FALSE(first.isNull());
        EXPECT_EQ(picture(first), picture(platform->standardIcon(sp)));
    }
    // asked with an option (as a tool bar's extension button asks): made once for each
    // writing direction, the mirrored arrow for right to left
    QStyleOption leftToRight, rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    const QStyle::StandardPixmap arrow = QStyle::SP_ToolBarHorizontalExtensionButton;
    EXPECT_EQ(style->standardIcon(arrow, &leftToRight).cacheKey(), style->standardIcon(arrow, &leftToRight).cacheKey());
    EXPECT_EQ(picture(style->standardIcon(arrow, &leftToRight)), picture(platform->standardIcon(arrow, &leftToRight)));
    EXPECT_EQ(picture(style->standardIcon(arrow, &rightToLeft)), picture(platform->standardIcon(arrow, &rightToLeft)));
    EXPECT_NE(picture(style->standardIcon(arrow, &leftToRight)), picture(style->standardIcon(arrow, &rightToLeft)));

    // one icon is not given for another
    EXPECT_NE(picture(style->standardIcon(QStyle::SP_TitleBarCloseButton)),
              picture(style->standardIcon(QStyle::SP_TitleBarMinButton)));

    // two window frames show the same close icon, made once
    QMdiSubWindow a, b;
    auto closeIcon = [](QMdiSubWindow &w) {
        const QList<QAction *> actions = w.systemMenu()->actions();
        return actions.isEmpty() ? QIcon() : actions.constLast()->icon();
    };
    ASSERT_FALSE(closeIcon(a).isNull());
    EXPECT_EQ(closeIcon(a).cacheKey(), closeIcon(b).cacheKey());
    EXPECT_EQ(picture(closeIcon(a)), picture(platform->standardIcon(QStyle::SP_TitleBarCloseButton)));
}

// Chinese text in the program's default font is drawn in the Simplified Chinese face,
// in regular and bold, whatever the machine's language (these tests run outside a
// Chinese locale, where the font fallback names the Japanese face first).
TEST(ProgramStyle, ChineseTextIsDrawnInTheSimplifiedChineseFace)
{
    if (!QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC"))) GTEST_SKIP() << "no Noto Sans CJK SC on this machine";
    UseProgramStyle();
    for (const bool bold : {false, true}) {
        SCOPED_TRACE(bold ? "bold" : "regular");
        QFont font = QApplication::font();
        font.setBold(bold);
        QTextLayout layout(QStringLiteral("订单资料 Order 说直骨"), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList chinese;
        for (const QGlyphRun &run : layout.glyphRuns())
            if (run.rawFont().supportsCharacter(QChar(0x8BA2))) chinese << run.rawFont().familyName();
        EXPECT_EQ(chinese, QStringList{QStringLiteral("Noto Sans CJK SC")});
    }
}

} // namespace
