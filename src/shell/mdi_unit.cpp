/*
 * Builds the main MDI window. A menu bar is generated from a static table, and the client area
 * shows a background picture with a flow-chart desktop under the child windows. A chat panel sits
 * beside the client area, and a status bar shows the clock and session time, updated by a
 * one-second timer. Activate applies the user's rights and the DISMENU hide list to the menu
 * actions and reloads the desktop from the user's rights row. MenuClick either runs built-in
 * actions or opens a window looked up by class name, and a click on a desktop shape runs the menu
 * item its tag names. EntryHeld stops user change, update and exit while a child window holds an
 * unsaved entry.
 */
#include "mdi_unit.h"
#include "about_unit.h"
#include "chat_unit.h"
#include "datamodules.h"
#include "dxchart_unit.h"
#include "logo_unit.h"
#include "one_unit.h"
#include "pub_unit.h"
#include "windows.h"

#include <flowchart/flowchart.h>
#include <sys/env.h>
#include <ui/application.h>
#include <ui/messages.h>
#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <sys/inifile.h>
#include <QShortcut>
#include "dismenu_unit.h"
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

// buildMenu builds the menu from this table, which is created once on first call. Each row gives a
// name, a parent name, a caption, a numeric tag, a rights code, a kind, two flags and a window
// class name. Parents must come before their children, because buildMenu looks each parent up
// among the menus it has already made. An item with an empty parent, such as the exit row, becomes
// an action directly on the menu bar.
const QVector<MenuEntry> &MainMenuEntries()
{
    static const QVector<MenuEntry> entries = {
    {"sys", "", "1.系统设定", 0, "", MenuKind::Group, false, false, ""},
    {"pas_m", "sys", "01_管理权限", 101, "101", MenuKind::Item, true, false, "Tpas"},
    {"year_m", "sys", "05_年度结转", 105, "105", MenuKind::Item, true, true, ""},
    {"close_m", "sys", "06_每日开帐", 106, "106", MenuKind::Item, true, true, ""},
    {"window", "sys", "07_视窗选定", 0, "", MenuKind::Submenu, false, false, ""},
    {"cas", "window", "整齐重叠", 0, "", MenuKind::Item, false, false, ""},
    {"til", "window", "随意重叠", 0, "", MenuKind::Item, false, false, ""},
    {"arr", "window", "排列图示", 0, "", MenuKind::Item, false, false, ""},
    {"min", "window", "全部最小", 0, "", MenuKind::Item, false, false, ""},
    {"clo", "window", "关闭所有", 0, "", MenuKind::Item, false, false, ""},
    {"N12", "sys", "", 0, "", MenuKind::Separator, false, false, ""},
    {"N17", "sys", "95_缓存更新", 195, "", MenuKind::Item, false, false, ""},
    {"N962", "sys", "96_系统更新", 0, "", MenuKind::Item, false, false, ""},
    {"N16", "sys", "97_更换用户", 196, "", MenuKind::Item, false, false, ""},
    {"N971", "sys", "98_设计桌面", 0, "", MenuKind::Item, false, false, ""},
    {"N981", "sys", "99_关于软件", 0, "", MenuKind::Item, false, false, ""},
    {"base", "", "2.基本资料维护", 0, "", MenuKind::Group, false, false, ""},
    {"cur_m", "base", "01_币别汇率", 201, "201", MenuKind::Item, true, false, "Tcur"},
    {"sen_m", "base", "02_收付条文", 202, "202", MenuKind::Item, true, false, "Tsen"},
    {"sgn_m", "base", "03_表尾条文", 203, "203", MenuKind::Item, true, false, ""},
    {"frt_m", "base", "04_运费资料", 204, "", MenuKind::Item, false, false, ""},
    {"com_m", "base", "06_公司资料", 206, "206", MenuKind::Item, true, false, "Tcom"},
    {"N15", "base", "", 0, "", MenuKind::Separator, false, false, ""},
    {"dep_m", "base", "11_部门资料", 211, "211", MenuKind::Item, true, false, "Tdep"},
    {"emp_m", "base", "12_员工资料", 212, "212", MenuKind::Item, true, false, "Temp"},
    {"grp_m", "base", "13_权组资料", 213, "213", MenuKind::Item, true, false, ""},
    {"mak_m", "base", "14_厂商资料", 214, "214", MenuKind::Item, true, false, "Tmak"},
    {"N2", "base", "", 0, "", MenuKind::Separator, false, false, ""},
    {"std_m", "base", "20_基准工单", 220, "220", MenuKind::Item, true, false, ""},
    {"uni_m", "base", "21_单位资料", 221, "221", MenuKind::Item, true, false, "Tuni"},
    {"glo_m", "base", "22_产品类别", 222, "222", MenuKind::Item, true, false, "Tglo"},
    {"stk_m", "base", "23_库位资料", 223, "223", MenuKind::Item, true, false, "Tstk"},
    {"wrk_m", "base", "24_权组资料", 224, "224", MenuKind::Item, true, false, ""},
    {"pds_m", "base", "25_产品资料", 225, "225", MenuKind::Item, true, false, "Tpds"},
    {"des_m", "base", "26_设计变更", 226, "226", MenuKind::Item, true, false, ""},
    {"ser_m", "base", "27_产品序号", 227, "227", MenuKind::Item, true, false, ""},
    {"pro_m", "base", "28_加工类别", 228, "228", MenuKind::Item, true, false, ""},
    {"lin_m", "base", "29_标准制程", 229, "229", MenuKind::Item, true, false, ""},
    {"pdsunion_m", "base", "30_产品总称", 230, "", MenuKind::Item, false, false, ""},
    {"nut_m", "base", "32_营养成份", 232, "232", MenuKind::Item, true, true, "Tnutrition"},
    {"nutquery_m", "base", "33_营养查询", 233, "233", MenuKind::Item, true, true, "Tnutpuery"},
    {"prc_m", "base", "34_工序资料", 234, "234", MenuKind::Item, true, false, "Tpro"},
    {"mou_m", "base", "36_工模资料", 0, "236", MenuKind::Item, true, false, "Tmou"},
    {"N23", "base", "35_菜单生成", 235, "", MenuKind::Item, false, true, "Tmenu"},
    {"N5", "base", "", 0, "", MenuKind::Separator, false, false, ""},
    {"cus_m", "base", "31_客户资料", 231, "231", MenuKind::Item, true, false, "Tcus"},
    {"N4", "base", "", 0, "", MenuKind::Separator, false, false, ""},
    {"bnk_m", "base", "41_银行资料", 241, "241", MenuKind::Item, true, false, ""},
    {"cla_m", "base", "42_科目类别", 242, "242", MenuKind::Item, true, false, ""},
    {"obj_m", "base", "43_科目资料", 243, "243", MenuKind::Item, true, false, ""},
    {"spe_m", "base", "44_专案资料", 244, "244", MenuKind::Item, true, false, ""},
    {"bug_m", "base", "45_预算资料", 245, "245", MenuKind::Item, true, false, ""},
    {"vou_m", "base", "46_常用分录", 246, "246", MenuKind::Item, true, false, ""},
    {"sep_m", "base", "47_分摊基准", 247, "247", MenuKind::Item, true, false, ""},
    {"stt_m", "base", "48_分摊设定", 248, "248", MenuKind::Item, true, false, ""},
    {"N3", "base", "", 0, "", MenuKind::Separator, false, false, ""},
    {"stk4_m", "base", "64_库存开帐", 264, "264", MenuKind::Item, true, false, "Tstk_open"},
    {"form", "", "3.表单流程作业", 0, "", MenuKind::Group, false, false, ""},
    {"qto_m", "form", "02_客户报价", 302, "302", MenuKind::Item, true, false, "Tqto"},
    {"ord_m", "form", "03_客户订单", 303, "303", MenuKind::Item, true, false, "Tord"},
    {"plus_m", "form", "04_订单合并", 304, "304", MenuKind::Item, true, false, "Tplus"},
    {"N6", "form", "", 0, "", MenuKind::Separator, false, false, ""},
    {"pln_m", "form", "11_生产制令", 311, "311", MenuKind::Item, true, false, ""},
    {"ned_m", "form", "12_物料需求", 312, "312", MenuKind::Item, true, false, "Tned"},
    {"pur_m", "form", "13_采购资料", 313, "313", MenuKind::Item, true, false, "Tpur"},
    {"pre_m", "form", "14_发料单据", 314, "314", MenuKind::Item, true, false, "Tpre"},
    {"stm_m", "form", "15_制程需求", 315, "315", MenuKind::Item, true, false, ""},
    {"stx_m", "form", "16_制程派工", 316, "316", MenuKind::Item, true, true, ""},
    {"N171", "form", "17_购制合并", 317, "", MenuKind::Item, false, false, ""},
    {"pai_m", "form", "18_派工资料", 318, "318", MenuKind::Item, true, false, "Tpaigong"},
    {"N7", "form", "", 0, "", MenuKind::Separator, false, false, ""},
    {"p_i_m", "form", "21_检验单据", 321, "321", MenuKind::Item, true, false, ""},
    {"i_i_m", "form", "22_验收单据", 322, "322", MenuKind::Item, true, false, "Ti_i"},
    {"o_i_m", "form", "23_验收退回", 323, "323", MenuKind::Item, true, false, "To_i"},
    {"scj_m", "form", "24_生产检验", 324, "324", MenuKind::Item, true, false, "Tp_i"},
    {"sct_m", "form", "25_生产退回", 325, "325", MenuKind::Item, true, false, "Tp_o"},
    {"scr_m", "form", "26_生产日报", 326, "326", MenuKind::Item, true, false, "Tsta"},
    {"N11", "form", "", 0, "", MenuKind::Separator, false, false, ""},
    {"iou_m", "form", "31_领料单据", 331, "331", MenuKind::Item, true, true, ""},
    {"pio_m", "form", "32_生产日报", 332, "332", MenuKind::Item, true, true, ""},
    {"N8", "form", "", 0, "", MenuKind::Separator, false, false, ""},
    {"pkg_m", "form", "52_出口包装", 352, "352", MenuKind::Item, true, false, ""},
    {"i_o_m", "form", "53_出货单据", 353, "353", MenuKind::Item, true, false, "Ti_o"},
    {"inv_m", "form", "51_发票单据", 351, "351", MenuKind::Item, true, false, "Tinv"},
    {"p_o_m", "form", "54_整批出货", 354, "354", MenuKind::Item, true, false, ""},
    {"ioi_m", "form", "55_客户退货", 355, "355", MenuKind::Item, true, false, "Tioi"},
    {"N10", "form", "", 0, "", MenuKind::Separator, false, false, ""},
    {"fee_m", "form", "61_费用单据", 361, "361", MenuKind::Item, true, false, ""},
    {"chk_m", "form", "62_收/付票证", 362, "362", MenuKind::Item, true, false, ""},
    {"ar_m", "form", "63_收款冲帐", 363, "363", MenuKind::Item, true, false, "Tar"},
    {"ap_m", "form", "64_付款冲帐", 364, "364", MenuKind::Item, true, false, "Tap"},
    {"bio_m", "form", "65_票证处理", 365, "", MenuKind::Item, false, false, ""},
    {"csh_m", "form", "66_银行进出", 366, "", MenuKind::Item, false, false, ""},
    {"wag_m", "form", "67_工资管理", 367, "367", MenuKind::Item, true, false, "Twag"},
    {"sem_m", "form", "68_计件管理", 368, "368", MenuKind::Item, true, false, "Tsem"},
    {"N35", "form", "", 0, "", MenuKind::Separator, false, false, ""},
    {"vou1_m", "form", "71_管理传票", 371, "371", MenuKind::Item, true, false, ""},
    {"vou2_m", "form", "72_税务传票", 372, "372", MenuKind::Item, true, false, ""},
    {"vou3_m", "form", "73_月底盘存", 373, "373", MenuKind::Item, true, false, ""},
    {"N41", "", "特殊表单维护", 0, "", MenuKind::Group, false, true, ""},
    {"ord1_m", "N41", "01_订单取消", 401, "401", MenuKind::Item, true, false, ""},
    {"pur1_m", "N41", "02_购制取消", 402, "402", MenuKind::Item, true, false, ""},
    {"pre1_m", "N41", "03_发料取消", 403, "403", MenuKind::Item, true, false, ""},
    {"N36", "N41", "", 0, "", MenuKind::Separator, false, false, ""},
    {"i_i1_m", "N41", "11_验收退出", 411, "411", MenuKind::Item, true, false, ""},
    {"iou1_m", "N41", "12_领料退回", 412, "412", MenuKind::Item, true, false, ""},
    {"fix_out_m", "N41", "13_厂商送修", 413, "413", MenuKind::Item, true, false, ""},
    {"fix_out1_m", "N41", "14_厂商修还", 414, "414", MenuKind::Item, true, false, ""},
    {"N39", "N41", "", 0, "", MenuKind::Separator, false, false, ""},
    {"i_o1_m", "N41", "21_销货退回", 421, "421", MenuKind::Item, true, false, ""},
    {"p_i1_m", "N41", "22_领料退回", 422, "422", MenuKind::Item, true, false, ""},
    {"fix_in_m", "N41", "23_客户送修", 423, "423", MenuKind::Item, true, false, ""},
    {"fix_in1_m", "N41", "24_客户修还", 424, "424", MenuKind::Item, true, false, ""},
    {"N40", "N41", "", 0, "", MenuKind::Separator, false, false, ""},
    {"put_in_m", "N41", "31_厂商寄借", 431, "431", MenuKind::Item, true, false, ""},
    {"put_in1_m", "N41", "32_寄库进货", 432, "432", MenuKind::Item, true, false, ""},
    {"put_out_m", "N41", "33_客户寄借", 433, "433", MenuKind::Item, true, false, ""},
    {"put_out1_m", "N41", "34_寄库出货", 434, "434", MenuKind::Item, true, false, ""},
    {"N43", "N41", "", 0, "", MenuKind::Separator, false, false, ""},
    {"use_m", "N41", "51_领用报废", 451, "451", MenuKind::Item, true, false, ""},
    {"chg_m", "N41", "52_调拨单据", 452, "452", MenuKind::Item, true, false, ""},
    {"N44", "N41", "", 0, "", MenuKind::Separator, false, false, ""},
    {"on_m", "N41", "61_出缺勤单", 461, "461", MenuKind::Item, true, false, ""},
    {"sal_m", "N41", "62_薪资发放", 462, "462", MenuKind::Item, true, false, ""},
    {"N13", "", "4.综合查询", 0, "", MenuKind::Group, false, false, ""},
    {"N20", "N13", "01_当前库存", 0, "", MenuKind::Item, false, false, "Tsafe"},
    {"N021", "N13", "02_订单查询", 0, "", MenuKind::Item, false, false, "Tquery_ord"},
    {"N031", "N13", "03_出货查询", 0, "", MenuKind::Item, false, false, "Tquery_i_o"},
    {"N041", "N13", "04_采购查询", 0, "", MenuKind::Item, false, false, "Tquery_pur"},
    {"N051", "N13", "05_废品查询", 0, "", MenuKind::Item, false, false, "Tquery_was"},
    {"N062", "N13", "06_订单跟踪", 0, "", MenuKind::Item, false, false, "Ttrack_ord"},
    {"report", "", "各式报表", 0, "", MenuKind::Group, false, true, ""},
    {"paper_m", "report", "01_各单报表", 501, "501", MenuKind::Item, true, false, ""},
    {"N9", "report", "", 0, "", MenuKind::Separator, false, false, ""},
    {"stock_m", "report", "11_库存报表", 511, "511", MenuKind::Item, true, false, ""},
    {"income_m", "report", "13_营利报表", 513, "513", MenuKind::Item, true, false, ""},
    {"N33", "report", "", 0, "", MenuKind::Separator, false, false, ""},
    {"rec_m", "report", "21_应收应付", 521, "521", MenuKind::Item, true, false, ""},
    {"check_m", "report", "23_银行票证", 523, "523", MenuKind::Item, true, false, ""},
    {"N37", "report", "", 0, "", MenuKind::Separator, false, false, ""},
    {"inco_m", "report", "81_财务会计", 581, "581", MenuKind::Item, true, false, ""},
    {"salary_m", "report", "83_人事薪资", 583, "583", MenuKind::Item, true, false, ""},
    {"N61", "", "5.说明", 0, "", MenuKind::Group, false, false, ""},
    {"N111", "N61", "11_软件帮助", 0, "", MenuKind::Item, false, false, ""},
    {"N14", "", "6.退出", 0, "", MenuKind::Item, false, false, ""},
    };
    return entries;
}

