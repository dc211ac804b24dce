-- A few records for the demonstration set of books: enough for a clerk to walk the
-- whole chain on the vacuum cup A-200 (quotation, order, requirement, purchase,
-- receipt, dispatch, issue, daily report, inspection, shipment, invoice, settlement),
-- to explode the two-level kettle A-100, to merge orders and to track an order.
-- {year} stands for the year the books are made in (the workstation's date), {user}
-- for the first administrator.
INSERT INTO COM (com_id, com_name, name_ch, tel_1) VALUES ('C01', '示范公司', '示范制造有限公司', '0755-88880000');
INSERT INTO CUR (cur_id, cur_name, cur1, cur2, post) VALUES ('RMB', '人民币', 1, 1, '1');
INSERT INTO CUR (cur_id, cur_name, cur1, cur2, post) VALUES ('USD', '美元', 7.1, 7.2, '1');
INSERT INTO UNI (uni_id, name1, name2, rate) VALUES ('PCS', '个', '个数', 1);
INSERT INTO UNI (uni_id, name1, name2, rate) VALUES ('KG', '公斤', '公斤', 1);
INSERT INTO UNI (uni_id, name1, name2, rate) VALUES ('BOX', '箱', '纸箱', 1);
INSERT INTO DEP (dep_id, dep_name) VALUES ('D01', '业务部');
INSERT INTO DEP (dep_id, dep_name) VALUES ('D02', '生产部');
INSERT INTO DEP (dep_id, dep_name) VALUES ('D03', '采购部');
INSERT INTO DEP (dep_id, dep_name) VALUES ('D04', '包装部');
INSERT INTO EMP (emp_id, name_ch, sex, dep_id, post, style, month_in, hour_p, hour_m) VALUES ('E001', '王小明', '男', 'D01', '1', '计时', 4200, 25, 20);
INSERT INTO EMP (emp_id, name_ch, sex, dep_id, post, style, month_in, hour_p, hour_m) VALUES ('E002', '李芳', '女', 'D03', '1', '计时', 3800, 22, 18);
INSERT INTO EMP (emp_id, name_ch, sex, dep_id, post, style, month_in, hour_p, hour_m) VALUES ('E003', '陈建国', '男', 'D02', '1', '计件', 1800, 15, 12);
INSERT INTO EMP (emp_id, name_ch, sex, dep_id, post, style, month_in, hour_p, hour_m) VALUES ('E004', '张伟', '男', 'D02', '1', '计件', 2000, 15, 12);
INSERT INTO STK (stk_id, stk_name, emp_id) VALUES ('S01', '成品仓', 'E003');
INSERT INTO STK (stk_id, stk_name, emp_id) VALUES ('S02', '原料仓', 'E003');
INSERT INTO GLO (glo_id, name1, name2) VALUES ('G01', '成品', '成品类');
INSERT INTO GLO (glo_id, name1, name2) VALUES ('G02', '原料', '原料类');
INSERT INTO SEN (sen_id, name1) VALUES ('1', '1.货到付款');
INSERT INTO SEN (sen_id, name1) VALUES ('5', '5.月结90天');
-- customers and suppliers, each with the employee in charge
INSERT INTO CUS (cus_id, cus_name, name_ch, emp_id, cur_id, sen_id, contact_1, tel_1, add_ch3, post)
  VALUES ('CU01', '华南贸易', '华南贸易有限公司', 'E001', 'RMB', '5', '周经理', '020-66660001', '广州市天河区体育西路1号', '1');
INSERT INTO CUS (cus_id, cus_name, name_ch, emp_id, cur_id, sen_id, contact_1, tel_1, add_ch3, post)
  VALUES ('CU02', '东方百货', '东方百货股份有限公司', 'E001', 'RMB', '1', '吴小姐', '021-55550002', '上海市黄浦区南京东路2号', '1');
INSERT INTO MAK (mak_id, mak_name, name_ch, emp_id, sen_id, contact_1, tel_1, add_ch1, post)
  VALUES ('MK01', '宏达五金', '宏达五金制品厂', 'E002', '5', '郑先生', '0769-22220001', '东莞市长安镇五金路8号', '1');
INSERT INTO MAK (mak_id, mak_name, name_ch, emp_id, sen_id, contact_1, tel_1, add_ch1, post)
  VALUES ('MK02', '利丰塑胶', '利丰塑胶制品有限公司', 'E002', '1', '黄小姐', '0752-33330002', '惠州市惠阳区塑胶城3号', '1');
INSERT INTO MAK (mak_id, mak_name, name_ch, emp_id, sen_id, contact_1, tel_1, add_ch1, post)
  VALUES ('MK03', '永兴纸品', '永兴纸品包装厂', 'E002', '1', '林先生', '0757-44440003', '佛山市顺德区纸品街6号', '1');
-- process steps of two departments
INSERT INTO PROCESS (process_id, process_name, dep_id) VALUES ('P01', '冲压', 'D02');
INSERT INTO PROCESS (process_id, process_name, dep_id) VALUES ('P02', '组装', 'D02');
INSERT INTO PROCESS (process_id, process_name, dep_id) VALUES ('P03', '包装', 'D04');
-- the kettle (made) and its parts: the body is made of steel sheet, the rest is bought,
-- each bought part from its supplier with its lead time; every product approved
INSERT INTO PDS (pds_id, pds_name, glo_id, uni_id, stk_id, pur_mak, emp_id, dep_id, ontime, save_qty, post)
  VALUES ('A-100', '不锈钢水壶', 'G01', 'PCS', 'S01', '制', 'E001', 'D02', 0, 10, '1');
INSERT INTO PDS (pds_id, pds_name, glo_id, uni_id, stk_id, pur_mak, emp_id, dep_id, ontime, save_qty, post)
  VALUES ('B-100', '水壶壶身', 'G02', 'PCS', 'S02', '制', 'E003', 'D02', 1, 0, '1');
INSERT INTO PDS (pds_id, pds_name, glo_id, uni_id, stk_id, pur_mak, mak_id, emp_id, ontime, save_qty, post)
  VALUES ('M-200', '不锈钢板', 'G02', 'KG', 'S02', '购', 'MK01', 'E002', 3, 20, '1');
INSERT INTO PDS (pds_id, pds_name, glo_id, uni_id, stk_id, pur_mak, mak_id, emp_id, ontime, save_qty, post)
  VALUES ('M-201', '塑料手柄', 'G02', 'PCS', 'S02', '购', 'MK02', 'E002', 5, 0, '1');
INSERT INTO PDS (pds_id, pds_name, glo_id, uni_id, stk_id, pur_mak, mak_id, emp_id, ontime, save_qty, post)
  VALUES ('M-202', '包装纸箱', 'G02', 'BOX', 'S02', '购', 'MK03', 'E002', 2, 0, '1');
INSERT INTO BOM (bom_id, pds_id, qty, lost, uni_id) VALUES ('A-100', 'B-100', 1, 0, 'PCS');
INSERT INTO BOM (bom_id, pds_id, qty, lost, uni_id) VALUES ('A-100', 'M-201', 1, 0, 'PCS');
INSERT INTO BOM (bom_id, pds_id, qty, lost, uni_id) VALUES ('A-100', 'M-202', 1, 1, 'BOX');
INSERT INTO BOM (bom_id, pds_id, qty, lost, uni_id) VALUES ('B-100', 'M-200', 0.5, 2, 'KG');
INSERT INTO BOM_D (pds_id, bom_id, process_id, process_name, dep_id, memo, sort, price)
  VALUES ('A-100', 'B-100', 'P01', '冲压', 'D02', '壶身冲压成型', 1, 1.5);
INSERT INTO BOM_D (pds_id, bom_id, process_id, process_name, dep_id, memo, sort, price)
  VALUES ('A-100', 'B-100', 'P02', '组装', 'D02', '壶身与手柄组装', 2, 0.8);
INSERT INTO BOM_D (pds_id, bom_id, process_id, process_name, dep_id, memo, sort, price)
  VALUES ('A-100', 'M-201', 'P02', '组装', 'D02', '手柄装配', 1, 0.5);
INSERT INTO BOM_D (pds_id, bom_id, process_id, process_name, dep_id, memo, sort, price)
  VALUES ('A-100', 'M-202', 'P03', '包装', 'D04', '装箱封口', 1, 0.3);
INSERT INTO BOM_D (pds_id, bom_id, process_id, process_name, dep_id, memo, sort, price)
  VALUES ('B-100', 'M-200', 'P01', '冲压', 'D02', '下料冲压', 1, 1.2);
-- the vacuum cup: made of bought parts only (one level), so every first step of its
-- dispatches works on a material its requirement lists and the requirement issues it;
-- its parts are assembled in production and packed in the packing department
INSERT INTO PDS (pds_id, pds_name, glo_id, uni_id, stk_id, pur_mak, emp_id, dep_id, ontime, save_qty, standard, post)
  VALUES ('A-200', '不锈钢保温杯', 'G01', 'PCS', 'S01', '制', 'E001', 'D02', 0, 0, 45, '1');
INSERT INTO PDS (pds_id, pds_name, glo_id, uni_id, stk_id, pur_mak, mak_id, emp_id, ontime, save_qty, post)
  VALUES ('M-203', '保温杯杯体', 'G02', 'PCS', 'S02', '购', 'MK01', 'E002', 3, 0, '1');
INSERT INTO PDS (pds_id, pds_name, glo_id, uni_id, stk_id, pur_mak, mak_id, emp_id, ontime, save_qty, post)
  VALUES ('M-204', '保温杯杯盖', 'G02', 'PCS', 'S02', '购', 'MK02', 'E002', 2, 0, '1');
INSERT INTO BOM (bom_id, pds_id, qty, lost, uni_id) VALUES ('A-200', 'M-203', 1, 0, 'PCS');
INSERT INTO BOM (bom_id, pds_id, qty, lost, uni_id) VALUES ('A-200', 'M-204', 1, 0, 'PCS');
INSERT INTO BOM (bom_id, pds_id, qty, lost, uni_id) VALUES ('A-200', 'M-202', 1, 0, 'BOX');
INSERT INTO BOM_D (pds_id, bom_id, process_id, process_name, dep_id, memo, sort, price)
  VALUES ('A-200', 'M-203', 'P02', '组装', 'D02', '杯体与杯盖组装', 1, 0.6);
INSERT INTO BOM_D (pds_id, bom_id, process_id, process_name, dep_id, memo, sort, price)
  VALUES ('A-200', 'M-204', 'P02', '组装', 'D02', '杯盖装配', 1, 0.4);
INSERT INTO BOM_D (pds_id, bom_id, process_id, process_name, dep_id, memo, sort, price)
  VALUES ('A-200', 'M-202', 'P03', '包装', 'D04', '装箱封口', 1, 0.3);
-- the stock on hand when the books start: one approved opening-stock document dated the
-- first day of the year, and the opening quantities its approval writes into STOCK.
-- Finished goods to ship at once, parts enough for most of an order of a hundred; the
-- cup bodies fall short, so that order also needs a purchase.
INSERT INTO STK1_M (stk1_m_id, stk1_m_time, stk1_id, emp_id, remark, post, post_man, post_date, key_man, key_date)
  VALUES ('{year}01010001', '{year}-01-01 00:00:00', 'E003', 'E003', '年初库存', '1', '{user}', '{year}-01-01 00:00:00', '{user}', '{year}-01-01 00:00:00');
INSERT INTO STK1_D (stk1_m_id, pds_id, pds_name, uni_id, stk_id, qty) VALUES ('{year}01010001', 'A-100', '不锈钢水壶', 'PCS', 'S01', 60);
INSERT INTO STK1_D (stk1_m_id, pds_id, pds_name, uni_id, stk_id, qty) VALUES ('{year}01010001', 'A-200', '不锈钢保温杯', 'PCS', 'S01', 50);
INSERT INTO STK1_D (stk1_m_id, pds_id, pds_name, uni_id, stk_id, qty) VALUES ('{year}01010001', 'M-200', '不锈钢板', 'KG', 'S02', 120);
INSERT INTO STK1_D (stk1_m_id, pds_id, pds_name, uni_id, stk_id, qty) VALUES ('{year}01010001', 'M-201', '塑料手柄', 'PCS', 'S02', 40);
INSERT INTO STK1_D (stk1_m_id, pds_id, pds_name, uni_id, stk_id, qty) VALUES ('{year}01010001', 'M-202', '包装纸箱', 'BOX', 'S02', 500);
INSERT INTO STK1_D (stk1_m_id, pds_id, pds_name, uni_id, stk_id, qty) VALUES ('{year}01010001', 'M-203', '保温杯杯体', 'PCS', 'S02', 30);
INSERT INTO STK1_D (stk1_m_id, pds_id, pds_name, uni_id, stk_id, qty) VALUES ('{year}01010001', 'M-204', '保温杯杯盖', 'PCS', 'S02', 200);
INSERT INTO STOCK (pds_id, stk_id, stk_name, yy, first_qty)
  SELECT d.pds_id, d.stk_id, s.stk_name, '{year}', d.qty FROM STK1_D d JOIN STK s ON s.stk_id = d.stk_id WHERE d.stk1_m_id = '{year}01010001';
UPDATE PAS_M SET emp_id = 'E001' WHERE emp_id IS NULL;
