#pragma once
// SQL templates of the receiving, stock, shipping and finance documents: format strings filled by
// Format (which doubles quotes in every value). Spacing is as the statements have
// always been written; some callers compare texts.

#include <QString>

inline const QString sel_AP_D = QStringLiteral("select * from AP_D where ap_m_id ='%s'");
inline const QString sel_AP_D1_by_i_i_m_id = QStringLiteral("select * from AP_D1 where ap_m_id ='%s' and i_i_m_id = '%s'");
inline const QString sel_AP_M = QStringLiteral("select * from AP_M where ap_m_id ='%s'");
inline const QString key_AP_M = QStringLiteral("select ap_m_id from AP_M  where ap_m_id ='%s'");
inline const QString like_AP_M = QStringLiteral("select ap_m_id from AP_M  where ap_m_id like '%s'");
inline const QString sel_AR_D = QStringLiteral("select * from AR_D where ar_m_id ='%s'");
inline const QString sel_AR_D1_by_i_o_m_id = QStringLiteral(" select * from AR_D1 where ar_m_id ='%s' and i_o_m_id = '%s'");
inline const QString sel_AR_M = QStringLiteral("select * from AR_M  where ar_m_id ='%s'");
inline const QString key_AR_M = QStringLiteral("select ar_m_id  from AR_M where ar_m_id ='%s'");
inline const QString like_AR_M = QStringLiteral("select ar_m_id from AR_M  where ar_m_id like '%s'");
inline const QString sel_INV_D = QStringLiteral("select * from INV_D where inv_m_id ='%s'");
inline const QString sel_INV_M = QStringLiteral("select * from INV_M where inv_m_id ='%s'");
inline const QString key_INV_M = QStringLiteral("select inv_m_id from INV_M where inv_m_id ='%s'");
inline const QString like_INV_M = QStringLiteral("select inv_m_id from INV_M where inv_m_id like '%s'");
inline const QString sel_IOI_D = QStringLiteral("select * from IOI_D where ioi_m_id ='%s'");
inline const QString sel_IOI_D_by_pds_id = QStringLiteral("select * from IOI_D where ioi_m_id = '%s' and pds_id = '%s'");
inline const QString sel_IOI_M = QStringLiteral("select * from IOI_M where ioi_m_id ='%s'");
inline const QString key_IOI_M = QStringLiteral("select ioi_m_id from IOI_M where ioi_m_id ='%s'");
inline const QString like_IOI_M = QStringLiteral("select ioi_m_id from IOI_M where ioi_m_id like '%s'");
inline const QString sel_I_I_D = QStringLiteral("select * from I_I_D where i_i_m_id ='%s'");
inline const QString sel_I_I_M = QStringLiteral("select * from I_I_M where i_i_m_id ='%s'");
inline const QString key_I_I_M = QStringLiteral("select i_i_m_id from I_I_M where i_i_m_id ='%s'");
inline const QString like_I_I_M = QStringLiteral("select i_i_m_id from I_I_M where i_i_m_id like '%s'");
inline const QString open_I_I_M_by_pur_m_id = QStringLiteral("select * from I_I_M where pur_m_id = '%s' and (post is null or post = '0')");
inline const QString sel_I_I_M_by_ord_m_id = QStringLiteral("select * from I_I_M  where ord_m_id ='%s'");
inline const QString sel_I_O_D = QStringLiteral("select * from I_O_D where i_o_m_id ='%s'");
inline const QString sel_I_O_D_by_pds_id = QStringLiteral("select * from I_O_D where i_o_m_id = '%s' and pds_id = '%s'");
inline const QString sel_I_O_M = QStringLiteral("select * from I_O_M  where i_o_m_id ='%s'");
inline const QString key_I_O_M = QStringLiteral("select i_o_m_id from I_O_M  where i_o_m_id ='%s'");
inline const QString like_I_O_M = QStringLiteral("select i_o_m_id from I_O_M  where i_o_m_id like '%s'");
inline const QString open_I_O_M_by_ord_m_id = QStringLiteral("select * from I_O_M where ord_m_id = '%s' and (post is null or post = '0')");
inline const QString sel_I_O_M_by_ord_m_id_ordered = QStringLiteral("select * from I_O_M  where ord_m_id ='%s' order by i_o_m_time asc");
inline const QString sel_O_I_D = QStringLiteral("select * from O_I_D where o_i_m_id = '%s'");
inline const QString sel_O_I_M = QStringLiteral("select * from O_I_M where o_i_m_id = '%s'");
inline const QString key_O_I_M = QStringLiteral("select o_i_m_id from O_I_M where o_i_m_id = '%s'");
inline const QString like_O_I_M = QStringLiteral("select o_i_m_id from O_I_M where o_i_m_id like '%s'");
inline const QString sel_O_I_M_by_ord_m_id = QStringLiteral("select * from O_I_M  where ord_m_id ='%s'");
inline const QString sel_P_I_D = QStringLiteral("select * from P_I_D  where p_i_m_id ='%s'");
inline const QString sel_P_I_D_by_ord_m_id = QStringLiteral("select * from P_I_D  where ord_m_id ='%s'");
inline const QString sel_P_I_M = QStringLiteral("select * from P_I_M  where p_i_m_id ='%s'");
inline const QString key_P_I_M = QStringLiteral("select p_i_m_id from P_I_M  where p_i_m_id ='%s'");
inline const QString like_P_I_M = QStringLiteral("select p_i_m_id from P_I_M where p_i_m_id like '%s'");
inline const QString open_P_I_M_by_sta_m_id = QStringLiteral("select * from P_I_M where sta_m_id = '%s' and (post is null or post = '0')");
inline const QString sel_P_O_D = QStringLiteral("select * from P_O_D  where p_o_m_id ='%s'");
inline const QString sel_P_O_D_by_ord_m_id = QStringLiteral("select * from P_O_D  where ord_m_id ='%s'");
inline const QString sel_P_O_M = QStringLiteral("select * from P_O_M  where p_o_m_id ='%s'");
inline const QString key_P_O_M = QStringLiteral("select p_o_m_id from P_O_M  where p_o_m_id ='%s'");
inline const QString like_P_O_M = QStringLiteral("select p_o_m_id from P_O_M  where p_o_m_id like '%s'");
inline const QString sel_SEM_D_by_emp = QStringLiteral("select * from SEM_D where sem_m_id ='%s' and emp_id like '%s'");
inline const QString sel_SEM_M = QStringLiteral("select * from SEM_M where sem_m_id ='%s'");
inline const QString like_SEM_M = QStringLiteral("select sem_m_id from SEM_M where sem_m_id like '%s'");
inline const QString key_SEM_M = QStringLiteral("select sem_m_id from SEM_M where sem_m_id ='%s'");
inline const QString sel_STA_D = QStringLiteral("select * from STA_D where sta_m_id ='%s'");
inline const QString sel_STA_D_by_ord_m_id = QStringLiteral("select * from STA_D  where ord_m_id ='%s'");
inline const QString key_STA_M = QStringLiteral("select sta_m_id from STA_M where sta_m_id ='%s'");
inline const QString sel_STA_M = QStringLiteral("select * from STA_M where sta_m_id ='%s'");
inline const QString key_STA_M_2 = QStringLiteral("select sta_m_id  from STA_M where sta_m_id ='%s'");
inline const QString like_STA_M = QStringLiteral("select sta_m_id from STA_M where sta_m_id like '%s'");
inline const QString sel_STK1_D = QStringLiteral("select * from STK1_D where stk1_m_id ='%s'");
inline const QString sel_STK1_M = QStringLiteral("select * from STK1_M where stk1_m_id ='%s'");
inline const QString key_STK1_M = QStringLiteral("select stk1_m_id from STK1_M where stk1_m_id ='%s'");
inline const QString like_STK1_M = QStringLiteral("select stk1_m_id from STK1_M where stk1_m_id like '%s'");
inline const QString sel_WAG_D = QStringLiteral("select * from WAG_D where wag_m_id ='%s'");
inline const QString sel_WAG_M = QStringLiteral("select * from WAG_M where wag_m_id ='%s'");
inline const QString key_WAG_M = QStringLiteral("select wag_m_id from WAG_M where wag_m_id ='%s'");
inline const QString like_WAG_M = QStringLiteral("select wag_m_id from WAG_M where wag_m_id like '%s'");
// The order line a shipment line names: order, product and delivery date (a date
// goes in through Connection::dateText).
inline const QString sel_ORD_D_by_line = QStringLiteral("select * from ORD_D where ord_m_id ='%s' and pds_id ='%s' and ord_d_time ='%s'");
// Products a document's saved lines name that are no longer on file: an approval of
// such a document would post under a key no product has.
inline const QString missing_PDS_of_I_O_D = QStringLiteral("select distinct pds_id from I_O_D where i_o_m_id ='%s' and pds_id not in (select pds_id from PDS)");
// Every company row, for the heading of a printed document.
inline const QString all_COM = QStringLiteral("select * from COM");
