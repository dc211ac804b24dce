#pragma once
// Products: the product master with its bill of materials, the routing of each
// bill-of-materials line, its nutrition lines, and the product's stock of the year.

#include <entry_form.h>

#include <report/preview.h>
#include <report/report.h>
#include <QPointer>

class QLabel;
class QPushButton;

class Tpds : public TentryForm {
    Q_OBJECT
public:
    explicit Tpds(QWidget *owner = nullptr);

    // The product, its lines (BOM), its nutrition lines, the routing steps of its
    // lines (all of them, the grid showing those of the selected line) and its stock.
    DataSet *pds, *bom, *nut_bom, *bom_d, *stock;
    DataSource *DS2, *DS3;

    // ---- 一般资料
    DbEdit *pds_id, *pds_name, *prn_id, *inv_name, *stk_id, *uni_id, *glo_id, *dep_id, *mak_id, *cus_id, *emp_id,
        *mou_id, *promise, *ontime, *idle, *box, *accept;
    DbComboBox *pur_mak;
    QLabel *stk_name, *uni_name, *glo_name, *dep_name, *mak_name, *cus_name, *emp_name, *mou_name;
    DbImage *image = nullptr;
    QPushButton *clear_image;
    // ---- 规格描述
    QWidget *tbl_main_2;
    DbMemo *memo_ch = nullptr;
    DbEdit *cm_inch, *long_, *wide, *deep, *density, *cu_ft_m;
    QLabel *cm_inch_name;
    // ---- 检验标准
    QWidget *tbl_main_3;
    DbMemo *text = nullptr;
    // ---- 库存资料
    QWidget *tbl_main_4;
    QLabel *stock_qty, *can_qty;      // "+现有库存" and "=可用余额"
    DbEdit *save_qty, *ord_qty, *pur_qty, *mak_qty;
    // ---- the lower pages: the lines ("BOM资料"), the routing ("物料加工流程"), nutrition
    DbEdit *bom_lost, *bom_remark;
    DbMemo *bom_text = nullptr;
    QWidget *TabSheet2, *TabSheet3;
    DbGrid *DBGrid1 = nullptr, *DBGrid2 = nullptr;
    DbMemo *bom_d_memo = nullptr;

    // The standard layout "产品BOM结构表".
    static const char *const StandardLayout;
    Report *frReport;
    ReportDataLink *frPds, *frBom;

    void AddClick() override;
    void ModifyClick() override;
    void DeleteClick() override;
    void SearchClick() override;
    void CancelClick() override;
    void PostClick() override;
    void PrintClick() override;
    void post_bClick() override;
    void post_oClick() override;
    void HeaderScrolled() override;

    // The lookups of the edit boxes, the picture, the grids' ellipsis buttons.
    void LookupDblClick(DbEdit *box, const QString &key);
    void imageDblClick();
    void clear_imageClick();
    void DBGridExtEditButtonClick(Field *column);
    void DBGrid1EditButtonClick(Field *column);
    void DBGrid2EditButtonClick(Field *column);
    // Ctrl+Delete in a lines grid removes the selected line.
    void DeleteLine(DataSet *lines);

    // The product's figures, as last loaded.
    QString onHandText() const;
    QString availableText() const;

protected:
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void pdsAfterScroll();
    void pdsBeforeDelete();
    void bomAfterScroll();
    void bomBeforeDelete();
    void pdspds_idValidate(Field *f);
    void pdspds_idChange(Field *f);
    void pdspds_nameChange(Field *f);
    void pdsWeightChange(Field *f);
    void bompds_idValidate(Field *f);
    void bompds_idChange(Field *f);
    void bom_dprocess_idValidate(Field *f);
    void bom_dprocess_idChange(Field *f);
    void bom_ddep_idValidate(Field *f);
    void nut_bomnutrition_idValidate(Field *f);
    void nut_bomnutrition_idChange(Field *f);

    bool editing() const;
    // The routing grid shows the steps of the selected line's component.
    void showRoutingOf(const QString &component);
    void offerLine(DataSet *lines);
    // Gives every line of a set the key value (the lines keep their rows).
    void rekey(DataSet *lines, const QString &field, const QString &value, const std::function<bool()> &which = nullptr);
    bool productHasLines(const QString &newCode) const;
    void loadFigures(const QString &key);
    void refreshNames();
    bool deletingProduct_ = false;
    QString routingOf_;
    Decimal onHand_, available_;
};

extern QPointer<Tpds> pds;
