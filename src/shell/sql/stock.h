#pragma once
// SQL templates of the receiving, stock, shipping and finance documents: format strings filled by
// Format (which doubles quotes in every value). Spacing is as the statements have
// always been written; some callers compare texts.

#include <QString>

#include "shell.h"

inline const QString sel_AP_D = QStringLiteral("select * from AP_D where ap_m_id ='%s' order by row_key");
inline const QString sel_AP_D1_by_i_i_m_id = QStringLiteral("select * from AP_D1 where ap_m_id ='%s' and i_i_m_id = '%s' order by row_key");
inline const QString sel_AP_M = QStringLiteral("select * from AP_M where ap_m_id ='%s'");
inline const QString key_AP_M = QStringLiteral("select ap_m_id from AP_M  where ap_m_id ='%s'");
inline const QString like_AP_M = QStringLiteral("select ap_m_id from AP_M  where ap_m_id like '%s'");
inline const QString sel_AR_D = QStringLiteral("select * from AR_D where ar_m_id ='%s' order by row_key");
inline const QString sel_AR_D1_by_i_o_m_id = QStringLiteral(" select * from AR_D1 where ar_m_id ='%s' and i_o_m_id = '%s' order by row_key");
inline const QString sel_AR_M = QStringLiteral("select * from AR_M  where ar_m_id ='%s'");
inline const QString key_AR_M = QStringLiteral("select ar_m_id  from AR_M where ar_m_id ='%s'");
inline const QString like_AR_M = QStringLiteral("select ar_m_id from AR_M  where ar_m_id like '%s'");
inline const QString sel_INV_D = QStringLiteral("select * from INV_D where inv_m_id ='%s' order by row_key");
inline const QString sel_INV_M = QStringLiteral("select * from INV_M where inv_m_id ='%s'");
inline const QString key_INV_M = QStringLiteral("select inv_m_id from INV_M where inv_m_id ='%s'");
inline const QString like_INV_M = QStringLiteral("select inv_m_id from INV_M where inv_m_id like '%s'");
inline const QString sel_IOI_D = QStringLiteral("select * from IOI_D where ioi_m_id ='%s' order by row_key");
inline const QString sel_IOI_D_by_pds_id = QStringLiteral("select * from IOI_D where ioi_m_id = '%s' and pds_id = '%s'");
inline const QString sel_IOI_M = QStringLiteral("select * from IOI_M where ioi_m_id ='%s'");
inline const QString key_IOI_M = QStringLiteral("select ioi_m_id from IOI_M where ioi_m_id ='%s'");
inline const QString like_IOI_M = QStringLiteral("select ioi_m_id from IOI_M where ioi_m_id like '%s'");
inline const QString sel_I_I_D = QStringLiteral("select * from I_I_D where i_i_m_id ='%s' order by row_key");
inline const QString sel_I_I_M = QStringLiteral("select * from I_I_M where i_i_m_id ='%s'");
inline const QString key_I_I_M = QStringLiteral("select i_i_m_id from I_I_M where i_i_m_id ='%s'");
inline const QString like_I_I_M = QStringLiteral("select i_i_m_id from I_I_M where i_i_m_id like '%s'");
inline const QString open_I_I_M_by_pur_m_id = QStringLiteral("select * from I_I_M where pur_m_id = '%s' and (post is null or post = '0')");
inline const QString sel_I_I_M_by_ord_m_id = QStringLiteral("select * from I_I_M  where ord_m_id ='%s'");
inline const QString sel_I_O_D = QStringLiteral("select * from I_O_D where i_o_m_id ='%s' order by row_key");
inline const QString sel_I_O_D_by_pds_id = QStringLiteral("select * from I_O_D where i_o_m_id = '%s' and pds_id = '%s'");
inline const QString sel_I_O_M = QStringLiteral("select * from I_O_M  where i_o_m_id ='%s'");
inline const QString key_I_O_M = QStringLiteral("select i_o_m_id from I_O_M  where i_o_m_id ='%s'");
inline const QString like_I_O_M = QStringLiteral("select i_o_m_id from I_O_M  where i_o_m_id like '%s'");
inline const QString open_I_O_M_by_ord_m_id = QStringLiteral("select * from I_O_M where ord_m_id = '%s' and (post is null or post = '0')");
inline const QString sel_I_O_M_by_ord_m_id_ordered = QStringLiteral("select * from I_O_M  where ord_m_id ='%s' order by i_o_m_time asc");
inline const QString sel_O_I_D = QStringLiteral("select * from O_I_D where o_i_m_id = '%s' order by row_key");
inline const QString sel_O_I_M = QStringLiteral("select * from O_I_M where o_i_m_id = '%s'");
inline const QString key_O_I_M = QStringLiteral("select o_i_m_id from O_I_M where o_i_m_id = '%s'");
inline const QString like_O_I_M = QStringLiteral("select o_i_m_id from O_I_M where o_i_m_id like '%s'");
inline const QString sel_O_I_M_by_ord_m_id = QStringLiteral("select * from O_I_M  where ord_m_id ='%s'");
inline const QString sel_P_I_D = QStringLiteral("select * from P_I_D  where p_i_m_id ='%s' order by row_key");
inline const QString sel_P_I_D_by_ord_m_id = QStringLiteral("select * from P_I_D  where ord_m_id ='%s'");
inline const QString sel_P_I_M = QStringLiteral("select * from P_I_M  where p_i_m_id ='%s'");
inline const QString key_P_I_M = QStringLiteral("select p_i_m_id from P_I_M  where p_i_m_id ='%s'");
inline const QString like_P_I_M = QStringLiteral("select p_i_m_id from P_I_M where p_i_m_id like '%s'");
inline const QString open_P_I_M_by_sta_m_id = QStringLiteral("select * from P_I_M where sta_m_id = '%s' and (post is null or post = '0')");
inline const QString sel_P_O_D = QStringLiteral("select * from P_O_D  where p_o_m_id ='%s' order by row_key");
inline const QString sel_P_O_D_by_ord_m_id = QStringLiteral("select * from P_O_D  where ord_m_id ='%s'");
inline const QString sel_P_O_M = QStringLiteral("select * from P_O_M  where p_o_m_id ='%s'");
inline const QString key_P_O_M = QStringLiteral("select p_o_m_id from P_O_M  where p_o_m_id ='%s'");
inline const QString like_P_O_M = QStringLiteral("select p_o_m_id from P_O_M  where p_o_m_id like '%s'");
// The lines of a sheet whose employee matches a pattern ("%" for all): % and _ are
// wildcards, a backslash in the pattern is written doubled (LikeText) so that it
// stands for itself on every engine.
inline const QString sel_SEM_D_by_emp = QStringLiteral("select * from SEM_D where sem_m_id ='%s' and emp_id like '%s' escape '\\' order by row_key");
// Every line of a sheet, also those the employee pattern keeps out of the window.
inline const QString del_SEM_D = QStringLiteral("delete from SEM_D where sem_m_id ='%s'");
// The sheet the piece-work search names.
inline const QString sel_SEM_M_by_id = QStringLiteral("select * from SEM_M where sem_m_id = '%s'");
inline const QString sel_SEM_M = QStringLiteral("select * from SEM_M where sem_m_id ='%s'");
inline const QString like_SEM_M = QStringLiteral("select sem_m_id from SEM_M where sem_m_id like '%s'");
inline const QString key_SEM_M = QStringLiteral("select sem_m_id from SEM_M where sem_m_id ='%s'");
inline const QString sel_STA_D = QStringLiteral("select * from STA_D where sta_m_id ='%s' order by row_key");
inline const QString sel_STA_D_by_ord_m_id = QStringLiteral("select * from STA_D  where ord_m_id ='%s'");
inline const QString key_STA_M = QStringLiteral("select sta_m_id from STA_M where sta_m_id ='%s'");
inline const QString sel_STA_M = QStringLiteral("select * from STA_M where sta_m_id ='%s'");
inline const QString key_STA_M_2 = QStringLiteral("select sta_m_id  from STA_M where sta_m_id ='%s'");
inline const QString like_STA_M = QStringLiteral("select sta_m_id from STA_M where sta_m_id like '%s'");
inline const QString sel_STK1_D = QStringLiteral("select * from STK1_D where stk1_m_id ='%s' order by row_key");
inline const QString sel_STK1_M = QStringLiteral("select * from STK1_M where stk1_m_id ='%s'");
inline const QString key_STK1_M = QStringLiteral("select stk1_m_id from STK1_M where stk1_m_id ='%s'");
inline const QString like_STK1_M = QStringLiteral("select stk1_m_id from STK1_M where stk1_m_id like '%s'");
inline const QString sel_WAG_D = QStringLiteral("select * from WAG_D where wag_m_id ='%s' order by row_key");
inline const QString sel_WAG_M = QStringLiteral("select * from WAG_M where wag_m_id ='%s'");
inline const QString key_WAG_M = QStringLiteral("select wag_m_id from WAG_M where wag_m_id ='%s'");
inline const QString like_WAG_M = QStringLiteral("select wag_m_id from WAG_M where wag_m_id like '%s'");
// An employee's piece-work pay in a pay period: code, first and last day (dates go in
// through Connection::dateText).
inline const QString sum_SEM_D_of_EMP = QStringLiteral(
    "select emp_id,sum(amount) as amount from SEM_D where emp_id = '%s' and sem_d_time between '%s' and '%s' group by emp_id order by emp_id");
