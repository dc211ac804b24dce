#pragma once
// SQL templates of the shell: users and rights, custom reports, the stock ledger: format strings filled by
// Format (which doubles quotes in every value). Spacing is as the statements have
// always been written; some callers compare texts.

#include <QString>

inline const QString sel_PAS_D = QStringLiteral("select * from PAS_D  where pas_m_id ='%s'");
inline const QString sel_PAS_M = QStringLiteral("select * from PAS_M  where pas_m_id ='%s'");
inline const QString key_PAS_M = QStringLiteral("select pas_m_id from PAS_M  where pas_m_id ='%s'");
inline const QString sel_RPT_CUST = QStringLiteral("select * from RPT_CUST where func_id='%s' and report_id=%d");
inline const QString sel_STOCK_year = QStringLiteral("select * from STOCK  where pds_id ='%s' and yy ='%s'");
// Every location with its name: the ledger names a new stock row after its location.
inline const QString all_STK = QStringLiteral("select stk_id, stk_name from STK");
inline const QString sel_STOCK = QStringLiteral("select * from STOCK  where pds_id ='%s' and stk_id ='%s' and yy ='%s'");
// the desktop reads the user's own row (two spellings, as each caller writes it)
inline const QString sel_PAS_M_of_user = QStringLiteral("select * from PAS_M where pas_m_id='%s'");
inline const QString sel_PAS_M_of_user_2 = QStringLiteral("select * from  PAS_M where pas_m_id='%s'");
