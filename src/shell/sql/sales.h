#pragma once
// SQL templates of the sales and production documents: format strings filled by
// Format (which doubles quotes in every value). Spacing is as the statements have
// always been written; some callers compare texts.

#include <QString>

inline const QString sel_FACT = QStringLiteral("select * from FACT where pai_m_id = '%s' and fact_date = '%s'");
inline const QString sum_FACT_qty = QStringLiteral("select pai_m_id,fact_date,pds_id,sum(qty) as qty from FACT where pai_m_id = '%s' and fact_date = '%s' and pds_id = '%s' group by pai_m_id,fact_date,pds_id");
inline const QString sel_NED_D = QStringLiteral("select * from NED_D  where ned_m_id ='%s' order by row_key");
inline const QString sel_NED_M = QStringLiteral("select * from NED_M where ned_m_id ='%s'");
inline const QString key_NED_M = QStringLiteral("select ned_m_id from NED_M where ned_m_id ='%s'");
inline const QString like_NED_M = QStringLiteral("select ned_m_id from NED_M where ned_m_id like '%s'");
inline const QString sel_NED_M_by_ord_m_id_ordered = QStringLiteral("select * from NED_M  where ord_m_id ='%s' order by ned_m_time asc");
inline const QString sel_ORD_D = QStringLiteral("select * from ORD_D  where ord_m_id ='%s' order by row_key");
inline const QString sel_ORD_D_by_pds_id = QStringLiteral("select * from ORD_D   where ord_m_id ='%s' and pds_id ='%s'");
inline const QString sel_ORD_M = QStringLiteral("select * from ORD_M where ord_m_id ='%s'");
inline const QString key_ORD_M = QStringLiteral("select ord_m_id from ORD_M where ord_m_id ='%s'");
inline const QString like_ORD_M = QStringLiteral("select ord_m_id from ORD_M where ord_m_id like '%s'");
inline const QString sel_PAIGONG_D = QStringLiteral("select * from PAIGONG_D where pur_m_id = '%s' order by row_key");
inline const QString sel_PAIGONG_INCLUDE = QStringLiteral("select * from PAIGONG_INCLUDE where bom_id = '%s' and pur_m_id = '%s'");
inline const QString sel_PAIGONG_M = QStringLiteral("select * from PAIGONG_M where pur_m_id = '%s'");
inline const QString key_PAIGONG_M = QStringLiteral("select pur_m_id from PAIGONG_M  where pur_m_id ='%s'");
inline const QString like_PAIGONG_M = QStringLiteral("select pur_m_id from PAIGONG_M  where pur_m_id  like '%s'");
inline const QString sel_PAIGONG_M_by_ord_m_id = QStringLiteral("select * from PAIGONG_M  where ord_m_id ='%s'");
inline const QString sel_PLUS_D = QStringLiteral("select * from PLUS_D where plus_m_id ='%s' order by row_key");
inline const QString sel_PLUS_M = QStringLiteral("select * from PLUS_M where plus_m_id ='%s'");
inline const QString key_PLUS_M = QStringLiteral("select plus_m_id from PLUS_M where plus_m_id ='%s'");
inline const QString like_PLUS_M = QStringLiteral("select plus_m_id from PLUS_M where plus_m_id like '%s'");
inline const QString sel_PRE_D = QStringLiteral("select * from PRE_D where pre_m_id ='%s' order by row_key");
// The approval: the stock rows and standard locations of its products read once,
// and the products' issued quantity moved in one statement (%d: 1 approval, -1 withdrawal).
inline const QString stock_of_PRE_D = QStringLiteral("select * from STOCK where yy ='%s' and pds_id in (select pds_id from PRE_D where pre_m_id ='%s')");
inline const QString locations_of_PRE_D = QStringLiteral("select pds_id, stk_id from PDS where pds_id in (select pds_id from PRE_D where pre_m_id ='%s')");
inline const QString upd_PDS_pre_qty_by_PRE_D = QStringLiteral(
    "update PDS set pre_qty = coalesce(pre_qty, 0) + %d * coalesce((select sum(d.iou_qty) from PRE_D d where d.pre_m_id ='%s' and d.pds_id = PDS.pds_id), 0) "
    "where pds_id in (select pds_id from PRE_D where pre_m_id ='%s')");