// ... of every employee at once, for the wage calculation: first and last day.
inline const QString sum_SEM_D_of_period = QStringLiteral(
    "select emp_id, sum(amount) as amount from SEM_D where sem_d_time between '%s' and '%s' group by emp_id");
// Every employee, and the departments' names, for the wage calculation.
inline const QString all_EMP = QStringLiteral("select * from EMP");
inline const QString all_DEP_names = QStringLiteral("select dep_id, dep_name from DEP");
// The order line a shipment line names: order, product and delivery date (a date
// goes in through Connection::dateText).
inline const QString sel_ORD_D_by_line = QStringLiteral("select * from ORD_D where ord_m_id ='%s' and pds_id ='%s' and ord_d_time ='%s'");
// Products a document's saved lines name that are no longer on file: an approval of
// such a document would post under a key no product has. (Each line's product sought
// by its key: "not in" the products made the server hash every product each time.)
inline const QString missing_PDS_of_I_O_D = QStringLiteral(
    "select distinct d.pds_id as pds_id from I_O_D d where d.i_o_m_id ='%s' and d.pds_id is not null "
    "and not exists (select 1 from PDS p where p.pds_id = d.pds_id)");
// Every company row, for the heading of a printed document.
inline const QString all_COM = QStringLiteral("select * from COM");

