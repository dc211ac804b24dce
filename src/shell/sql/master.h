/*
 * Each template is one statement over a master table, mostly selected by its code column: the sel_
 * forms read whole rows, every key_ form but key_MENU reads only the code column, and the del_
 * forms delete. A template needs one value for each %s it holds, in the order the marks are
 * written; Format throws DbError when given fewer.
 */
#pragma once
// SQL templates of the master tables: format strings filled by
// Format (which doubles quotes in every value). Spacing is as the statements have
// always been written; some callers compare texts.

#include <QString>

// Ordered by row_key so the rows come back in a fixed order; sel_BOM_D_by_bom_id has no ORDER BY
// and leaves the order to the engine.
inline const QString sel_BOM = QStringLiteral("select * from BOM where bom_id ='%s' order by row_key");
inline const QString sel_BOM_D_by_bom_id = QStringLiteral("select * from BOM_D where bom_id = '%s'");
inline const QString sel_BOM_D_by_pds_id_bom_id = QStringLiteral("select * from BOM_D where pds_id = '%s' and bom_id = '%s'");
inline const QString sel_COM = QStringLiteral("select * from COM  where com_id ='%s'");
// Reading only the code column is enough for an existence test such as ExistsSQL makes, without
// fetching the whole row.
inline const QString key_COM = QStringLiteral("select com_id from COM  where com_id ='%s'");
inline const QString sel_CUR = QStringLiteral("select * from CUR where cur_id ='%s'");
inline const QString key_CUR = QStringLiteral("select cur_id from CUR where cur_id ='%s'");
inline const QString sel_CUR_D = QStringLiteral("select * from CUR_D where cur_id ='%s' order by row_key");
inline const QString sel_CUS = QStringLiteral("select * from CUS where cus_id ='%s'");
inline const QString key_CUS = QStringLiteral("select cus_id from CUS where cus_id ='%s'");
inline const QString sel_DEP = QStringLiteral("select * from DEP  where dep_id ='%s'");
inline const QString key_DEP = QStringLiteral("select dep_id from DEP  where dep_id ='%s'");
inline const QString sel_EMP = QStringLiteral("select * from EMP where emp_id ='%s'");
inline const QString key_EMP = QStringLiteral("select emp_id from EMP where emp_id ='%s'");
inline const QString sel_GLO = QStringLiteral("select * from GLO where glo_id ='%s'");
inline const QString key_GLO = QStringLiteral("select glo_id from GLO where glo_id ='%s'");
inline const QString sel_MAK = QStringLiteral("select * from MAK where mak_id ='%s'");
inline const QString key_MAK = QStringLiteral("select mak_id from MAK where mak_id ='%s'");
inline const QString sel_MENU_by_glo_id = QStringLiteral("select * from MENU where glo_id = '%s'");
inline const QString sel_MOU = QStringLiteral("select * from MOU where mou_id ='%s'");
inline const QString key_MOU = QStringLiteral("select mou_id from MOU where mou_id ='%s'");
inline const QString sel_NUTRITION = QStringLiteral("select * from NUTRITION where nutrition_id = '%s'");
inline const QString sel_NUTRITION_BOM = QStringLiteral("select * from NUTRITION_BOM where pds_id = '%s' order by row_key");
inline const QString sel_PDS = QStringLiteral("select * from PDS  where pds_id ='%s'");
inline const QString key_PDS = QStringLiteral("select pds_id from PDS  where pds_id ='%s'");
inline const QString sel_PROCESS = QStringLiteral("select * from PROCESS where process_id = '%s'");
// Spaced unlike sel_PROCESS, with two blanks before where; a caller comparing statement texts has
// to match this exact form.
inline const QString key_PROCESS = QStringLiteral("select process_id from PROCESS  where process_id ='%s'");
inline const QString sel_SEN = QStringLiteral("select * from SEN  where sen_id ='%s'");
inline const QString key_SEN = QStringLiteral("select sen_id from SEN  where sen_id ='%s'");
inline const QString key_SGN = QStringLiteral("select sgn_id from SGN where sgn_id ='%s'");
inline const QString sel_STK = QStringLiteral("select * from STK  where stk_id ='%s'");
inline const QString key_STK = QStringLiteral("select stk_id from STK  where stk_id ='%s'");
inline const QString sel_UNI = QStringLiteral("select * from UNI where uni_id ='%s'");
inline const QString key_UNI = QStringLiteral("select uni_id from UNI where uni_id ='%s'");
// Holds no placeholder, so Format returns it unchanged. A clause appended directly after it still
// has a blank before it.
inline const QString sel_MENU = QStringLiteral("select * from MENU ");
inline const QString sel_MENU_ordered = QStringLiteral("select * from MENU order by glo_id ");
// Despite its prefix it reads whole rows. The values go glo_id first, then pds_id.
inline const QString key_MENU = QStringLiteral("select * from MENU where glo_id = '%s' and pds_id = '%s'");
inline const QString del_MENU_main = QStringLiteral("delete from MENU where glo_id = '%s'");
// Takes its values in the opposite order to key_MENU and del_MENU_main: pds_id first, then glo_id.
// Swapped values match other rows.
inline const QString del_MENU_dish = QStringLiteral("delete from MENU where pds_id = '%s' and glo_id = '%s'");
// Same filter as sel_NUTRITION_BOM, written with a lower-case table name and without the row_key
// ordering.
inline const QString sel_NUTRITION_BOM_of_food = QStringLiteral("select * from nutrition_bom where pds_id = '%s'");
// Every routing step of a product, of all its lines: the steps stay with the
// product until it is saved, whichever line the grid shows.
inline const QString sel_BOM_D_of_product = QStringLiteral("select * from BOM_D where pds_id = '%s' order by row_key");