namespace {

// The client area with the background picture at its top left.
class ClientArea : public QMdiArea {
public:
    // The owner supplies the background picture that is read on every paint.
    explicit ClientArea(Tmdi *owner) : QMdiArea(owner), owner_(owner)
    {
        // children larger than the area are scrolled to, never allowed to push the
        // main window (its status bar, chat panel and buttons) off the screen
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    // What the children need never becomes what the main window needs: arranging
    // them (tile, cascade, arrange) leaves the main window's size alone.
    QSize minimumSizeHint() const override { return QSize(160, 120); }
    QSize sizeHint() const override { return QSize(640, 480); }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        // The picture is drawn after the base class paints its background, unscaled at the
        // viewport's top left. A null picture leaves the plain colour.
        QMdiArea::paintEvent(e);
        if (owner_->background.isNull()) return;
        QPainter p(viewport());
        p.drawPixmap(0, 0, owner_->background);
    }

private:
    // Not owned; the area is a child of this window, so the window outlives it.
    Tmdi *owner_;
};

// Pads to two digits for the session clock: 7 gives "07", and 12 stays "12".
QString twoDigits(int n) { return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n); }

} // namespace

Tmdi::Tmdi(QWidget *owner) : Form(owner, Qt::Window)
{
    setObjectName(QStringLiteral("mdi"));
    // the developer's way to the menu-hiding window: no menu item, a key and a password
    auto *hiding = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12), this);
    connect(hiding, &QShortcut::activated, this, [this] { Guarded([this] { OpenMenuHiding(this); }); });
    // The family list gives fallbacks when the first font is missing. A pixel size, rather than a
    // point size, fixes the height in screen pixels.
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")});
    setFont(f);
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    // Turning the native menu bar off keeps the menu inside this window's layout.
    MainMenu->setNativeMenuBar(false);
    mdiArea = new ClientArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setBackground(QColor(0x3a, 0x6e, 0xa5));
    // the desktop lies on the client area under the child windows; it shows once loaded
    dxFlowChart1 = new FlowChart(mdiArea->viewport());
    dxFlowChart1->setObjectName(QStringLiteral("dxFlowChart1"));
    dxFlowChart1->setOptions(FlowChart::CanSelect | FlowChart::HideSelection);
    dxFlowChart1->setFrameShape(QFrame::NoFrame);
    dxFlowChart1->hide();
    // lower() puts the chart below the sub-windows, which are also children of the viewport.
    dxFlowChart1->lower();
    connect(dxFlowChart1, &FlowChart::clicked, this, [this] { dxFlowChart1Click(); });
    // Mouse tracking delivers move events without a button held. The filter then turns them into
    // ImageMouseMove calls that drive the chat panel.
    mdiArea->viewport()->setMouseTracking(true);
    dxFlowChart1->viewport()->setMouseTracking(true);
    mdiArea->viewport()->installEventFilter(this);
    dxFlowChart1->viewport()->installEventFilter(this);
    Panel1 = new Tchat(this);
    // the chat panel hides as the pointer crosses the client area; the keyboard brings
    // it back (and hides it) from anywhere in the main window and its child windows
    auto *chatKey = new QShortcut(QKeySequence(Tchat::ToggleKey), this);
    chatKey->setContext(Qt::WindowShortcut);
    connect(chatKey, &QShortcut::activated, this, [this] { Panel1->Toggle(); });
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // Three panels hold the clock, the session time and a fixed caption, with minimum widths of
    // 180, 130 and 50 pixels.
    const int widths[3] = {180, 130, 50};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        StatusPanels[i]->setMinimumWidth(widths[i]);
        StatusBar->addWidget(StatusPanels[i]);
    }
    StatusPanels[2]->setText(QStringLiteral("QuorvexERP"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->setMenuBar(MainMenu);
    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    // Stretch 1 gives all spare width to the client area, while the chat panel keeps its own size.
    middle->addWidget(mdiArea, 1);
    middle->addWidget(Panel1);
    l->addLayout(middle, 1);
    l->addWidget(StatusBar);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // Each one-second tick updates the clock and advances the session counters in TimerTimer. The
    // timer starts only in FormCreate.
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    // The actions must exist before Activate, MenuClick or ItemEnabled look them up in items_.
    buildMenu();
    mdi = this;
}

Tmdi::~Tmdi()
{
    // Another main window may already have taken the global pointer, and in that case it is left
    // alone.
    if (mdi == this) mdi = nullptr;
}

void Tmdi::buildMenu()
{
    for (const MenuEntry &e : MainMenuEntries()) {
        const QString name = QLatin1String(e.name);
        // The parent is looked up by name among the menus created so far; an empty parent string
        // means top level.
        QMenu *parent = e.parent[0] ? menus_.value(QLatin1String(e.parent)) : nullptr;
        switch (e.kind) {
        case MenuKind::Group:
        case MenuKind::Submenu: {
            // Groups and submenus are handled alike, and only their placement differs.
            QMenu *m = parent ? parent->addMenu(QString::fromUtf8(e.caption)) : MainMenu->addMenu(QString::fromUtf8(e.caption));
            m->setObjectName(name);
            m->menuAction()->setObjectName(name);
            // A hidden menu keeps its action in items_, so Activate and ItemEnabled can still
            // reach it.
            m->menuAction()->setVisible(!e.hidden);
            menus_.insert(name, m);
            items_.insert(name, m->menuAction());
            break;
        }
        case MenuKind::Separator: {
            // Separators always name a parent in the table, so they are never placed on the bar
            // itself.
            QAction *a = parent->addSeparator();
            a->setObjectName(name);
            items_.insert(name, a);
            break;
        }
        case MenuKind::Item: {
            QAction *a = parent ? parent->addAction(QString::fromUtf8(e.caption)) : MainMenu->addAction(QString::fromUtf8(e.caption));
            a->setObjectName(name);
            a->setProperty("Tag", e.tag);
            a->setVisible(!e.hidden);
            items_.insert(name, a);
            // The name is captured by value, and every item, built-in or window-opening, goes
            // through MenuClick.
            connect(a, &QAction::triggered, this, [this, name] { MenuClick(name); });
            break;
        }
        }
    }
}

void Tmdi::FormCreate()
{
    // the picture that fits the screen; without it the client area keeps its colour
    const int width = QGuiApplication::primaryScreen()->size().width();
    if (width == 800 || width == 1024)
        background.load(AppMsg.BmpPath + QString::number(width) + QStringLiteral(".bmp"));
    LoadSkin(this);
    // a database that refuses the presence row leaves the chat unavailable; the
    // main window opens all the same
    try {
        ChatLogin();
    } catch (...) {
        ShowException(std::current_exception());
    }
    Panel1->Quiet = 5;
    // The notice is placed at the window width, just below the menu bar (its height plus 4
    // pixels). resizeEvent repeats this placement.
    Panel1->PlaceNotice(this->width(), MainMenu->sizeHint().height() + 4);
    Panel1->OwnChange = false;
    // without the movie file the notice draws its own animation
    Panel1->swf->load(AppMsg.BmpPath + QStringLiteral("chat.gif"));
    Panel1->swf->play();
    // Both timers start only after the chat login has been attempted, whether it succeeded or not.
    Timer->start();
    Panel1->Timer1->start();
    setWindowState(Qt::WindowMaximized);
}

void Tmdi::ChatLogin() { Panel1->ChatLogin(); }
void Tmdi::ChatLogout() { Panel1->ChatLogout(); }

// x is in main-window coordinates, and the panel compares it with the window width.
void Tmdi::ImageMouseMove(int x) { Panel1->PointerMoved(x, width()); }

bool Tmdi::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseMove && (watched == mdiArea->viewport() || watched == dxFlowChart1->viewport())) {
        // Positions from either viewport are mapped into the main window, so x means the same
        // whichever widget reported it.
        const QPoint at = static_cast<QWidget *>(watched)->mapTo(this, static_cast<QMouseEvent *>(e)->position().toPoint());
        ImageMouseMove(at.x());
    } else if (e->type() == QEvent::Resize && watched == mdiArea->viewport() && desktopAligned_) {
        alignDesktop();
    }
    // Events are never consumed here, and they always go on to the base filter.
    return Form::eventFilter(watched, e);
}