inline const QString sel_PRE_M = QStringLiteral("select * from PRE_M where pre_m_id ='%s'");
inline const QString key_PRE_M = QStringLiteral("select pre_m_id from PRE_M where pre_m_id ='%s'");
inline const QString like_PRE_M = QStringLiteral("select pre_m_id from PRE_M where pre_m_id like '%s'");
inline const QString open_PRE_M_by_ord_m_id = QStringLiteral("select * from PRE_M where ord_m_id = '%s' and (post is null or post = '0')");
inline const QString sel_PRE_M_by_ord_m_id = QStringLiteral("select * from PRE_M  where ord_m_id ='%s'");
inline const QString sel_PUR_D = QStringLiteral("select * from PUR_D  where pur_m_id ='%s' order by row_key");
inline const QString sel_PUR_M = QStringLiteral("select * from PUR_M  where pur_m_id ='%s'");
inline const QString key_PUR_M = QStringLiteral("select pur_m_id from PUR_M  where pur_m_id ='%s'");
inline const QString like_PUR_M = QStringLiteral("select pur_m_id from PUR_M  where pur_m_id  like '%s'");
inline const QString open_PUR_M_by_ord_m_id = QStringLiteral("select * from PUR_M where ord_m_id = '%s' and (post is null or post = '0')");
inline const QString unreceived_PUR_M_by_ord_m_id = QStringLiteral("select * from PUR_M where ord_m_id = '%s' and prn is null");
inline const QString sel_PUR_M_by_ord_m_id = QStringLiteral("select * from PUR_M  where ord_m_id ='%s'");
inline const QString sel_QTO_D = QStringLiteral("select * from QTO_D  where qto_m_id ='%s' order by row_key");
inline const QString sel_QTO_M = QStringLiteral("select * from QTO_M  where qto_m_id ='%s'");
inline const QString key_QTO_M = QStringLiteral("select qto_m_id from QTO_M  where qto_m_id ='%s'");
inline const QString like_QTO_M = QStringLiteral("select qto_m_id from QTO_M  where qto_m_id like '%s'");
// The order's approval, one statement each for the whole document: the products on
// file take the order's quantities on or off their ordered quantity; a product no
// longer on file is named by the first and left alone by the others.
inline const QString missing_PDS_of_ORD_D = QStringLiteral(
    "select distinct d.pds_id as pds_id from ORD_D d where d.ord_m_id = '%s' and d.pds_id is not null "
    "and not exists (select 1 from PDS p where p.pds_id = d.pds_id)");
inline const QString add_PDS_ord_qty_of_ORD_D = QStringLiteral(
    "update PDS set ord_qty = coalesce(ord_qty, 0) + coalesce((select sum(qty) from ORD_D where ORD_D.ord_m_id = '%s' and ORD_D.pds_id = PDS.pds_id), 0) "
    "where pds_id in (select pds_id from ORD_D where ord_m_id = '%s')");
inline const QString sub_PDS_ord_qty_of_ORD_D = QStringLiteral(
    "update PDS set ord_qty = coalesce(ord_qty, 0) - coalesce((select sum(qty) from ORD_D where ORD_D.ord_m_id = '%s' and ORD_D.pds_id = PDS.pds_id), 0) "
    "where pds_id in (select pds_id from ORD_D where ord_m_id = '%s')");
// The products of a quotation's lines that are on file (the conversion names the others).
inline const QString sel_PDS_of_QTO_D = QStringLiteral(
    "select pds_id from PDS where pds_id in (select pds_id from QTO_D where qto_m_id = '%s')");
// The bills of materials an order explodes through, each component with its
// product row (null when the component is not on file): the first level of every
// product on the order, and the second level of its made components.
inline const QString sel_BOM_level1_of_ORD_D = QStringLiteral(
    "select BOM.bom_id, BOM.pds_id, BOM.qty, BOM.lost, PDS.pds_id as pds_on_file, PDS.pur_mak, PDS.ontime, PDS.uni_id, PDS.mak_id "
    "from BOM left join PDS on PDS.pds_id = BOM.pds_id "
    "where BOM.bom_id in (select pds_id from ORD_D where ord_m_id = '%s') order by BOM.row_key");