// ---- whole-document postings: one statement for all the lines of a document.
// The STOCK rows of a year (first value) of the products a document's lines name
// (second value: the document's key).
inline const QString stock_of_I_O_D = QStringLiteral("select * from STOCK where yy ='%s' and pds_id in (select pds_id from I_O_D where i_o_m_id ='%s')");
inline const QString stock_of_I_I_D = QStringLiteral("select * from STOCK where yy ='%s' and pds_id in (select pds_id from I_I_D where i_i_m_id ='%s')");
inline const QString stock_of_STK1_D = QStringLiteral("select * from STOCK where yy ='%s' and pds_id in (select pds_id from STK1_D where stk1_m_id ='%s')");
// The standard location of each product a shipment's lines name.
inline const QString locations_of_I_O_D = QStringLiteral("select pds_id, stk_id from PDS where pds_id in (select pds_id from I_O_D where i_o_m_id ='%s')");
// The products' ordered quantity moved by a shipment's lines: %d is -1 (approval) or 1.
inline const QString upd_PDS_ord_qty_by_I_O_D = QStringLiteral(
    "update PDS set ord_qty = coalesce(ord_qty, 0) + %d * coalesce((select sum(d.qty) from I_O_D d where d.i_o_m_id ='%s' and d.pds_id = PDS.pds_id), 0) "
    "where pds_id in (select pds_id from I_O_D where i_o_m_id ='%s')");
// Shipment lines whose order line (order, product, delivery date) is not on file, in
// the lines' order.
inline const QString lost_ORD_D_of_I_O_D = QStringLiteral(
    "select d.ord_m_id from I_O_D d where d.i_o_m_id ='%s' and d.ord_m_id is not null and d.ord_m_id <> '' and not exists "
    "(select 1 from ORD_D o where o.ord_m_id = d.ord_m_id and o.pds_id = d.pds_id and o.ord_d_time = d.ord_d_time) order by d.row_key");