void Tmdi::resizeEvent(QResizeEvent *e)
{
    Form::resizeEvent(e);
    // The notice follows the new width, at the same height below the menu bar.
    Panel1->PlaceNotice(width(), MainMenu->sizeHint().height() + 4);
}

void Tmdi::FormActivate() { Activate(); }

void Tmdi::Activate()
{
    // The caption shows the current set of books and user, so Activate refreshes it after each
    // change of user.
    setCaption(QStringLiteral("Quorvex软件科技有限公司ERP(H0)资源管理系统") + QStringLiteral("  ") + AppMsg.DbName +
               QStringLiteral("/") + AppMsg.UserId);
    for (const MenuEntry &e : MainMenuEntries())
        if (e.rights) {
            QAction *a = items_.value(QLatin1String(e.name));
            const bool enabled = HasRight(AppMsg.UserId, QLatin1String(e.rightCode));
            a->setEnabled(enabled);
            a->setProperty("Enabled", enabled);
        }
    // The desktop is reloaded for the user who is now logged in.
    ReloadDesktop();
    // items named in DISMENU are hidden for the rest of the run
    DataSet *hidden = cache->dismenu;
    // The hide list is opened once and then kept open for later activations.
    if (!hidden->active()) hidden->open();
    for (const MenuEntry &e : MainMenuEntries()) {
        // Tag 0 marks entries that are never hidden, including every separator, group and submenu.
        if (e.tag == 0) continue;
        // A non-null lookup means the tag is listed in DISMENU. For example, a row with 311 hides
        // pln_m. Nothing here shows an item again, so hiding only grows.
        if (!hidden->lookup(QStringLiteral("func_id"), QString::number(e.tag), QStringLiteral("func_id")).isNull())
            items_.value(QLatin1String(e.name))->setVisible(false);
    }
}