inline const QString sel_BOM_level2_of_ORD_D = QStringLiteral(
    "select BOM.bom_id, BOM.pds_id, BOM.qty, BOM.lost, PDS.pds_id as pds_on_file, PDS.pur_mak, PDS.ontime, PDS.uni_id, PDS.mak_id "
    "from BOM left join PDS on PDS.pds_id = BOM.pds_id "
    "where BOM.bom_id in (select B.pds_id from BOM B join PDS P on P.pds_id = B.pds_id "
    "where P.pur_mak = '制' and B.bom_id in (select pds_id from ORD_D where ord_m_id = '%s')) order by BOM.row_key");
// The bills of the products a merge lists: every component on the first level.
inline const QString sel_BOM_level1_of_PLUS_D = QStringLiteral(
    "select BOM.bom_id, BOM.pds_id, BOM.qty, BOM.lost, PDS.pds_id as pds_on_file, PDS.pur_mak, PDS.ontime, PDS.uni_id, PDS.mak_id "
    "from BOM left join PDS on PDS.pds_id = BOM.pds_id "
    "where BOM.bom_id in (select pds_id from PLUS_D where plus_m_id = '%s') order by BOM.row_key");
// A requirement's available stock in one statement: each line's material, this
// year's on-hand stock of every location, less its safety stock and its ordered quantity.
inline const QString fill_NED_D_can_qty = QStringLiteral(
    "update NED_D set can_qty = coalesce((select sum(coalesce(first_qty, 0) + coalesce(qty_01, 0) - coalesce(qty_01o, 0) + coalesce(qty_02, 0) - coalesce(qty_02o, 0) + coalesce(qty_03, 0) - coalesce(qty_03o, 0) + coalesce(qty_04, 0) - coalesce(qty_04o, 0) + coalesce(qty_05, 0) - coalesce(qty_05o, 0) + coalesce(qty_06, 0) - coalesce(qty_06o, 0) + coalesce(qty_07, 0) - coalesce(qty_07o, 0) + coalesce(qty_08, 0) - coalesce(qty_08o, 0) + coalesce(qty_09, 0) - coalesce(qty_09o, 0) + coalesce(qty_10, 0) - coalesce(qty_10o, 0) + coalesce(qty_11, 0) - coalesce(qty_11o, 0) + coalesce(qty_12, 0) - coalesce(qty_12o, 0)) "
    "from STOCK where STOCK.pds_id = NED_D.pds_id and STOCK.yy = '%s'), 0) "
    "- coalesce((select coalesce(save_qty, 0) + coalesce(ord_qty, 0) from PDS where PDS.pds_id = NED_D.pds_id), 0) "
    "where ned_m_id = '%s'");
// A requirement's lines by supplier, the lines without one (NULL or empty, one
// group) first on every engine: each supplier's purchase order is one run of lines.
inline const QString sel_NED_D_by_supplier = QStringLiteral(
    "select * from NED_D where ned_m_id = '%s' order by coalesce(mak_id, ''), row_key");
// The suppliers a requirement's lines name, each with its buyer, terms clause and
// first contact, and the clause's text: one read for all its purchase orders.
inline const QString sel_MAK_of_NED_D = QStringLiteral(
    "select MAK.mak_id, MAK.emp_id, MAK.sen_id, MAK.contact_1, SEN.name1 as sen_text "
    "from MAK left join SEN on SEN.sen_id = MAK.sen_id where MAK.mak_id in (select mak_id from NED_D where ned_m_id = '%s')");
// The first requirement line of a material.
inline const QString sel_NED_D_by_pds_id = QStringLiteral(
    "select * from NED_D where ned_m_id = '%s' and pds_id = '%s' order by row_key");
// Goods receipts not yet approved that were made from the purchase orders of a customer order.
inline const QString open_I_I_M_of_PUR_M_by_ord_m_id = QStringLiteral(
    "select * from I_I_M where (post is null or post = '0') and pur_m_id in (select pur_m_id from PUR_M where ord_m_id = '%s')");
// The first routing step of every dispatch line of an order, grouped by dispatch.
inline const QString sel_PAIGONG_D_first_step = QStringLiteral(
    "select * from PAIGONG_D where sort = 1 and ord_m_id = '%s' order by pur_m_id, row_key");
// The purchase order's approval, as the customer order's: on-order quantities in one statement.
inline const QString missing_PDS_of_PUR_D = QStringLiteral(
    "select distinct d.pds_id as pds_id from PUR_D d where d.pur_m_id = '%s' and d.pds_id is not null "
    "and not exists (select 1 from PDS p where p.pds_id = d.pds_id)");