// What a shipment's lines ship of an order line, and that they name it.
#define QX_SHIPPED_OF_ORD_D "coalesce((select sum(d.qty) from I_O_D d where d.i_o_m_id ='%s' and d.ord_m_id = ORD_D.ord_m_id and d.pds_id = ORD_D.pds_id and d.ord_d_time = ORD_D.ord_d_time), 0)"
// (a row-value IN, not a correlated EXISTS: the order lines are then reached by their
// order number's index instead of being scanned whole)
#define QX_NAMED_BY_I_O_D "(ORD_D.ord_m_id, ORD_D.pds_id, ORD_D.ord_d_time) in (select d.ord_m_id, d.pds_id, d.ord_d_time from I_O_D d where d.i_o_m_id ='%s')"
// "转发": shipped and remaining quantities of the order lines; %d is 1 (approval) or -1.
// Values: sign, key, sign, key, key.
inline const QString upd_ORD_D_by_I_O_D = QStringLiteral(
    "update ORD_D set i_o_qty = coalesce(i_o_qty, 0) + %d * " QX_SHIPPED_OF_ORD_D ", "
    "shengyu_qty = coalesce(qty, 0) - (coalesce(i_o_qty, 0) + %d * " QX_SHIPPED_OF_ORD_D ") where " QX_NAMED_BY_I_O_D);
// Re-shipment approved: shipped quantity up, the remark when a line ships anything.
// Values: key, key, key.
inline const QString upd_ORD_D_reship_by_I_O_D = QStringLiteral(
    "update ORD_D set i_o_qty = coalesce(i_o_qty, 0) + " QX_SHIPPED_OF_ORD_D ", "
    "remark = case when exists (select 1 from I_O_D d where d.i_o_m_id ='%s' and d.ord_m_id = ORD_D.ord_m_id and d.pds_id = ORD_D.pds_id "
    "and d.ord_d_time = ORD_D.ord_d_time and d.qty > 0) then '有补发数量!' else remark end where " QX_NAMED_BY_I_O_D);
// Re-shipment withdrawn: shipped quantity down, the remark cleared when it is back to
// the ordered quantity. Values: key, key, key.
inline const QString upd_ORD_D_unreship_by_I_O_D = QStringLiteral(
    "update ORD_D set i_o_qty = coalesce(i_o_qty, 0) - " QX_SHIPPED_OF_ORD_D ", "
    "remark = case when coalesce(i_o_qty, 0) - " QX_SHIPPED_OF_ORD_D " = coalesce(qty, 0) then null else remark end where " QX_NAMED_BY_I_O_D);
#undef QX_SHIPPED_OF_ORD_D
#undef QX_NAMED_BY_I_O_D
// Bought products ("购") were on order, made ones ("制") in production: a receipt's
// lines move them; %d is -1 (approval) or 1. Values: sign, key, sign, key, key.
#define QX_RECEIVED_OF_PDS "coalesce((select sum(d.qty) from I_I_D d where d.i_i_m_id ='%s' and d.pds_id = PDS.pds_id), 0)"
inline const QString upd_PDS_pur_mak_qty_by_I_I_D = QStringLiteral(
    "update PDS set pur_qty = case when pur_mak = '购' then coalesce(pur_qty, 0) + %d * " QX_RECEIVED_OF_PDS " else pur_qty end, "
    "mak_qty = case when pur_mak = '制' then coalesce(mak_qty, 0) + %d * " QX_RECEIVED_OF_PDS " else mak_qty end "
    "where pds_id in (select pds_id from I_I_D where i_i_m_id ='%s')");
#undef QX_RECEIVED_OF_PDS
// Receipt lines whose purchase line (order, product, delivery date) is not on file.
inline const QString lost_PUR_D_of_I_I_D = QStringLiteral(
    "select d.pur_m_id from I_I_D d where d.i_i_m_id ='%s' and d.pur_m_id is not null and d.pur_m_id <> '' and not exists "
    "(select 1 from PUR_D p where p.pur_m_id = d.pur_m_id and p.pds_id = d.pds_id and p.pur_d_time = d.pur_d_time) order by d.row_key");