void Tmdi::MenuClick(const QString &name)
{
    if (name == QLatin1String("cas")) mdiArea->cascadeSubWindows();
    else if (name == QLatin1String("til")) mdiArea->tileSubWindows();
    else if (name == QLatin1String("arr")) {
        // minimised windows line up along the bottom
        int x = 0;
        for (QMdiSubWindow *sub : mdiArea->subWindowList())
            if (sub->isMinimized()) {
                sub->move(x, mdiArea->viewport()->height() - sub->height());
                x += sub->width();
            }
    } else if (name == QLatin1String("min")) {
        const auto subs = mdiArea->subWindowList();
        for (auto it = subs.rbegin(); it != subs.rend(); ++it) (*it)->showMinimized();
    } else if (name == QLatin1String("clo")) {
        // The list is copied before the loop, so windows that close during it do not disturb the
        // walk.
        const auto subs = mdiArea->subWindowList();
        for (auto it = subs.rbegin(); it != subs.rend(); ++it) (*it)->close();
    } else if (name == QLatin1String("N17")) LoadCache();
    else if (name == QLatin1String("N962")) UpdateCheck();
    else if (name == QLatin1String("N16")) ChangeUser();
    else if (name == QLatin1String("N981")) ShowAbout();
    else if (name == QLatin1String("N14")) close();
    else {
        // Any other entry with a window class opens that window, and a class unknown to WindowFor
        // does nothing. N971 has no class in the table, so it falls through to the designer below.
        for (const MenuEntry &e : MainMenuEntries())
            if (name == QLatin1String(e.name) && e.window[0]) {
                if (WindowOpener open = WindowFor(QLatin1String(e.window))) open(this);
                // the desktop designer and the windows of later work open once they exist
                return;
            }
        if (name == QLatin1String("N971"))
            if (WindowOpener open = WindowFor(QStringLiteral("TFrmDxChart"))) open(this);
    }
}

