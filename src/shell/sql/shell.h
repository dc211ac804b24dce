#pragma once
// SQL templates of the shell: users and rights, custom reports, the stock ledger: format strings filled by
// Format (which doubles quotes in every value). Spacing is as the statements have
// always been written; some callers compare texts.

#include <QString>

inline const QString sel_PAS_D = QStringLiteral("select * from PAS_D  where pas_m_id ='%s' order by fun_id");
inline const QString sel_PAS_M = QStringLiteral("select * from PAS_M  where pas_m_id ='%s'");
// the user's rights for one function as the books hold them now (the rights window
// removes a user's rights rows with the user)
inline const QString sel_PAS_D_now = QStringLiteral("select * from PAS_D  where pas_m_id ='%s' and fun_id ='%s'");
inline const QString key_PAS_M = QStringLiteral("select pas_m_id from PAS_M  where pas_m_id ='%s'");
inline const QString sel_RPT_CUST = QStringLiteral("select * from RPT_CUST where func_id='%s' and report_id=%d");
inline const QString sel_STOCK_year = QStringLiteral("select * from STOCK  where pds_id ='%s' and yy ='%s'");
// Every location with its name: the ledger names a new stock row after its location.
inline const QString all_STK = QStringLiteral("select stk_id, stk_name from STK");
inline const QString sel_STOCK = QStringLiteral("select * from STOCK  where pds_id ='%s' and stk_id ='%s' and yy ='%s'");
// A product's stock on hand in a year over its stock rows (of STOCK, unqualified):
// first_qty, then each month in less out, a missing value counting 0. Every statement
// that adds up the year's stock takes it from here, so their figures cannot part.
// A row without a missing value adds up plainly; only a row with one (its plain sum
// is null) is added up again with each missing value as 0 - the same figure, without
// a test per column on every row.
#define QX_YEAR_PLAIN "first_qty" \
    " + qty_01 - qty_01o + qty_02 - qty_02o + qty_03 - qty_03o + qty_04 - qty_04o" \
    " + qty_05 - qty_05o + qty_06 - qty_06o + qty_07 - qty_07o + qty_08 - qty_08o" \
    " + qty_09 - qty_09o + qty_10 - qty_10o + qty_11 - qty_11o + qty_12 - qty_12o"
#define QX_YEAR_COUNTING_MISSING "coalesce(first_qty, 0)" \
    " + coalesce(qty_01, 0) - coalesce(qty_01o, 0) + coalesce(qty_02, 0) - coalesce(qty_02o, 0)" \
    " + coalesce(qty_03, 0) - coalesce(qty_03o, 0) + coalesce(qty_04, 0) - coalesce(qty_04o, 0)" \
    " + coalesce(qty_05, 0) - coalesce(qty_05o, 0) + coalesce(qty_06, 0) - coalesce(qty_06o, 0)" \
    " + coalesce(qty_07, 0) - coalesce(qty_07o, 0) + coalesce(qty_08, 0) - coalesce(qty_08o, 0)" \
    " + coalesce(qty_09, 0) - coalesce(qty_09o, 0) + coalesce(qty_10, 0) - coalesce(qty_10o, 0)" \
    " + coalesce(qty_11, 0) - coalesce(qty_11o, 0) + coalesce(qty_12, 0) - coalesce(qty_12o, 0)"
#define QX_YEAR_ON_HAND "sum(coalesce(" QX_YEAR_PLAIN ", " QX_YEAR_COUNTING_MISSING "))"
// The stock figures of many products in one statement: this year's on-hand over every
// location, each row added up as AvailableStock adds it (first_qty, then each month in
// less out, a missing value counting 0), beside the product's safety stock and
// quantity on order; then the codes with stock but no product row. Format fills the
// year; %1 and %2, filled after, narrow the stock rows and the products to some codes
// (" and pds_id in (...)", " where p.pds_id in (...)") or are empty.
inline const QString sel_STOCK_figures = QStringLiteral(
    "with s as (select pds_id, " QX_YEAR_ON_HAND " as on_hand"
    " from STOCK where yy ='%s'%1 group by pds_id)"
    " select p.pds_id, s.on_hand, p.save_qty, p.ord_qty from PDS p left join s on s.pds_id = p.pds_id%2"
    " union all"
    " select s.pds_id, s.on_hand, null, null from s where not exists (select 1 from PDS p where p.pds_id = s.pds_id)");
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

// the login: the users who logged in from this computer, and the user's own row there
// the login's statements take what was typed (and the computer's name) as bound values
inline const QString sel_LOGO_of_computer = QStringLiteral("select * from LOGO where  computer = ?");
inline const QString sel_LOGO_of_user = QStringLiteral("select * from LOGO where user_name = ? and computer = ?");
// the password is compared with its stored hash, never placed in SQL
inline const QString sel_PAS_M_login = QStringLiteral("select pas_m_id,emp_id,pass from PAS_M\n  where pas_m_id=?");
inline const QString upd_PAS_M_pass = QStringLiteral("update PAS_M set pass=? where pas_m_id=? and pass=?");
