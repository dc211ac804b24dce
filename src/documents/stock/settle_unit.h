#pragma once
// Receipt settlement (what customers owe against shipments) and payment settlement
// (what the firm owes suppliers against goods receipts): one window, the side it
// settles given by its settings. Each line carries its partial receipts or
// payments, written at once by their own buttons; approval only marks the header.

#include "stock_doc.h"

#include <QPointer>
#include <QSet>

#include <optional>

class QPushButton;

// What differs between the receipt and the payment side.
struct SettleValues {
    const char *className;        // "Tar"
    const char *party;            // "cus_id": the customer or supplier
    const char *partyKey;         // "cus": its lookup window
    const QString *partyCheck;    // key_CUS
    const char *partyUnknown;     // "客户代号不存在!"
    const QString *partyRow;      // sel_CUS: its row, for its employee
    const char *partyMissing;     // "客户代号一定要输入!!"
    const char *source;           // "i_o_m_id": the shipment or goods receipt settled
    const char *sourceKey;        // "i_o_m"
    const QString *sourceCheck;   // key_I_O_M
    const char *sourceUnknown;    // "出货单号不存在!"
    const QString *sourceRow;     // sel_I_O_M: its header, for its orders
    const char *sourceMissing;    // "出货单号一定要输入!!"
    const char *sourceSettled;    // the refusal to re-point a line its partial rows hang on
    bool purchaseOrder;           // the lines also name a purchase order (pur_m_id)
    const QString *partialTemplate;  // sel_AR_D1_by_i_o_m_id
    const QString *partialDelete;    // del_AR_D1
    const QString *partialNumber;    // num_AR_D1
    const QString *keyCheck;         // key_AR_M
};

class Tsettle : public TstockDoc {
    Q_OBJECT
public:
    Tsettle(QWidget *owner, const SettleValues &settings);

    const SettleValues &side;
    DataSet *partial;             // the current line's partial receipts or payments (ar_d1, ap_d1)
    DataSource *DS2;
    DbGrid *DBGrid1;
    QPushButton *append, *del, *save, *can;

    // The partial-row buttons (新增, 删除, 保存, 取消).
    void appendClick();
    void delClick();
    void saveClick();
    void canClick();
    // The date ellipsis of the partial rows' grid.
    void DBGrid1EditButtonClick(Field *column);
    // The lines grid's ellipsis.
    void DBGridExtEditButtonClick(Field *column);

protected:
    // The window's print, its partial rows under each line.
    void SetUpPrint(const QString &layout);
    bool eventFilter(QObject *watched, QEvent *e) override;
    void NewRecord() override;
    void AfterScrolled() override;
    void AfterCancel() override;

public:
    void PostClick() override;

private:
    QString f(const char *suffix) const;          // "ar_d1_pay" from "_d1_pay"
    Field *h(const QString &name) const { return header->fieldByName(name); }
    Field *l(const QString &name) const { return lines->fieldByName(name); }
    Field *p(const QString &name) const { return partial->fieldByName(name); }
    void openPartial();
    void idle(bool yes);
    // The line's open amount before the current partial row: a stored row's own
    // amount is given back first, so a correction never takes it off twice.
    Decimal openBefore() const;
    void lineAmounts(Field *changed);
    void partyChange();
    void headerKeyChange();
    void sourceValidate(Field *field);
    void partialTimeValidate();
    void partialTimeChange();
    void partialPayChange();
    // The line's open amount once its partial rows are written: that left by the row
    // being entered or corrected, else by the last row changed and not yet written;
    // none when every partial row is as stored.
    std::optional<Decimal> openAfterPartialRows();
    // Whichever save writes a partial row writes its line with the same open amount,
    // in the same transaction: the tool-bar save carries the figure taken before it.
    std::optional<Decimal> carried_;
    quint64 partialOpens_ = 0, carriedAtOpen_ = 0;   // a re-read drops the rows the figure came from
    Bookmark lastChanged_ = 0;
    bool changing_ = false;
    void carryToLine(const Decimal &open);
    // The first save gives its number to the partial rows written before it.
    void numberPartialRows();
    bool renumbering = false;
    // Partial rows written while the settlement had no number yet (their row keys).
    QSet<qint64> unnumbered_;
};

class Tar : public Tsettle {
    Q_OBJECT
public:
    explicit Tar(QWidget *owner);
    static const char *StandardLayout;
};

class Tap : public Tsettle {
    Q_OBJECT
public:
    explicit Tap(QWidget *owner);
    static const char *StandardLayout;
};

extern QPointer<Tar> ar;
extern QPointer<Tap> ap;