void Tmdi::ChangeUser()
{
    // a new user or a new set of books under a record still being entered would lose it
    if (EntryHeld()) return;
    // Shows the login dialog modally through the logo pointer. Activate then reapplies the
    // caption, rights, desktop and hide list, whatever the dialog's result.
    ShowModalForm<Tlogo>(logo, this);
    Activate();
}

void Tmdi::UpdateCheck()
{
    const QString localIni = AppMsg.AppPath + QStringLiteral("update.ini");
    // The local version and the update folder come from update.ini beside the program, and the
    // server version comes from update.ini in that folder. Each read defaults to v0.0.0.
    const QString mine = IniValue(localIni, QStringLiteral("update"), QStringLiteral("ver"), QStringLiteral("v0.0.0"));
    const QString folder = IniValue(localIni, QStringLiteral("update"), QStringLiteral("updatePath"), QStringLiteral("/srv/quorvex/update"));
    const QString theirs = IniValue(folder + QStringLiteral("/update.ini"), QStringLiteral("update"), QStringLiteral("ver"), QStringLiteral("v0.0.0"));
    // Getting the default back from the folder is taken to mean the server could not be reached.
    if (theirs == QLatin1String("v0.0.0")) {
        MessageDlg(QStringLiteral("系统不能连接到服务器，请确保服务器是否打开或您的网络是否畅通！！"), MsgType::Error, mbOK);
        return;
    }
    // Any difference, not only a newer server version, starts the updater.
    if (mine != theirs) {
        // the program ends for the update: not over a record still being entered
        if (EntryHeld()) return;
        // The program path is cut to 255 characters before it is started.
        Env::startProgram((AppMsg.AppPath + QStringLiteral("update.exe")).left(255), {});
        Env::quit();
        return;
    }
    MessageDlg(QStringLiteral("系统已经是最新版，不需要更新！！"), MsgType::Information, mbOK);
}