inline const QString add_PDS_pur_qty_of_PUR_D = QStringLiteral(
    "update PDS set pur_qty = coalesce(pur_qty, 0) + coalesce((select sum(qty) from PUR_D where PUR_D.pur_m_id = '%s' and PUR_D.pds_id = PDS.pds_id), 0) "
    "where pds_id in (select pds_id from PUR_D where pur_m_id = '%s')");
inline const QString sub_PDS_pur_qty_of_PUR_D = QStringLiteral(
    "update PDS set pur_qty = coalesce(pur_qty, 0) - coalesce((select sum(qty) from PUR_D where PUR_D.pur_m_id = '%s' and PUR_D.pds_id = PDS.pds_id), 0) "
    "where pds_id in (select pds_id from PUR_D where pur_m_id = '%s')");
// The storage location of every product of a purchase order, for its goods receipt.
inline const QString sel_PDS_stk_of_PUR_D = QStringLiteral(
    "select pds_id, stk_id from PDS where pds_id in (select pds_id from PUR_D where pur_m_id = '%s')");
inline const QString sel_COM_all = QStringLiteral("select * from COM");
// ---- work dispatches
// Everything a dispatch generation reads, in a few statements for the whole
// document: the products it works for are the lines of an order or of a merge.
inline const QString ordered_of_ORD_D = QStringLiteral("select pds_id from ORD_D where ord_m_id = '%s'");
inline const QString ordered_of_PLUS_D = QStringLiteral("select pds_id from PLUS_D where plus_m_id = '%s'");
// The bills of the products (and, for an order, of their made components), each
// component with its product's make-or-buy flag and name: `bills` names the rows of
// BOM joined with PDS (Dialect::rowsOfCodes).
inline QString sel_BOM_of(const QString &bills)
{
    return QStringLiteral("select BOM.bom_id, BOM.pds_id, BOM.qty, BOM.uni_id, PDS.pur_mak, PDS.pds_name from ") + bills +
           QStringLiteral(" order by BOM.row_key");
}
// Their routings, in the order they were entered: `routings` names the rows of BOM_D.
inline QString sel_BOM_D_of(const QString &routings)
{
    return QStringLiteral("select BOM_D.pds_id, BOM_D.bom_id, sort, process_id, process_name, dep_id, memo, price from ") + routings +
           QStringLiteral(" order by row_key");
}
// A list of n codes for an IN, each filled in by Format.
inline QString codes_list(qsizetype n)
{
    QString list;
    list.reserve(n * 5);
    for (qsizetype i = 0; i < n; ++i) list += i ? QStringLiteral(",'%s'") : QStringLiteral("'%s'");
    return list;
}
// The names of the products.
inline QString sel_PDS_names_of(const QString &ordered)
{
    return QStringLiteral("select pds_id, pds_name from PDS where pds_id in (") + ordered + QLatin1Char(')');
}
// Stored include rows whose dispatch number is a product's own code: the only ones
// a generation's look-up of a product's include row can find. Sought product by product
// through the indexed dispatch number (the products first, whatever a planner thinks of
// how the numbers spread), so no engine reads the whole table.
inline QString sel_PAIGONG_INCLUDE_numbered_by_product(const QString &ordered)
{
    return QStringLiteral("select I.bom_id, I.pds_id from (") + ordered +
           QStringLiteral(") O cross join PAIGONG_INCLUDE I where I.pur_m_id = O.pds_id and I.pds_id = I.pur_m_id");
}
// The work table of one workstation's runs, or (sets of books made before runs
// were told apart) the whole table.
inline const QString del_PAIGONG_TEMP_of_run = QStringLiteral("delete from PAIGONG_TEMP where run_key = '%s'");
inline const QString del_PAIGONG_TEMP = QStringLiteral("delete  from Paigong_temp");
// Every include row of a dispatch (the window shows those of the current line).
inline const QString sel_PAIGONG_INCLUDE_of_dispatch = QStringLiteral("select * from PAIGONG_INCLUDE where pur_m_id = '%s' order by row_key");
// A deleted dispatch's include rows and production records.
inline const QString del_PAIGONG_INCLUDE = QStringLiteral("delete from PAIGONG_INCLUDE where pur_m_id = '%s'");
inline const QString del_FACT = QStringLiteral("delete from FACT where pai_m_id = '%s'");
// The storage location of each product a new goods receipt or inspection lists.
inline const QString sel_PDS_stk_of_ORD_D = QStringLiteral("select pds_id, stk_id from PDS where pds_id in (select pds_id from ORD_D where ord_m_id = '%s')");
inline const QString sel_PDS_stk_of_PLUS_D = QStringLiteral("select pds_id, stk_id from PDS where pds_id in (select pds_id from PLUS_D where plus_m_id = '%s')");
inline const QString sel_PDS_stk_of_FACT = QStringLiteral("select pds_id, stk_id from PDS where pds_id in (select pds_id from FACT where pai_m_id = '%s' and fact_date = '%s')");
inline const QString sel_PDS_stk_of_PAIGONG_D = QStringLiteral("select pds_id, stk_id from PDS where pds_id in (select pds_id from PAIGONG_D where pur_m_id = '%s')");
// The order tracking reads each kind of document of an order in one statement and
// the lines of all of them in one more, never one statement per document: headers in
// date or number order (no date first on every engine), lines in the order written.
inline const QString track_I_O_M = QStringLiteral(
    "select * from I_O_M where ord_m_id = '%s' order by case when i_o_m_time is null then 0 else 1 end, i_o_m_time, i_o_m_id");