#define QX_RECEIVED_OF_PUR_D "coalesce((select sum(d.qty) from I_I_D d where d.i_i_m_id ='%s' and d.pur_m_id = PUR_D.pur_m_id and d.pds_id = PUR_D.pds_id and d.pur_d_time = PUR_D.pur_d_time), 0)"
#define QX_NAMED_BY_I_I_D "(PUR_D.pur_m_id, PUR_D.pds_id, PUR_D.pur_d_time) in (select d.pur_m_id, d.pds_id, d.pur_d_time from I_I_D d where d.i_i_m_id ='%s')"
// "转发": received and remaining quantities of the purchase lines; %d is 1 (approval)
// or -1. Values: sign, key, sign, key, key.
inline const QString upd_PUR_D_by_I_I_D = QStringLiteral(
    "update PUR_D set i_i_qty = coalesce(i_i_qty, 0) + %d * " QX_RECEIVED_OF_PUR_D ", "
    "shengyu_qty = coalesce(qty, 0) - (coalesce(i_i_qty, 0) + %d * " QX_RECEIVED_OF_PUR_D ") where " QX_NAMED_BY_I_I_D);
// Any other receipt approved: received up and the purchase line marked. Values: key, key.
inline const QString upd_PUR_D_extra_by_I_I_D = QStringLiteral(
    "update PUR_D set i_i_qty = coalesce(i_i_qty, 0) + " QX_RECEIVED_OF_PUR_D ", remark = '有附加数量!' where " QX_NAMED_BY_I_I_D);
// ... withdrawn: received down, the mark emptied when it is back to the ordered
// quantity. Values: key, key, key.
inline const QString upd_PUR_D_unextra_by_I_I_D = QStringLiteral(
    "update PUR_D set i_i_qty = coalesce(i_i_qty, 0) - " QX_RECEIVED_OF_PUR_D ", "
    "remark = case when coalesce(i_i_qty, 0) - " QX_RECEIVED_OF_PUR_D " = coalesce(qty, 0) then '' else remark end where " QX_NAMED_BY_I_I_D);
#undef QX_RECEIVED_OF_PUR_D
#undef QX_NAMED_BY_I_I_D
// The classes of the products a receipt's lines name, for its waste rows.
inline const QString classes_of_I_I_D = QStringLiteral("select pds_id, glo_id from PDS where pds_id in (select pds_id from I_I_D where i_i_m_id ='%s')");
// An empty set of waste rows to append to.
inline const QString none_WAS = QStringLiteral("select * from wAS where 1 = 2");
// the partial receipts and payments a settlement's delete removes with it
inline const QString del_AR_D1 = QStringLiteral("delete from AR_D1 where ar_m_id ='%s'");
inline const QString del_AP_D1 = QStringLiteral("delete from AP_D1 where ap_m_id ='%s'");
// Partial receipts and payments written while their settlement had no number yet get
// it at the settlement's first save: the number, then the rows' keys (a list of
// whole numbers the window wrote itself).
inline const QString num_AR_D1 = QStringLiteral("update AR_D1 set ar_m_id ='%s' where (ar_m_id is null or ar_m_id = '') and row_key in (%s)");
inline const QString num_AP_D1 = QStringLiteral("update AP_D1 set ap_m_id ='%s' where (ap_m_id is null or ap_m_id = '') and row_key in (%s)");

// ---- production inspection: what its approval books, one statement each.
// The STOCK rows of a year (first value) of the products an inspection's lines name.
inline const QString stock_of_P_I_D = QStringLiteral("select * from STOCK where yy ='%s' and pds_id in (select pds_id from P_I_D where p_i_m_id ='%s')");
// The locations an inspection's lines name that are not on file (an empty one included).
inline const QString missing_STK_of_P_I_D = QStringLiteral(
    "select d.stk_id from P_I_D d where d.p_i_m_id ='%s' and (d.stk_id is null or d.stk_id = '' or d.stk_id not in (select stk_id from STK)) order by d.row_key");