void Tmdi::TimerTimer()
{
    // a child window or a scroll bar may cover the client area's right edge: the
    // pointer resting there still brings the chat panel back
    if (isActiveWindow()) {
        // The pointer counts only inside this window's own rectangle, tested in window
        // coordinates.
        const QPoint at = mapFromGlobal(QCursor::pos());
        if (rect().contains(at)) Panel1->PointerRests(at.x(), width(), QCursor::pos());
    }
    StatusPanels[0]->setText(QStringLiteral("现在时间：") + QLocale().toString(Env::now(), QLocale::ShortFormat));
    // The counters count ticks, not clock time. At 59 seconds the next tick gives 0 seconds and
    // one more minute, and 60 minutes carry into hours, which have no limit.
    if (++seconds == 60) {
        seconds = 0;
        if (++minutes == 60) {
            minutes = 0;
            ++hours;
        }
    }
    // Shown as hh:mm:ss; 1 hour 5 minutes 9 seconds reads 01:05:09, and 100 hours or more show
    // three digits.
    StatusPanels[1]->setText(QStringLiteral("  使用时间：\u3000") + twoDigits(hours) + QStringLiteral(":") + twoDigits(minutes) +
                             QStringLiteral(":") + twoDigits(seconds));
}

bool Tmdi::EntryHeld()
{
    QStringList names;
    QMdiSubWindow *first = nullptr;
    for (QMdiSubWindow *sub : mdiArea->subWindowList()) {
        auto *f = qobject_cast<Tone *>(sub->widget());
        // Only Tone child windows that report an entry in progress count.
        if (!f || !f->entering()) continue;
        names << f->caption();
        // The first holding window, in sub-window list order, is the one brought forward.
        if (!first) first = sub;
    }
    if (!first) return false;
    // the window holding the entry comes to the front, its typing where it was
    if (first->isMinimized()) first->showNormal();
    mdiArea->setActiveSubWindow(first);
    // All holding windows are named together in a single warning.
    MessageDlg(names.join(QStringLiteral("、")) + QStringLiteral("：") + Tone::EntryHeldText(), MsgType::Warning, mbOK);
    // A true result tells callers to abandon what they were about to do.
    return true;
}