inline const QString track_I_O_D = QStringLiteral(
    "select * from I_O_D where i_o_m_id in (select i_o_m_id from I_O_M where ord_m_id = '%s') order by row_key");
inline const QString track_NED_M = QStringLiteral(
    "select * from NED_M where ord_m_id = '%s' order by case when ned_m_time is null then 0 else 1 end, ned_m_time, ned_m_id");
inline const QString track_NED_D = QStringLiteral("select * from NED_D where ned_m_id = '%s' order by row_key");
inline const QString track_PUR_M = QStringLiteral("select * from PUR_M where ord_m_id = '%s' order by pur_m_id");
inline const QString track_PUR_D = QStringLiteral(
    "select * from PUR_D where pur_m_id in (select pur_m_id from PUR_M where ord_m_id = '%s') order by row_key");
inline const QString track_I_I_M = QStringLiteral("select * from I_I_M where ord_m_id = '%s' order by i_i_m_id");
inline const QString track_I_I_D = QStringLiteral(
    "select * from I_I_D where i_i_m_id in (select i_i_m_id from I_I_M where ord_m_id = '%s') order by row_key");
inline const QString track_O_I_M = QStringLiteral("select * from O_I_M where ord_m_id = '%s' order by o_i_m_id");
inline const QString track_O_I_D = QStringLiteral(
    "select * from O_I_D where o_i_m_id in (select o_i_m_id from O_I_M where ord_m_id = '%s') order by row_key");
inline const QString track_PRE_M = QStringLiteral("select * from PRE_M where ord_m_id = '%s' order by pre_m_id");
inline const QString track_PRE_D = QStringLiteral(
    "select * from PRE_D where pre_m_id in (select pre_m_id from PRE_M where ord_m_id = '%s') order by row_key");
inline const QString track_PAIGONG_M = QStringLiteral("select * from PAIGONG_M where ord_m_id = '%s' order by pur_m_id");
inline const QString track_PAIGONG_D = QStringLiteral(
    "select * from PAIGONG_D where pur_m_id in (select pur_m_id from PAIGONG_M where ord_m_id = '%s') order by row_key");
inline const QString track_STA_D = QStringLiteral("select * from STA_D where ord_m_id = '%s' order by row_key");
inline const QString track_STA_M = QStringLiteral("select * from STA_M where sta_m_id = '%s'");
inline const QString track_P_I_D = QStringLiteral("select * from P_I_D where ord_m_id = '%s' order by row_key");
inline const QString track_P_I_M = QStringLiteral("select * from P_I_M where p_i_m_id = '%s'");
inline const QString track_P_O_D = QStringLiteral("select * from P_O_D where ord_m_id = '%s' order by row_key");
inline const QString track_P_O_M = QStringLiteral("select * from P_O_M where p_o_m_id = '%s'");
// The one stored tracking text, replaced by every run on any workstation.
inline const QString del_TRACK_ORD = QStringLiteral("delete from Track_ord");
inline const QString sel_TRACK_ORD = QStringLiteral("select * from Track_ord");
inline const QString sel_ORD_M_none = QStringLiteral("select * from ORD_M where 1=2");
inline const QString sel_ORD_M_track = QStringLiteral("select * from ORD_M where ord_m_id = '%s'");