// A report's or a dispatch's row is found by number and product only: of several, the
// first on file takes the whole passed quantity of every inspection line of that product.
#define QX_PASSED_OF(T) "coalesce((select sum(coalesce(d.p_i_qty, 0)) from P_I_D d where d.p_i_m_id ='%s' and d.pds_id = " T ".pds_id), 0)"
// Report lines: passed and open quantities; %d is 1 (approval) or -1. Values: sign,
// key, sign, key, report, key.
inline const QString upd_STA_D_by_P_I_D = QStringLiteral(
    "update STA_D set p_i_d_qty = coalesce(p_i_d_qty, 0) + %d * " QX_PASSED_OF("STA_D") ", "
    "shengyu_qty = coalesce(sta_d_qty, 0) - (coalesce(p_i_d_qty, 0) + %d * " QX_PASSED_OF("STA_D") ") "
    "where row_key in (select min(s.row_key) from STA_D s where s.sta_m_id ='%s' and s.pds_id in (select pds_id from P_I_D where p_i_m_id ='%s') "
    "group by s.pds_id)");
// Dispatch lines: inspected and remaining quantities. Values as above with the dispatch.
inline const QString upd_PAIGONG_D_by_P_I_D = QStringLiteral(
    "update PAIGONG_D set i_i_p_qty = coalesce(i_i_p_qty, 0) + %d * " QX_PASSED_OF("PAIGONG_D") ", "
    "shengyu_qty = coalesce(qty, 0) - (coalesce(i_i_p_qty, 0) + %d * " QX_PASSED_OF("PAIGONG_D") ") "
    "where row_key in (select min(s.row_key) from PAIGONG_D s where s.pur_m_id ='%s' and s.pds_id in (select pds_id from P_I_D where p_i_m_id ='%s') "
    "group by s.pds_id)");
#undef QX_PASSED_OF
// Inspection lines whose report line (report, product) is not on file, in the lines'
// order. Values: key, report.
inline const QString lost_STA_D_of_P_I_D = QStringLiteral(
    "select d.pds_id from P_I_D d where d.p_i_m_id ='%s' and not exists (select 1 from STA_D s where s.sta_m_id ='%s' and s.pds_id = d.pds_id) "
    "order by d.row_key");
// ... whose dispatch line (dispatch, product) is not on file. Values: key, dispatch.
inline const QString lost_PAIGONG_D_of_P_I_D = QStringLiteral(
    "select d.pds_id from P_I_D d where d.p_i_m_id ='%s' and not exists (select 1 from PAIGONG_D s where s.pur_m_id ='%s' and s.pds_id = d.pds_id) "
    "order by d.row_key");
// The classes of the products an inspection's lines name, for its waste rows.
inline const QString classes_of_P_I_D = QStringLiteral("select pds_id, glo_id from PDS where pds_id in (select pds_id from P_I_D where p_i_m_id ='%s')");
// The order lines of an order, for picking a report line's product.
inline const QString sel_ORD_D_of_order = QStringLiteral("select * from ORD_D  where ord_m_id ='%s' order by row_key");

// The stock query's products: the columns it shows and prints, and each product's
// stock on hand this year over every location, added up by the server ('%s': the year).
// For a few chosen products: each one's stock rows found by its code.
inline const QString sel_PDS_with_stock = QStringLiteral(
    "select pds_id, pds_name, uni_id, stk_id, emp_id, save_qty, ord_qty, pur_mak,"
    " (select " QX_YEAR_ON_HAND
    " from STOCK where STOCK.pds_id = PDS.pds_id and STOCK.yy ='%s') as on_hand"
    " from PDS ");
// The same for every product on an engine that joins grouped rows as they come (the
// dialect says which): the year's stock rows added up in one pass and merged with the
// products, where looking each product's rows up by its code would search the stock
// once per product. The year's total keeps a name of its own, so the products'
// filters and order name their columns as in the statement above.
inline const QString sel_all_PDS_with_stock = QStringLiteral(
    "select pds_id, pds_name, uni_id, stk_id, emp_id, save_qty, ord_qty, pur_mak, on_hand from PDS left join"
    " (select pds_id as stock_pds_id, " QX_YEAR_ON_HAND " as on_hand"
    " from STOCK where yy ='%s' group by pds_id) year_stock on year_stock.stock_pds_id = PDS.pds_id ");