bool Tmdi::FormCloseQuery()
{
    // the program ends with no window asked: a record being entered would go unsaved
    if (EntryHeld()) return false;
    // Closing goes ahead only when the user answers OK.
    return MessageDlg(QStringLiteral("你确定结束吗?"), MsgType::Confirmation, mbOK | mbCancel) == mrOk;
}

void Tmdi::FormClose(CloseAction &action)
{
    // The window is hidden rather than freed, and the quit below then ends the application.
    action = caHide;
    // offline in CHAT; a database that does not answer now does not keep the program open
    try {
        ChatLogout();
    } catch (...) {
        ShowException(std::current_exception());
    }
    // The program quits even when the logout failed.
    Env::quit();
}

void Tmdi::ChildClosed()
{
    // the desktop comes back when the last child window closes
    if (mdiArea->subWindowList().size() < 1) ReloadDesktop();
}

bool Tmdi::ItemEnabled(const QString &name) const
{
    // Unknown names count as disabled. A known action with no Enabled property, meaning it is not
    // rights-controlled, counts as enabled.
    QAction *a = items_.value(name);
    if (!a) return false;
    const QVariant v = a->property("Enabled");
    return v.isValid() ? v.toBool() : true;
}

void Tmdi::alignDesktop()
{
    // Setting the flag makes later viewport resizes refit the chart through eventFilter.
    desktopAligned_ = true;
    dxFlowChart1->setGeometry(mdiArea->viewport()->rect());
    dxFlowChart1->lower();
}

