#pragma once
// SQL templates of the shell: users and rights, custom reports, the stock ledger: format strings filled by
// Format (which doubles quotes in every value). Spacing is as the statements have
// always been written; some callers compare texts.

#include <QString>

inline const QString sel_PAS_D = QStringLiteral("select * from PAS_D  where pas_m_id ='%s'");
inline const QString sel_PAS_M = QStringLiteral("select * from PAS_M  where pas_m_id ='%s'");
// the user's rights for one function as the books hold them now (the rights window
// removes a user's rights rows with the user)
inline const QString sel_PAS_D_now = QStringLiteral("select * from PAS_D  where pas_m_id ='%s' and fun_id ='%s'");
inline const QString key_PAS_M = QStringLiteral("select pas_m_id from PAS_M  where pas_m_id ='%s'");
inline const QString sel_RPT_CUST = QStringLiteral("select * from RPT_CUST where func_id='%s' and report_id=%d");
inline const QString sel_STOCK_year = QStringLiteral("select * from STOCK  where pds_id ='%s' and yy ='%s'");
inline const QString sel_STOCK = QStringLiteral("select * from STOCK  where pds_id ='%s' and stk_id ='%s' and yy ='%s'");
// the desktop reads the user's own row (two spellings, as each caller writes it)
inline const QString sel_PAS_M_of_user = QStringLiteral("select * from PAS_M where pas_m_id='%s'");
inline const QString sel_PAS_M_of_user_2 = QStringLiteral("select * from  PAS_M where pas_m_id='%s'");

// the chat panel: one row per workstation, listed by its state
inline const QString sel_CHAT = QStringLiteral("select * from CHAT order by login");
inline const QString sel_CHAT_list = QStringLiteral("select * from chat order by login");
inline const QString sel_CHAT_of_computer = QStringLiteral("select * from chat where computer ='%s'");
inline const QString ins_CHAT_online = QStringLiteral("insert into chat(username,computer,login) values('%s','%s','上线')");
inline const QString upd_CHAT_online = QStringLiteral("update chat set login='上线' where computer ='%s'");
inline const QString upd_CHAT_offline = QStringLiteral("update chat set login='下线' where computer ='%s'");
