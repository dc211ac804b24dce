// The report component's message box: its caption, its one button, the text cut to
// 83 bytes of GBK on a character boundary; and the warnings of a sheet built with a
// band or a group off the sheet.

#include <ui/messages.h>
#include <visrep.h>

#include <gtest/gtest.h>

#include <QWidget>

namespace {
QString u8(const char *s) { return QString::fromUtf8(s); }
} // namespace

TEST(ReportMessage, ShowsItsCaptionOneOkButtonAndTheFirst83BytesOfTheText)
{
    const QString han50 = QString(50, QChar(0x4E2D));    // 中: two bytes each
    const struct { QString text, shown; } cases[] = {
        {u8("日期格式错误!"), u8("日期格式错误!")},
        {QString(100, QLatin1Char('a')), QString(83, QLatin1Char('a'))},
        {QString(83, QLatin1Char('b')), QString(83, QLatin1Char('b'))},
        // the 42nd character would take bytes 83 and 84: it is left out whole
        {han50, QString(41, QChar(0x4E2D))},
        {QStringLiteral("a") + han50, QStringLiteral("a") + QString(41, QChar(0x4E2D))},
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        ScriptedMessages boxes;
        EXPECT_EQ(ShowRptMessage(c.text), int(IDOK));
        ASSERT_EQ(boxes.shown().size(), 1);
        const ShownMessage &m = boxes.shown().first();
        EXPECT_EQ(m.text, c.shown) << c.text.size();
        EXPECT_EQ(m.caption, u8("警告訊息"));
        EXPECT_EQ(m.buttons, MsgButtons(mbOK));
    }
}

// A band stands on its sheet (a sub-panel on a band), a group on its sheet: a sheet
// built otherwise is told so once, when it is first prepared, and is laid out all the same.
TEST(ReportMessage, ABandOrGroupOffTheSheetIsToldOnceAtTheFirstPreparation)
{
    const QString bandText = QStringLiteral("Parent of Report Panel must be TVisualReport!");
    const QString groupText = u8("Group 一定要放在 VisualReport 底稿上 !");
    enum Build { OnSheet, SubPanelOnBand, BandOnBand, BandOnForm, GroupOnBand, BothOff };
    const struct { Build build; QStringList shown; } cases[] = {
        {OnSheet, {}},
        {SubPanelOnBand, {}},
        {BandOnBand, {bandText}},
        {BandOnForm, {bandText}},
        {GroupOnBand, {groupText}},
        {BothOff, {bandText, groupText}},
    };
    for (const auto &c : cases) {
        QWidget form;
        auto *s = new TVisualReport(&form);
        s->DisplayProgress = false;
        auto *detail = new TRptPanel(s);
        s->Detail = detail;
        new TRptGroup(s);
        switch (c.build) {
        case OnSheet: break;
        case SubPanelOnBand: new TRptSubPanel(detail); break;
        case BandOnBand: new TRptPanel(detail); break;
        case BandOnForm: new TRptPanel(&form); break;
        case GroupOnBand: new TRptGroup(detail); break;
        case BothOff: new TRptPanel(detail); new TRptGroup(detail); break;
        }
        ScriptedMessages boxes;
        s->CalcPages();
        EXPECT_EQ(boxes.texts(), c.shown) << c.build;
        for (const ShownMessage &m : boxes.shown()) EXPECT_EQ(m.caption, u8("警告訊息"));
        EXPECT_EQ(s->Pages().count(), 1) << c.build;
        s->setDirty();
        s->CalcPages();
        EXPECT_EQ(boxes.texts(), c.shown) << c.build;   // once
    }
}