void Tmdi::CollapseDesktop()
{
    desktopAligned_ = false;
    // The chart shrinks to zero size at its position instead of hiding, so it takes no space and
    // no clicks. Resizes no longer refit it.
    dxFlowChart1->setGeometry(dxFlowChart1->x(), dxFlowChart1->y(), 0, 0);
}

void Tmdi::LoadDesktop(const QByteArray &stream, const QColor &background, int zoom)
{
    dxFlowChart1->load(stream);
    dxFlowChart1->setBackgroundColor(background);
    dxFlowChart1->show();
    // While child windows are open the desktop stays out of their way (the main
    // window is activated again with every dialog that closes); it comes back
    // with the last of them.
    if (mdiArea->subWindowList().isEmpty()) alignDesktop();
    else CollapseDesktop();
    // The zoom is applied after the geometry is set, and the viewport is then repainted.
    dxFlowChart1->setZoom(zoom);
    dxFlowChart1->viewport()->update();
}

void Tmdi::ReloadDesktop()
{
    // Uses the shared rights dataset from m0 and closes it again at the end.
    DataSet *pas_m = m0->pas_m;
    OpenSQL(pas_m, Format(sel_PAS_M_of_user, {AppMsg.UserId}));
    // No row for the user leaves the desktop as it was; a row with a null desktop hides it.
    if (!pas_m->isEmpty()) {
        Field *desk = pas_m->fieldByName(QStringLiteral("Cust_DeskTop"));
        if (desk->isNull()) {
            dxFlowChart1->hide();
        } else {
            Field *bk = pas_m->fieldByName(QStringLiteral("Cust_BKColor"));
            // The stored colour is an integer converted by TColorToColor, and a null colour gives
            // white. The zoom is always 100.
            LoadDesktop(desk->asBytes(), bk->isNull() ? QColor(Qt::white) : TColorToColor(bk->asInteger()), 100);
        }
    }
    pas_m->close();
}

bool Tmdi::MenuHasWork(const QString &name) const
{
    // Mirrors MenuClick: these names are the ones it handles itself. N971 counts only when the
    // designer window is registered, and table entries count only when their window class is
    // known.
    static const QStringList own = {QStringLiteral("cas"), QStringLiteral("til"), QStringLiteral("arr"), QStringLiteral("min"),
                                    QStringLiteral("clo"), QStringLiteral("N17"), QStringLiteral("N962"), QStringLiteral("N16"),
                                    QStringLiteral("N981"), QStringLiteral("N14")};
    if (own.contains(name)) return true;
    if (name == QLatin1String("N971")) return bool(WindowFor(QStringLiteral("TFrmDxChart")));
    for (const MenuEntry &e : MainMenuEntries())
        if (name == QLatin1String(e.name)) return e.window[0] && bool(WindowFor(QLatin1String(e.window)));
    return false;
}

void Tmdi::dxFlowChart1Click()
{
    FlowShape *shape = dxFlowChart1->selectedShape();
    if (!shape) return;
    // only an item of the menu runs, and only when the user may use it
    const QString name = shape->tag();
    // The tag must name a menu action that the user's rights enable and that has work to do. A
    // shape tagged ord_m runs only with right 303 and a registered Tord.
    if (!items_.contains(name) || !ItemEnabled(name) || !MenuHasWork(name)) return;
    try {
        MenuClick(name);
    } catch (...) {
        // swallowed, and the chart stays; but a server that cannot be reached is told
        // of, as the same item chosen from the menu tells it
        TellIfUnreachable();
        return;
    }
    // The desktop collapses only after the item ran without throwing, which leaves the opened
    // window in front.
    CollapseDesktop();
}

void Tmdi::MenuItemSetDeskClick()
{
    // Returns at once while FrmDxChart is non-null.
    if (FrmDxChart) return;
    FrmDxChart = new TFrmDxChart(nullptr);
    FrmDxChart->create();
    FrmDxChart->TreeView1->clear();
    // The tree is built from the live menu bar, so hidden and disabled items stay out of it.
    FillMenuTree(FrmDxChart->TreeView1, nullptr, MainMenu->actions());
    // the whole screen, also where no window manager maximises it
    if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) FrmDxChart->setGeometry(s->availableGeometry());
    FrmDxChart->showMaximized();
}

void Tmdi::FillMenuTree(QTreeWidget *tree, QTreeWidgetItem *parent, const QList<QAction *> &actions) const
{
    for (QAction *a : actions) {
        // Separators are skipped, including any action whose text is a single dash.
        if (a->isSeparator() || a->text() == QLatin1String("-")) continue;
        // An invisible or disabled menu is left out together with everything under it.
        if (!a->isVisible() || !ItemEnabled(a->objectName())) continue;
        auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        node->setText(0, a->text());
        // The node keeps the item's object name under UserRole, the same name that buildMenu gave
        // the action.
        node->setData(0, Qt::UserRole, a->objectName());
        if (a->menu()) FillMenuTree(tree, node, a->menu()->actions());
    }
}
