/*
 * Computes how much of each nutrition component a given weight of one food holds. The food code is
 * picked through the products window, by a double click on the code box or by the button, which
 * also shows the food's name and unit. Button1Click checks the code and the weight, keeps the
 * weight in weight_, and reopens nut_bom on that food. Each row's aqty is then calculated from
 * weight_ and the row's qty, so weight_ must be set before the set opens.
 */
#include "nutpuery_unit.h"

#include <datamodules.h>
#include <find_unit.h>
#include <pub_unit.h>

#include <ui/application.h>
#include <ui/messages.h>

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<Tnutpuery> nutpuery;

namespace {

} // namespace

Tnutpuery::Tnutpuery(QWidget *owner) : Form(owner, Qt::Window)
{
    setObjectName(QStringLiteral("nutpuery"));
    setCaption(QStringLiteral("食物营养查询"));
    QFont f = font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")});
    f.setPointSize(9);
    setFont(f);

    nut_bom = new DataSet(this, cache->conn);
    nut_bom->setObjectName(QStringLiteral("nut_bom"));
    nut_bom->setSql(QStringLiteral("select * from NUTRITION_BOM"));
    nut_bom->declareField(QStringLiteral("pds_id"), QStringLiteral("食物编号"));
    nut_bom->declareField(QStringLiteral("nutrition_id"), QStringLiteral("营养代号"));
    nut_bom->declareField(QStringLiteral("nutrition_name"), QStringLiteral("营养名称"));
    nut_bom->declareField(QStringLiteral("qty"), QStringLiteral("单位含量"))->setDisplayFormat(QStringLiteral("#,##0.00"));
    // pds_name is looked up in m0->pds, which Button1Click loads with the chosen food before the
    // lines open.
    nut_bom->addLookupField(QStringLiteral("pds_name"), QStringLiteral("pds_id"), m0->pds, QStringLiteral("pds_id"), QStringLiteral("pds_name"))
        ->setDisplayLabel(QStringLiteral("食物名称"));
    // aqty is a calculated column, not stored; nut_bomCalcFields fills it row by row.
    Field *aqty = nut_bom->addCalculatedField(QStringLiteral("aqty"), FieldType::Float);
    aqty->setDisplayLabel(QStringLiteral("总含量"));
    aqty->setDisplayFormat(QStringLiteral("#,##0.00"));
    // The handler reads weight_, so every open of nut_bom uses the weight last accepted.
    nut_bom->onCalcFields = [this](DataSet *ds) { nut_bomCalcFields(ds); };
    DataSource1 = new DataSource(this, nut_bom);

    Label1 = new QLabel(QStringLiteral("请输入食物编号"), this);
    pds_id = new QLineEdit(this);
    pds_id->setObjectName(QStringLiteral("pds_id"));
    pds_id->setToolTip(QStringLiteral("連按滑鼠兩下, 跳出產品視窗, 以供代號選擇."));
    SpeedButton1 = new QPushButton(QStringLiteral("...."), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFixedWidth(32);
    pds_name = new QLabel(this);
    pds_name->setObjectName(QStringLiteral("pds_name"));
    Label2 = new QLabel(QStringLiteral("请输入食物重量"), this);
    weight = new QLineEdit(this);
    weight->setObjectName(QStringLiteral("weight"));
    uni_name = new QLabel(this);
    uni_name->setObjectName(QStringLiteral("uni_name"));
    Button1 = new QPushButton(QStringLiteral("查询计算"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setGridReadOnly(true);
    DBGrid1->setColumns({{QStringLiteral("nutrition_id"), QString(), 90, true, false},
                         {QStringLiteral("nutrition_name"), QString(), 160, true, false},
                         {QStringLiteral("qty"), QString(), 100, true, false},
                         {QStringLiteral("aqty"), QString(), 110, true, false}});

    auto *g = new QGridLayout;
    g->addWidget(Label1, 0, 0);
    g->addWidget(pds_id, 0, 1);
    g->addWidget(SpeedButton1, 0, 2);
    g->addWidget(pds_name, 0, 3);
    g->addWidget(Label2, 1, 0);
    g->addWidget(weight, 1, 1);
    g->addWidget(uni_name, 1, 3);
    g->addWidget(Button1, 0, 4, 2, 1);
    g->setColumnStretch(3, 1);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(6, 6, 6, 6);
    l->addLayout(g);
    l->addWidget(DBGrid1, 1);
    resize(520, 400);

    // The button runs the same lookup as a double click on the code box.
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { Guarded([this] { pds_idDblClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
}

// A double click on the code box opens the lookup and is consumed; every other event goes to the
// base.
bool Tnutpuery::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == pds_id && e->type() == QEvent::MouseButtonDblClick) {
        Guarded([this] { pds_idDblClick(); });
        return true;
    }
    return Form::eventFilter(watched, e);
}

void Tnutpuery::FormClose(CloseAction &action) { action = caFree; }

// Opens the products window with pds_id as its target, then reads the product by whatever code the
// box holds. With no match it returns, and the name and unit labels keep what they showed.
void Tnutpuery::pds_idDblClick()
{
    OpenWindow(QStringLiteral("pds"), pds_id);
    OtherMsg.SqlText = Format(sel_PDS, {pds_id->text()});
    OpenSQL(m0->pds, OtherMsg.SqlText);
    if (m0->pds->isEmpty()) return;
    pds_name->setText(m0->pds->fieldByName(QStringLiteral("pds_name"))->asString());
    // The unit label shows name1 of the product's unit, only when that unit is found.
    OtherMsg.SqlText = Format(sel_UNI, {m0->pds->fieldByName(QStringLiteral("uni_id"))->asString()});
    OpenSQL(m0->uni, OtherMsg.SqlText);
    if (!m0->uni->isEmpty()) uni_name->setText(m0->uni->fieldByName(QStringLiteral("name1"))->asString());
}

void Tnutpuery::Button1Click()
{
    const QString food = pds_id->text().trimmed();
    if (food.isEmpty()) {
        ShowMessage(QStringLiteral("食物编号不能为空!"));
        return;
    }
    if (weight->text().trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("请输入重量!"));
        return;
    }
    // a weight may carry decimals; text that is no number is refused before the query
    const std::optional<Decimal> typed = Decimal::parse(weight->text());
    if (!typed) {
        ShowMessage(QStringLiteral("请输入正确的重量!"));
        return;
    }
    weight_ = *typed;
    // the lines take the food's name from the products set: it is given that food,
    // never left to open on the whole table
    OtherMsg.SqlText = Format(sel_PDS, {food});
    OpenSQL(m0->pds, OtherMsg.SqlText);
    // nut_bom is closed before its SQL changes, so the open runs the new query.
    nut_bom->close();
    nut_bom->setSql(Format(sel_NUTRITION_BOM_of_food, {food}));
    nut_bom->open();
}

// aqty = weight × qty, computed in Decimal and turned into a float only for the field. Example: a
// weight of 2.5 and a qty of 0.40 give 1.00.
void Tnutpuery::nut_bomCalcFields(DataSet *ds)
{
    const Decimal content = ds->fieldByName(QStringLiteral("qty"))->asDecimal();
    ds->fieldByName(QStringLiteral("aqty"))->setAsFloat((weight_ * content).toDouble());
}
