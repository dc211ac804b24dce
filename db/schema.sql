-- Schema of a set of books. One script for both engines: the server object maps
-- varchar/char/text to case-insensitive text, datetime, blob, float and identity to
-- each engine's own types. Identifiers are never quoted. Column comments give the
-- display labels the windows use.

CREATE TABLE AP_D (
    ap_m_id varchar(20),  -- 付款单号
    i_i_m_id varchar(20),  -- 验收单号
    pur_m_id varchar(20),  -- 采购单号
    ord_m_id varchar(20),  -- 订单单号
    pre_pay numeric(18,4),  -- 预付帐款
    amount numeric(18,4),  -- 总金额
    shengyu_pay numeric(18,4),  -- (未付帐款)
    remark varchar(400),  -- 备注
    row_key identity
);

CREATE TABLE AP_D1 (
    ap_m_id varchar(20),  -- 付款单号
    i_i_m_id varchar(20),  -- 验收单号
    ap_d1_time datetime,  -- 冲帐时间
    ap_d1_pay numeric(18,4),  -- 冲款金额
    no_pay numeric(18,4),  -- 剩余金额
    remark varchar(400),  -- 备注
    row_key identity
);

CREATE TABLE AP_M (
    ap_m_id varchar(20) NOT NULL,  -- 付款单号
    ap_m_time datetime,  -- 开单时间
    emp_id varchar(20),  -- 员工代号
    mak_id varchar(20),  -- 厂商代号
    cur_id varchar(20),  -- 币别代号
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    remark varchar(400),  -- 备注
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    PRIMARY KEY (ap_m_id)
);

CREATE TABLE AR_D (
    ar_m_id varchar(20),  -- 收款单号
    i_o_m_id varchar(20),  -- 出货单号
    ord_m_id varchar(20),  -- 订单单号
    pre_pay numeric(18,4),  -- 预收金额
    amount numeric(18,4),  -- 总金额
    shengyu_pay numeric(18,4),  -- (未冲金额)
    remark varchar(400),  -- 备注
    row_key identity
);

CREATE TABLE AR_D1 (
    ar_m_id varchar(20),  -- 收款单号
    i_o_m_id varchar(20),  -- 出货单号
    ar_d1_time datetime,  -- 冲款时间
    ar_d1_pay numeric(18,4),  -- 冲款金额
    no_pay numeric(18,4),  -- 剩余金额
    remark varchar(400),  -- 备注
    row_key identity
);

CREATE TABLE AR_M (
    ar_m_id varchar(20) NOT NULL,  -- 收款单号
    ar_m_time datetime,  -- 开单时间
    cus_id varchar(20),  -- 客户代号
    emp_id varchar(20),  -- 负责业务
    cur_id varchar(20),  -- 币别代号
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    remark varchar(400),  -- 备注
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    PRIMARY KEY (ar_m_id)
);

CREATE TABLE BNK (
    bnk_id varchar(20) NOT NULL,  -- 银行代号
    bnk_name varchar(40),  -- 银行名称
    PRIMARY KEY (bnk_id)
);

CREATE TABLE BOM (
    bom_id varchar(50),  -- 母件品号*
    pds_id varchar(50),  -- 物料编号*
    qty float,  -- 物料用量
    lost float,  -- 损耗比率
    remark varchar(400),  -- 备注
    text text,  -- 制造说明
    uni_id varchar(20),  -- 单位代号
    pur_mak varchar(2),  -- 购制区分
    mak_id varchar(20),  -- 厂商代号
    bom_chg varchar(20),  -- 替代料
    lin_id varchar(20),  -- 线别
    replace_1 varchar(20),  -- 替代料_1
    replace_2 varchar(20),  -- 替代料_2
    replace_3 varchar(20),  -- 替代料_3
    row_key identity
);

-- a product lists each component once
CREATE UNIQUE INDEX bom_component ON BOM (bom_id, pds_id);

CREATE TABLE BOM_D (
    pds_id varchar(50),  -- 产品编号
    bom_id varchar(50),  -- 物料编号
    process_id varchar(20),  -- 工序编号
    process_name varchar(20),  -- 工序名称
    dep_id varchar(20),  -- 部门编号
    memo varchar(400),  -- 加工指令
    sort integer,  -- 顺序
    price numeric(18,4),  -- 价格
    row_key identity
);

-- each step of a component's routing holds its own position
CREATE UNIQUE INDEX bom_d_step ON BOM_D (pds_id, bom_id, sort);

CREATE TABLE CHAT (
    computer varchar(128) NOT NULL,  -- 计算机名
    username varchar(128),  -- 名称
    login varchar(50),  -- 是否在线
    PRIMARY KEY (computer)
);

CREATE TABLE COM (
    com_id varchar(20) NOT NULL,  -- 公司代号*
    com_name varchar(20),  -- 公司简称*
    name_ch varchar(40),  -- 中文全名
    name_en1 varchar(100),  -- 英文名称_1
    name_en2 varchar(100),  -- 英文名称_2
    tel_1 varchar(20),  -- 电话_1
    tel_2 varchar(20),  -- 电话_2
    fax_1 varchar(20),  -- 传真_1
    fax_2 varchar(20),  -- 传真_2
    email_1 varchar(40),  -- 电子邮件_1
    email_2 varchar(40),  -- 电子邮件_2
    domain varchar(40),  -- 网域
    boss varchar(20),  -- 负责人
    total float,  -- 资本额
    setup datetime,  -- 设立日期
    com_no varchar(20),  -- 统一编号
    tax_id varchar(9),  -- 税籍编号
    post_no varchar(20),  -- 邮政区号
    post_id varchar(20),  -- 邮寄证号
    mailbox1 varchar(20),  -- 邮箱_1
    mailserver1 varchar(20),  -- 邮件服务器_1
    password1 varchar(20),  -- 邮箱密码_1
    mailbox2 varchar(20),  -- 邮箱_2
    mailserver2 varchar(20),  -- 邮件服务器_2
    password2 varchar(20),  -- 邮箱密码_2
    image blob,  -- 公司mark
    prn integer,  -- 列印次数
    fax integer,  -- 传真次数
    email integer,  -- 邮件次数
    cancel varchar(1),  -- 作废
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    stk_m varchar(1),  -- 库存设定_1
    stk_c varchar(1),  -- 库存设定_2
    nostk_n_o varchar(1),  -- 库存设定_3
    nostk_o varchar(1),  -- 库存设定_4
    stk_v varchar(1),  -- 库存设定_5
    aut_v varchar(1),  -- 自动设定_1
    aut_b varchar(1),  -- 自动设定_2
    use_rate varchar(1),  -- 使用汇率
    add_ch1 varchar(200),  -- 中文地址_1
    add_ch2 varchar(200),  -- 中文地址_2
    add_ch3 varchar(200),  -- 中文地址_3
    add_ch4 varchar(200),  -- 中文地址_4
    add_en1 varchar(200),  -- 英文地址_1
    add_en2 varchar(200),  -- 英文地址_2
    add_en3 varchar(200),  -- 英文地址_3
    add_en4 varchar(200),  -- 英文地址_4
    PRIMARY KEY (com_id)
);

CREATE TABLE CUR (
    cur_id varchar(20) NOT NULL,  -- 币别代号*
    cur_name varchar(20),  -- 币别全称*
    cur1 float,  -- 实际汇率*
    cur2 float,  -- 计算汇率*
    basno varchar(8),  -- 会员代号
    member varchar(2),  -- 是否会员
    prn integer,  -- 列印次数
    fax integer,  -- 传真次数
    email integer,  -- 邮件次数
    cancel varchar(1),  -- 作废
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    PRIMARY KEY (cur_id)
);

CREATE TABLE CUR_D (
    cur_id varchar(20),  -- 币别代号
    cur_time datetime,  -- 当前日期*
    cur1 float,  -- 当前汇率*
    cur2 float,  -- 预估汇率*
    remark varchar(400),  -- 备注
    row_key identity
);

-- a currency holds one rate line per date
CREATE UNIQUE INDEX cur_d_date ON CUR_D (cur_id, cur_time);

CREATE TABLE CUS (
    cus_id varchar(20) NOT NULL,  -- 客户代号*
    cus_name varchar(20),  -- 客户简称*
    style varchar(20),  -- 区分*
    name_ch varchar(40),  -- 中文全名
    add_ch1 varchar(200),  -- 通讯地址
    add_ch2 varchar(200),  -- 发票地址
    add_ch3 varchar(200),  -- 送货地_1
    add_ch4 varchar(200),  -- 送货地_2
    name_en1 varchar(100),  -- 英文名称_1
    name_en2 varchar(100),  -- 英文名称_2
    add_en1 varchar(200),  -- 英文地址_1
    add_en2 varchar(200),  -- 英文地址_2
    add_en3 varchar(200),  -- 英文地址_3
    add_en4 varchar(200),  -- 英文地址_4
    country varchar(20),  -- 国域
    city varchar(20),  -- 省市
    dest varchar(20),  -- 港口
    tel_1 varchar(20),  -- 电话_1
    tel_2 varchar(20),  -- 电话_2
    fax_1 varchar(20),  -- 传真_1
    fax_2 varchar(20),  -- 传真_2
    email_1 varchar(40),  -- 电子邮件_1
    email_2 varchar(40),  -- 电子邮件_2
    domain varchar(40),  -- 网站
    boss varchar(20),  -- 负责人
    bossbirth datetime,  -- 生日
    bossmobil varchar(20),  -- 大哥大
    bossbb varchar(20),  -- B.B.CALL
    image blob,  -- 照片
    contact_1 varchar(20),  -- 联络人_1
    con1birth datetime,  -- 联络人_1生日
    image_1 blob,  -- 联络人_1照片
    contact_2 varchar(20),  -- 联络人_2
    con2birth datetime,  -- 联络人_2生日
    image_2 blob,  -- 联络人_2照片
    com_id varchar(20),  -- 统一编号
    object varchar(20),  -- 会计科目
    cashier varchar(20),  -- 出纳人员
    sen_id varchar(20),  -- 条文代号
    sgn_id varchar(8),  -- 表尾代号
    emp_id varchar(20),  -- 负责业务
    cur_id varchar(20),  -- 币别代号
    credit float,  -- 信用额度
    glo varchar(20),  -- 类别
    grade varchar(20),  -- 公司等级
    prc_grade varchar(1),  -- 价格等级
    price varchar(8),  -- 价格条件
    pay_day varchar(1),  -- 付款时间
    d_a integer,  -- D/A 日长
    pay_close varchar(1),  -- 月结时间
    close_day integer,  -- 结算日期
    how_pay varchar(1),  -- 付款方式
    pay_long integer,  -- 兑现时间
    tax float,  -- 营业税率
    comm_cus float,  -- 收用比率
    comm_emp float,  -- 付用比率
    text text,  -- 其他资料
    frt_mak_id varchar(20),  -- 船公司
    style_1 varchar(4),  -- 类别区分
    ship_to1 varchar(80),  -- 送货地址
    last_date datetime,  -- 最后交易
    next_date datetime,  -- 下次联络
    bank varchar(40),  -- 银行名称
    bank_no varchar(20),  -- 银行帐号
    tax_no varchar(20),  -- 税籍编号
    prn integer,  -- 列印次数
    fax integer,  -- 传真次数
    email integer,  -- 邮件次数
    cancel varchar(1),  -- 作废
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    basno varchar(8),  -- 会员代号
    member varchar(2),  -- 是否会员
    postid varchar(10),  -- 邮政编号
    cash_date integer,  -- 寄单日期
    chk_id varchar(20),  -- 核对代号
    chk_ok varchar(20),  -- 核对结果
    department varchar(50),  -- 部门
    unit varchar(50),  -- 单位
    start_date datetime,  -- 开始日期
    end_date datetime,  -- 结束日期
    con1mobil varchar(20),  -- 联络人_1手机
    con1bb varchar(20),  -- 联络人_1呼叫器
    con2mobil varchar(20),  -- 联络人_2手机
    con2bb varchar(20),  -- 联络人_2呼叫器
    PRIMARY KEY (cus_id)
);

CREATE TABLE DEP (
    dep_id varchar(20) NOT NULL,  -- 部门编号
    dep_name varchar(20),  -- 部门名称*
    tel_1 varchar(20),  -- 电话_1
    tel_2 varchar(20),  -- 电话_2
    fax_1 varchar(20),  -- 传真_1
    fax_2 varchar(20),  -- 传真_2
    address varchar(80),  -- 地址
    appear float,  -- 全勤
    late float,  -- 迟到早退
    absent float,  -- 旷职扣款
    affair float,  -- 事假免扣
    sick float,  -- 病假免扣
    var_p1 varchar(12),  -- 变动费率_1
    var_p2 varchar(12),  -- 变动费率_2
    var_p3 varchar(12),  -- 变动费率_3
    var_p4 varchar(12),  -- 变动费率_4
    var_p5 varchar(12),  -- 变动费率_5
    var_p6 varchar(12),  -- 变动费率_6
    var_m1 varchar(12),  -- 变动费用_1
    var_m2 varchar(12),  -- 变动费用_2
    var_m3 varchar(12),  -- 变动费用_3
    var_m4 varchar(12),  -- 变动费用_4
    var_m5 varchar(12),  -- 变动费用_5
    var_m6 varchar(12),  -- 变动费用_6
    fix_p1 varchar(12),  -- 固定费率_1
    fix_p2 varchar(12),  -- 固定费率_2
    fix_p3 varchar(12),  -- 固定费率_3
    fix_p4 varchar(12),  -- 固定费率_4
    fix_p5 varchar(12),  -- 固定费率_5
    fix_p6 varchar(12),  -- 固定费率_6
    fix_p7 varchar(12),  -- 固定费率_7
    fix_p8 varchar(12),  -- 固定费率_8
    fix_p9 varchar(12),  -- 固定费率_9
    fix_p10 varchar(12),  -- 固定费率_10
    fix_m1 varchar(12),  -- 固定费用_1
    fix_m2 varchar(12),  -- 固定费用_2
    fix_m3 varchar(12),  -- 固定费用_3
    fix_m4 varchar(12),  -- 固定费用_4
    fix_m5 varchar(12),  -- 固定费用_5
    fix_m6 varchar(12),  -- 固定费用_6
    fix_m7 varchar(12),  -- 固定费用_7
    fix_m8 varchar(12),  -- 固定费用_8
    fix_m9 varchar(12),  -- 固定费用_9
    fix_m10 varchar(12),  -- 固定费用_10
    memo varchar(400),  -- 工作说明
    msrepl_tran_version varchar(38),  -- 复制版本
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    PRIMARY KEY (dep_id)
);

CREATE TABLE DISMENU (
    func_id varchar(8),  -- 功能代号
    row_key identity
);

CREATE TABLE EMP (
    emp_id varchar(20) NOT NULL,  -- 员工代号*
    name_ch varchar(40),  -- 中文名字*
    name_en varchar(20),  -- 英文名字
    sex varchar(2),  -- 姓别*
    blood varchar(2),  -- 血型
    birth datetime,  -- 生日
    people_id varchar(20),  -- 身份证号
    native varchar(20),  -- 籍贯
    degree varchar(40),  -- 学历
    religion varchar(8),  -- 宗教
    tel_1 varchar(20),  -- 电话_1
    tel_2 varchar(20),  -- 电话_2
    bb varchar(20),  -- b.b.call
    mobile varchar(20),  -- 大哥大
    email_1 varchar(40),  -- 电子邮件
    address varchar(80),  -- 通讯地址
    household varchar(80),  -- 户籍地址
    price varchar(8),  -- 价格等级*
    dep_id varchar(20),  -- 部门*
    grade varchar(20),  -- 现任职级
    duty varchar(20),  -- 现任职务
    bank varchar(40),  -- 银行帐号
    come datetime,  -- 到职日期
    out datetime,  -- 离职日期
    come_in datetime,  -- 加保日期
    out_in datetime,  -- 退保日期
    rest smallint,  -- 特休天数
    hour_p float,  -- 每时加薪
    hour_m float,  -- 每时扣薪
    hour_in float,  -- 每时薪资
    day_in float,  -- 每日薪资
    month_in float,  -- 每月薪资
    fix_p1 float,  -- 固定费率_1
    fix_p2 float,  -- 固定费率_2
    fix_p3 float,  -- 固定费率_3
    fix_p4 float,  -- 固定费率_4
    fix_p5 float,  -- 固定费率_5
    fix_p6 float,  -- 固定费率_6
    fix_p7 float,  -- 固定费率_7
    fix_p8 float,  -- 固定费率_8
    fix_p9 float,  -- 固定费率_9
    fix_p10 float,  -- 固定费率_10
    fix_m1 float,  -- 固定费用_1
    fix_m2 float,  -- 固定费用_2
    fix_m3 float,  -- 固定费用_3
    fix_m4 float,  -- 固定费用_4
    fix_m5 float,  -- 固定费用_5
    fix_m6 float,  -- 固定费用_6
    fix_m7 float,  -- 固定费用_7
    fix_m8 float,  -- 固定费用_8
    fix_m9 float,  -- 固定费用_9
    fix_m10 float,  -- 固定费用_10
    text text,  -- 备注
    image blob,  -- 照片
    image_sgn blob,  -- 签名
    prn integer,  -- 列印次数
    fax integer,  -- 传真次数
    cancel varchar(1),  -- 作废
    email integer,  -- 邮件次数
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    style varchar(20),  -- 计薪方式
    PRIMARY KEY (emp_id)
);

CREATE TABLE FACT (
    pai_m_id varchar(20),  -- 派工单号
    ord_m_id varchar(20),  -- 订单单号
    pai_d_time datetime,  -- 完成日期
    emp_id varchar(20),  -- 员工代号
    pds_id varchar(50),  -- 料品编号
    uni_id varchar(20),  -- 单位代号
    pro_id varchar(20),  -- 工序代号
    dep_id varchar(20),  -- 部门代号
    sort integer,  -- 顺序
    qty numeric(18,4),  -- 数量
    remark varchar(400),  -- 备注
    fact_date datetime,  -- 生产时间
    fact_time datetime,  -- 生产时间1
    price numeric(18,4),  -- 单价
    amount numeric(18,4),  -- 工资合计
    p_i varchar(3),  -- 转入库次数
    row_key identity
);

CREATE TABLE FUN (
    fun_id varchar(5) NOT NULL,  -- 功能代号
    fun_name varchar(40),  -- 功能名称
    PRIMARY KEY (fun_id)
);

CREATE TABLE GLO (
    glo_id varchar(20) NOT NULL,  -- 类别代号*
    name1 varchar(80),  -- 类别简称*
    name2 varchar(40),  -- 类别全称
    glo1 varchar(12),  -- 类别_1
    glo2 varchar(12),  -- 类别_2
    glo3 varchar(12),  -- 类别_3
    glo4 varchar(12),  -- 类别_4
    glo5 varchar(12),  -- 类别_5
    glo6 varchar(12),  -- 类别_6
    glo7 varchar(12),  -- 类别_7
    glo8 varchar(12),  -- 类别_8
    glo9 varchar(12),  -- 类别_9
    glo10 varchar(12),  -- 类别_10
    pro_off varchar(1),  -- 利润折扣
    profit_01 numeric(18,4),  -- 利润率_01
    profit_02 numeric(18,4),  -- 利润率_02
    profit_03 numeric(18,4),  -- 利润率_03
    profit_04 numeric(18,4),  -- 利润率_04
    profit_05 numeric(18,4),  -- 利润率_05
    profit_06 numeric(18,4),  -- 利润率_06
    profit_07 numeric(18,4),  -- 利润率_07
    profit_08 numeric(18,4),  -- 利润率_08
    profit_09 numeric(18,4),  -- 利润率_09
    profit_10 numeric(18,4),  -- 利润率_10
    p_qty_01 numeric(18,4),  -- 利润数量_01
    p_qty_02 numeric(18,4),  -- 利润数量_02
    p_qty_03 numeric(18,4),  -- 利润数量_03
    p_qty_04 numeric(18,4),  -- 利润数量_04
    p_qty_05 numeric(18,4),  -- 利润数量_05
    p_qty_06 numeric(18,4),  -- 利润数量_06
    p_qty_07 numeric(18,4),  -- 利润数量_07
    p_qty_08 numeric(18,4),  -- 利润数量_08
    p_qty_09 numeric(18,4),  -- 利润数量_09
    p_qty_10 numeric(18,4),  -- 利润数量_10
    off_01 numeric(18,4),  -- 折扣率_01
    off_02 numeric(18,4),  -- 折扣率_02
    off_03 numeric(18,4),  -- 折扣率_03
    off_04 numeric(18,4),  -- 折扣率_04
    off_05 numeric(18,4),  -- 折扣率_05
    off_06 numeric(18,4),  -- 折扣率_06
    off_07 numeric(18,4),  -- 折扣率_07
    off_08 numeric(18,4),  -- 折扣率_08
    off_09 numeric(18,4),  -- 折扣率_09
    off_10 numeric(18,4),  -- 折扣率_10
    o_qty_01 numeric(18,4),  -- 折扣数量_01
    o_qty_02 numeric(18,4),  -- 折扣数量_02
    o_qty_03 numeric(18,4),  -- 折扣数量_03
    o_qty_04 numeric(18,4),  -- 折扣数量_04
    o_qty_05 numeric(18,4),  -- 折扣数量_05
    o_qty_06 numeric(18,4),  -- 折扣数量_06
    o_qty_07 numeric(18,4),  -- 折扣数量_07
    o_qty_08 numeric(18,4),  -- 折扣数量_08
    o_qty_09 numeric(18,4),  -- 折扣数量_09
    o_qty_10 numeric(18,4),  -- 折扣数量_10
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    PRIMARY KEY (glo_id)
);

CREATE TABLE INV_D (
    inv_m_id varchar(20),  -- 发票单号
    pds_id varchar(50),  -- 产品编号
    pds_name varchar(60),  -- 产品名称
    uni_id varchar(20),  -- 单位代号
    qty numeric(18,4),  -- 数量
    price numeric(18,4),  -- 单价
    amount numeric(18,4),  -- 合计
    remark varchar(400),  -- 备注
    row_key identity
);

CREATE TABLE INV_M (
    inv_m_id varchar(20) NOT NULL,  -- 发票单号
    inv_m_time datetime,  -- 发票日期
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    i_o_m_id varchar(20),  -- 出货单号
    ord_m_id varchar(20),  -- 订单单号
    cus_id varchar(20),  -- 客户编号
    emp_id varchar(20),  -- 负责业务
    cur_id varchar(20),  -- 币别代号
    remark varchar(400),  -- 备注
    style varchar(20),  -- 区分
    contact_1 varchar(20),  -- 联络人_1
    sgn_id varchar(8),  -- 表尾代号
    sgn_memo text,  -- 表尾内容
    sen_id varchar(20),  -- 条文代号
    PRIMARY KEY (inv_m_id)
);

CREATE TABLE IOI_D (
    ioi_m_id varchar(20),  -- 退货单号
    pds_id varchar(50),  -- 产品代号
    appen varchar(2),  -- 是否补货
    ioi_d_qty numeric(18,4),  -- 退货数量
    already_ioi_qty numeric(18,4),  -- (已补数量)
    shengyu_qty numeric(18,4),  -- (剩余数量)
    pds_name varchar(60),  -- 产品名称
    uni_id varchar(20),  -- 单位代号
    price numeric(18,4),  -- 单价
    remark varchar(400),  -- 备注
    ord_d_qty numeric(18,4),  -- 订单数量
    already_qty numeric(18,4),  -- 出货数量
    amount numeric(18,4),  -- 合计
    row_key identity
);

CREATE TABLE IOI_M (
    ioi_m_id varchar(20) NOT NULL,  -- 退货单号
    ioi_m_time datetime,  -- 退货时间
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    i_o_m_id varchar(20),  -- 出货单号
    cur_id varchar(20),  -- 币别代号
    cus_id varchar(20),  -- 客户代号
    emp_id varchar(20),  -- 负责业务
    ord_m_id varchar(20),  -- 订单单号
    remark varchar(400),  -- 备注
    PRIMARY KEY (ioi_m_id)
);

CREATE TABLE I_I_D (
    i_i_m_id varchar(20),  -- 验收单号
    pai_m_id varchar(20),  -- 派工单号
    pur_d_qty float,  -- 采购数量
    was_qty float,  -- 废品数量
    back_qty float,  -- 退回数量
    stk_id varchar(20),  -- 库位代号
    memo_ch text,  -- 产品描述
    pds_id varchar(50),  -- 产品代号
    pds_name varchar(60),  -- 产品名称
    text varchar(50),  -- 说明
    pur_m_id varchar(20),  -- 采购单号
    pur_d_time datetime,  -- 采购预交
    uni_id varchar(20),  -- 单位代号
    show_qty float,  -- 应收数量
    qty float,  -- 验收数量
    already_qty float,  -- (合格数量)
    shengyu_qty float,  -- (不合格数量)
    price numeric(18,4),  -- 单价
    amount numeric(18,4),  -- 合计
    remark varchar(400),  -- 备注
    i_o_qty numeric(18,4),  -- 已出数量
    row_key identity
);

CREATE TABLE I_I_M (
    i_i_m_id varchar(20) NOT NULL,  -- 验收单号
    style varchar(20),  -- 验收区分
    pai_m_id varchar(20),  -- 派工单号
    i_i_m_time datetime,  -- 验收日期
    post varchar(1),  -- 是否核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准日期
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入日期
    was varchar(3),  -- 转废品次数
    i_o varchar(2),  -- 转退货次数
    cur_id varchar(20),  -- 币别代号
    mak_id varchar(20),  -- 厂商代号
    emp_id varchar(20),  -- 员工代号
    pur_m_id varchar(20),  -- 采购单号
    sen_id varchar(20),  -- 条文代号
    name1 varchar(80),  -- 条文内容
    ord_m_id varchar(20),  -- 订单单号
    remark varchar(400),  -- 备注
    PRIMARY KEY (i_i_m_id)
);

CREATE TABLE I_O_D (
    i_o_m_id varchar(20),  -- 出货单号
    ord_d_qty numeric(18,4),  -- 订单数量
    show_qty numeric(18,4),  -- 应出数量
    already_qty numeric(18,4),  -- (已出数量)
    i_o_m_time datetime,  -- 出货时间
    cus_id varchar(20),  -- 客户编号
    pds_id varchar(50),  -- 产品代号
    pds_name varchar(60),  -- 产品名称
    ord_m_id varchar(20),  -- 订单单号
    ord_d_time datetime,  -- 交货日期
    uni_id varchar(20),  -- 单位代号
    qty numeric(18,4),  -- 出货数量
    price numeric(18,4),  -- 单价
    amount numeric(18,4),  -- 合计
    remark varchar(400),  -- 备注
    shengyu_qty numeric(18,4),  -- (剩余数量)
    ioi_d_qty numeric(18,4),  -- (退货数量)
    already_ioi_qty numeric(18,4),  -- (已补数量)
    post varchar(1),  -- 核准
    prn_id varchar(50),  -- 条码代号
    pds_id_m varchar(40),  -- 客戶品号
    i_i_m_id varchar(20),  -- 验收单号
    pur_m_id varchar(20),  -- 购制单号
    pur_d_time datetime,  -- 购制预交
    ii_stk_id varchar(20),  -- 验收库号
    ii_serial varchar(8),  -- 验收序头
    ii_num_from integer,  -- 验收序号
    type varchar(4),  -- 货别*
    pur_mak varchar(2),  -- 购制区分*
    mak_id varchar(20),  -- 标准厂商*
    stk_id varchar(20),  -- 库位代号*
    serial varchar(8),  -- 序号开头
    num_from integer,  -- 序号  / 从*
    num_to integer,  -- 序号  / 至
    cost_st float,  -- 标准成本
    cost_nw float,  -- 最新成本
    grade varchar(20),  -- 利级
    p_o_f varchar(1),  -- 计算方式*
    profit float,  -- 设定利率
    profit_real float,  -- 实际利率
    off_ float,  -- 设定折扣
    off_real float,  -- 实际折扣
    fix float,  -- 设定金额
    fix_real float,  -- 实际金额
    earn float,  -- 单位毛利
    box float,  -- 每箱数量
    cm_inch varchar(8),  -- 单位
    ft_m varchar(8),  -- 单位
    kg_lb varchar(8),  -- 单位
    long float,  -- 长
    wide float,  -- 宽
    deep float,  -- 深
    cu_ft_m float,  -- 材积
    weight_n float,  -- 净重
    weight_g float,  -- 毛重
    cal varchar(20),  -- 公式
    prc_tm float,  -- 才价
    memo_ch text,  -- 描述
    comm_cus float,  -- 应收佣金
    comm_cus_m float,  -- 就收佣金额
    comm_emp float,  -- 应付佣金
    comm_emp_m float,  -- 应付佣金额
    tax_import float,  -- 进口关税
    tax_goods float,  -- 进口货税
    ins_fee float,  -- 保险费率
    oth_fee float,  -- 杂费费率
    frt_name varchar(3),  -- 运费代号
    frt_fee float,  -- 运费单价
    frt float,  -- 运费金额
    fee_name varchar(20),  -- 其它费用
    fee float,  -- 其他费额
    i_o_qty float,  -- 退货数量
    row_key identity
);

CREATE TABLE I_O_M (
    i_o_m_id varchar(20) NOT NULL,  -- 出货编号
    ord_m_id varchar(20),  -- 订单号码
    glo_id varchar(20),  -- 类别代号
    term varchar(50),  -- 区间
    style varchar(20),  -- 出货区分
    i_o_m_time datetime,  -- 出货时间
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    inv varchar(1),  -- 转发票
    cus_id varchar(20),  -- 客户编号
    emp_id varchar(20),  -- 业务负责
    cur_id varchar(20),  -- 币别代号
    remark varchar(400),  -- 备注
    ioi_m_id varchar(20),  -- 退货单号
    cancel varchar(1),  -- 作废
    inv_m_id varchar(20),  -- 发票号码
    i_o_m_no varchar(20),  -- 凭证号码
    cur2 float,  -- 计算汇率*
    contact_1 varchar(20),  -- 连络对象
    com_id varchar(20),  -- 公司代号
    sgn_id varchar(8),  -- 表尾代号
    sgn_memo text,  -- 表尾內容
    no_id varchar(4),  -- 组号
    memo_main text,  -- 正麦
    memo_side text,  -- 侧麦
    price varchar(8),  -- 价格代号
    price_dest varchar(20),  -- 价格港口
    ship_from varchar(20),  -- 起运地
    ship_to varchar(20),  -- 目的地
    pay_date datetime,  -- 付款时间
    how_pay varchar(1),  -- 付款方式
    pay_long integer,  -- 票期
    sen_id varchar(20),  -- 条文代号
    name1 varchar(80),  -- 条文內容
    frt_style varchar(4),  -- 运送方式
    frt_cus_id varchar(20),  -- 货运公司
    frt_tel_1 varchar(20),  -- 货运电话
    frt_contact_1 varchar(20),  -- 货运联络人
    frt_add varchar(40),  -- 货运地址
    tax float,  -- 营业税率
    comm_cus float,  -- 应收佣金
    comm_emp float,  -- 应付佣金
    ins_fee float,  -- 保险费率
    oth_fee float,  -- 杂费费率
    frt_name varchar(3),  -- 运费代号
    frt_fee float,  -- 运费价格
    under float,  -- 减值比率
    fee1_name varchar(20),  -- 费用名称_1
    fee2_name varchar(20),  -- 费用名称_2
    fee1 float,  -- 费用_1
    fee2 float,  -- 费用_2
    fee_ttl float,  -- 合计
    c_cus_ttl float,  -- 收佣合计
    c_emp_ttl float,  -- 付佣合计
    tax_ttl float,  -- 税额合计
    amount_ttl float,  -- 金额合计
    profit_ttl float,  -- 毛利合计
    ins_ttl float,  -- 保費合计
    import_ttl float,  -- 关税合计
    goods_ttl float,  -- 货税合计
    frt_ttl float,  -- 运费合计
    oth_ttl float,  -- 杂费合计
    box_ttl float,  -- 总箱数
    cu_ftm_ttl float,  -- 总材积
    w_n_ttl float,  -- 总净重
    w_g_ttl float,  -- 总毛重
    fee_name_11 varchar(12),  -- 费用名称_11
    fee_name_12 varchar(12),  -- 费用名称_12
    fee_name_13 varchar(12),  -- 费用名称_13
    fee_name_14 varchar(12),  -- 费用名称_14
    fee_name_15 varchar(12),  -- 费用名称_15
    fee_name_16 varchar(12),  -- 费用名称_16
    fee_name_17 varchar(12),  -- 费用名称_17
    fee_name_18 varchar(12),  -- 费用名称_18
    fee_name_19 varchar(12),  -- 费用名称_19
    fee_name_20 varchar(12),  -- 费用名称_20
    fee_01 float,  -- 费用_01
    fee_02 float,  -- 费用_02
    fee_03 float,  -- 费用_03
    fee_04 float,  -- 费用_04
    fee_05 float,  -- 费用_05
    fee_06 float,  -- 费用_06
    fee_07 float,  -- 费用_07
    fee_08 float,  -- 费用_08
    fee_09 float,  -- 费用_09
    fee_10 float,  -- 费用_10
    fee_11 float,  -- 费用_11
    fee_12 float,  -- 费用_12
    fee_13 float,  -- 费用_13
    fee_14 float,  -- 费用_14
    fee_15 float,  -- 费用_15
    fee_16 float,  -- 费用_16
    fee_17 float,  -- 费用_17
    fee_18 float,  -- 费用_18
    fee_19 float,  -- 费用_19
    fee_20 float,  -- 费用_20
    fee1_pay float,  -- 费用_1已付
    fee2_pay float,  -- 费用_2已付
    fee_pay float,  -- 费用已付
    c_cus_pay float,  -- 收佣已付
    c_emp_pay float,  -- 付佣已付
    tax_pay float,  -- 税额已付
    amount_pay float,  -- 金额已付
    pre_pay float,  -- 已预付款
    prn integer,  -- 列印次数
    fax integer,  -- 传真次数
    email integer,  -- 邮件次数
    pro varchar(1),  -- 转生产
    put varchar(1),  -- 转寄库
    vou varchar(1),  -- 转传票
    post1 varchar(1),  -- 复核
    v_o_m_id varchar(20),  -- 发票号码
    vou_m_id varchar(20),  -- 传票号码
    ar_date datetime,  -- 实际收款日
    bo_date datetime,  -- 奖金支付日
    lian integer,  -- 联数
    tax_kind integer,  -- 税别
    tax_date datetime,  -- 发票日期
    pds_m_id varchar(10),  -- 产品代号
    PRIMARY KEY (i_o_m_id)
);

CREATE TABLE LOGO (
    user_name varchar(20) NOT NULL,  -- 用户名
    computer varchar(128) NOT NULL,  -- 电脑标识
    logo_date datetime,  -- 登入时间
    PRIMARY KEY (user_name, computer)
);

CREATE TABLE MAK (
    mak_id varchar(20) NOT NULL,  -- 厂商代号*
    mak_name varchar(20),  -- 厂商简称*
    style varchar(20),  -- 内外区分*
    pur_mak varchar(2),  -- 购制区分
    name_ch varchar(40),  -- 中文全名
    add_ch1 varchar(200),  -- 通讯地址
    add_ch2 varchar(200),  -- 发票地址
    add_ch3 varchar(200),  -- 送货地_1
    add_ch4 varchar(200),  -- 送货地_2
    name_en1 varchar(100),  -- 英文名称_1
    name_en2 varchar(100),  -- 英文名称_2
    add_en1 varchar(200),  -- 英文地址_1
    add_en2 varchar(200),  -- 英文地址_2
    add_en3 varchar(200),  -- 英文地址_3
    add_en4 varchar(200),  -- 英文地址_4
    country varchar(20),  -- 国域
    city varchar(20),  -- 省市
    dest varchar(20),  -- 港口
    tel_1 varchar(20),  -- 电话_1
    tel_2 varchar(20),  -- 电话_2
    fax_1 varchar(20),  -- 传真_1
    fax_2 varchar(20),  -- 传真_2
    email_1 varchar(40),  -- 电子邮件_1
    email_2 varchar(40),  -- 电子邮件_2
    domain varchar(40),  -- 网域
    com_id varchar(20),  -- 公司代号
    object varchar(20),  -- 会计科目
    cashier varchar(20),  -- 出纳人员
    cash_date integer,  -- 寄单每月
    sen_id varchar(20),  -- 条文代号
    sgn_id varchar(8),  -- 表尾代号
    emp_id varchar(20),  -- 负责采购*
    cur_id varchar(20),  -- 币别代号*
    credit float,  -- 信用额度
    glo varchar(20),  -- 类别
    grade varchar(20),  -- 公司等级
    prc_grade varchar(1),  -- 价格等级
    price varchar(8),  -- 价格条件
    pay_day varchar(1),  -- 付款时间
    d_a integer,  -- D/A 日长
    pay_close varchar(1),  -- 月结时间
    close_day integer,  -- 结算日期
    how_pay varchar(1),  -- 付款方式
    pay_long integer,  -- 兑现时间
    tax float,  -- 营业税率
    comm_mak float,  -- 付用比率
    comm_emp float,  -- 购用比率
    text text,  -- 其他资料
    frt_mak_id varchar(20),  -- 交货地点
    ship_to1 varchar(80),  -- 送货地址
    last_date datetime,  -- 最后交易
    next_date datetime,  -- 下次联络
    bank varchar(40),  -- 银行名称
    bank_no varchar(20),  -- 银行帐号
    tax_no varchar(20),  -- 税籍编号
    prn integer,  -- 列印次数
    fax integer,  -- 传真次数
    email integer,  -- 邮件次数
    cancel varchar(1),  -- 作废
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    key_date datetime,  -- 输入时间
    key_man varchar(50),  -- 输入者名
    basno varchar(8),  -- 会员代号
    member varchar(2),  -- 是否会员
    postid varchar(10),  -- 邮编区号
    contact_1 varchar(20),  -- 联络人_1
    boss varchar(20),  -- 负责人
    bossbirth datetime,  -- 负责人生日
    bossmobil varchar(20),  -- 负责人手机
    bossbb varchar(20),  -- 负责人呼叫器
    image blob,  -- 照片
    con1birth datetime,  -- 联络人_1生日
    con1mobil varchar(20),  -- 联络电话
    con1bb varchar(20),  -- 联络人_1呼叫器
    image_1 blob,  -- 联络人_1照片
    contact_2 varchar(20),  -- 联络人_2
    con2birth datetime,  -- 联络人_2生日
    con2mobil varchar(20),  -- 联络人_2手机
    con2bb varchar(20),  -- 联络人_2呼叫器
    image_2 blob,  -- 联络人_2照片
    PRIMARY KEY (mak_id)
);

CREATE TABLE MENU (
    glo_id varchar(20) NOT NULL,  -- 餐别代号
    pds_id varchar(50) NOT NULL,  -- 菜品代号
    PRIMARY KEY (glo_id, pds_id)
);

CREATE TABLE MOU (
    mou_id varchar(20) NOT NULL,  -- 工模编号
    mou_name varchar(100),  -- 工模名称
    remark varchar(400),  -- 备注
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    PRIMARY KEY (mou_id)
);

CREATE TABLE NED_D (
    ned_m_id varchar(20),  -- 需求单号
    pds_id varchar(50),  -- 物料代号
    mak_id varchar(20),  -- 供应商代号
    ned_d_time datetime,  -- 需求时间
    uni_id varchar(20),  -- 单位代号
    qty_st float,  -- 标准用量
    qty float,  -- 含损耗量
    cur_id varchar(20),  -- 币别代号
    price numeric(18,4),  -- 单价
    memo_ch text,  -- 产品描述
    text text,  -- 制造说明
    remark varchar(400),  -- 备注
    degree varchar(40),  -- 阶次
    deptext varchar(200),  -- 部门代号合计
    can_qty float,  -- 可用库存
    iou_qty float,  -- (已发数量)
    shengyu_qty float,  -- (剩余数量)
    pds_name varchar(60),  -- 产品名称
    row_key identity
);

CREATE TABLE NED_M (
    ned_m_id varchar(20) NOT NULL,  -- 需求单号
    ord_m_id varchar(20),  -- 订单单号
    ned_m_time datetime,  -- 需求时间
    cur_id varchar(20),  -- 币别代号
    emp_id varchar(20),  -- 负责业务
    com_id varchar(20),  -- 公司代号
    remark varchar(400),  -- 备注
    cancel varchar(1),  -- 作废
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    pur varchar(1),  -- 转采购
    mak varchar(1),  -- 厂商
    prn integer,  -- 列印次数
    pre varchar(1),  -- 转领料次数
    pln_m_id varchar(20),  -- 需求单号
    ned_m_no varchar(20),  -- 需求凭证号
    style varchar(20),  -- 区分
    sgn_id varchar(8),  -- 表尾代号
    sgn_memo text,  -- 表尾内容
    fax integer,  -- 传真次数
    email integer,  -- 邮件次数
    stm varchar(1),  -- 状态
    post1 varchar(1),  -- 复核
    PRIMARY KEY (ned_m_id)
);

CREATE TABLE NUTRITION (
    nutrition_id varchar(20) NOT NULL,  -- 营养代号
    nutrition_name varchar(50),  -- 营养名称
    unit varchar(50),  -- 单位
    memo varchar(400),  -- 备注
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    PRIMARY KEY (nutrition_id)
);

CREATE TABLE NUTRITION_BOM (
    pds_id varchar(50),  -- 产品编号
    nutrition_id varchar(20),  -- 营养代号
    nutrition_name varchar(50),  -- 营养名称
    qty numeric(18,4),  -- 含量
    memo varchar(400),  -- 备注
    row_key identity
);

-- a product lists each nutrition component once
CREATE UNIQUE INDEX nutrition_bom_component ON NUTRITION_BOM (pds_id, nutrition_id);

CREATE TABLE ORD_D (
    ord_m_id varchar(20),  -- 订单单号
    pds_id varchar(50),  -- 产品编号
    pds_name varchar(60),  -- 产品名称
    uni_id varchar(20),  -- 单位编号
    qty numeric(18,4),  -- 数量
    price numeric(18,4),  -- 单价
    other_outlay numeric(18,4),  -- 其他费用
    amount numeric(18,4),  -- 合计
    ord_d_time datetime,  -- 交货日期
    i_o_qty numeric(18,4),  -- (已货数量)
    shengyu_qty numeric(18,4),  -- (剩余数量)
    cus_id varchar(20),  -- 客户编号
    ord_m_time datetime,  -- 下单时间
    post varchar(1),  -- 核准
    remark varchar(400),  -- 备注
    type varchar(4),  -- 货別
    pur_mak varchar(2),  -- 购制区分
    mak_id varchar(20),  -- 标准厂商
    cost_nw float,  -- 最新成本
    grade varchar(20),  -- 利级
    p_o_f varchar(1),  -- 计算方式
    profit float,  -- 设定利率
    profit_real float,  -- 实际利率
    off_ float,  -- 设定折扣
    off_real float,  -- 实际折扣
    fix float,  -- 设定金额
    prn_id varchar(50),  -- 条码代号
    fix_real float,  -- 实际金额
    earn float,  -- 单位毛利
    qto_m_id varchar(20),  -- 报价单号
    box float,  -- 每箱数量
    cm_inch varchar(8),  -- 单位
    long float,  -- 长
    wide float,  -- 宽
    deep float,  -- 深
    ft_m varchar(8),  -- 单位
    cu_ft_m float,  -- 材积
    kg_lb varchar(8),  -- 单位
    pds_id_m varchar(40),  -- 客户品号
    weight_n float,  -- 净重
    weight_g float,  -- 毛重
    cal varchar(20),  -- 公式
    prc_tm float,  -- 才价
    memo_ch text,  -- 订单描述
    memo_en text,  -- 采购描述
    comm_cus float,  -- 应收佣金
    comm_cus_m float,  -- 应收佣金额
    comm_emp float,  -- 应付佣金
    comm_emp_m float,  -- 应付佣金额
    tax_import float,  -- 过口关税
    tax_goods float,  -- 过口货税
    ins_fee float,  -- 保险费率
    oth_fee float,  -- 杂费费率
    frt_name varchar(3),  -- 运费代号
    frt_fee float,  -- 运费单价
    frt float,  -- 运费金额
    fee_name varchar(20),  -- 其它费用
    fee float,  -- 其他费额
    pur_qty float,  -- 采购数量
    ord_qty float,  -- 取消数量
    glo_id varchar(20),  -- 类别代号
    row_key identity
);

CREATE TABLE ORD_M (
    ord_m_id varchar(20) NOT NULL,  -- 订单编号
    ord_m_time datetime,  -- 下单日期
    qto_m_id varchar(20),  -- 报价单号
    cur_id varchar(20),  -- 币别代号
    cus_id varchar(20),  -- 客户编号
    emp_id varchar(20),  -- 受理员工
    cancel varchar(1),  -- 作废
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    ned varchar(1),  -- 转需求
    pln varchar(1),  -- 转需求次数
    pai varchar(1),  -- 转派工单号
    i_o varchar(2),  -- 转出货次数
    i_i varchar(1),  -- 转验收次数
    glo_id varchar(20),  -- 类别代号
    term varchar(50),  -- 区间
    remark varchar(400),  -- 备注
    ord_m_no varchar(20),  -- 客户单号
    style varchar(20),  -- 区分
    cur2 float,  -- 计算汇率
    contact_1 varchar(20),  -- 连络对象
    com_id varchar(20),  -- 公司代号
    sgn_id varchar(8),  -- 表尾代号
    sgn_memo text,  -- 表尾內容
    no_id varchar(4),  -- 组号
    memo_main text,  -- 正麦
    memo_side text,  -- 侧麦
    price varchar(8),  -- 价格代号
    price_dest varchar(20),  -- 价格港口
    ship_from varchar(20),  -- 起运地
    ship_to varchar(20),  -- 目的地
    pay_day varchar(1),  -- 付款时间
    how_pay varchar(1),  -- 付款方式
    pay_long integer,  -- 票期
    sen_id varchar(20),  -- 条文代号
    name1 varchar(80),  -- 条文內容
    frt_style varchar(4),  -- 运送方式
    frt_cus_id varchar(20),  -- 货运公司
    frt_tel_1 varchar(20),  -- 货运电话
    frt_contact_1 varchar(20),  -- 货运联络人
    frt_add varchar(40),  -- 货运地址
    tax float,  -- 营业税率
    comm_cus float,  -- 应收佣金
    comm_emp float,  -- 应付佣金
    ins_fee float,  -- 保险费率
    oth_fee float,  -- 杂费费率
    frt_name varchar(3),  -- 运费代号
    frt_fee float,  -- 运费价格
    under float,  -- 减值比率
    fee1_name varchar(20),  -- 费用名称_1
    fee1 float,  -- 费用_1
    fee2_name varchar(20),  -- 费用名称_2
    fee2 float,  -- 费用_2
    fee_ttl float,  -- 合计
    c_cus_ttl float,  -- 收佣合计
    c_emp_ttl float,  -- 付佣合计
    tax_ttl float,  -- 税额合计
    amount_ttl float,  -- 金额合计
    profit_ttl float,  -- 毛利合计
    ins_ttl float,  -- 保费合计
    import_ttl float,  -- 关税合计
    goods_ttl float,  -- 货税合计
    frt_ttl float,  -- 运费合计
    oth_ttl float,  -- 杂费合计
    box_ttl float,  -- 总箱数
    cu_ftm_ttl float,  -- 总材积
    w_n_ttl float,  -- 总净重
    w_g_ttl float,  -- 总毛重
    fee_01 float,  -- 费用_01
    fee_02 float,  -- 费用_02
    fee_03 float,  -- 费用_03
    fee_04 float,  -- 费用_04
    fee_05 float,  -- 费用_05
    fee_06 float,  -- 费用_06
    fee_07 float,  -- 费用_07
    fee_08 float,  -- 费用_08
    fee_09 float,  -- 费用_09
    fee_10 float,  -- 费用_10
    fee_11 float,  -- 费用_11
    fee_12 float,  -- 费用_12
    fee_13 float,  -- 费用_13
    fee_14 float,  -- 费用_14
    fee_15 float,  -- 费用_15
    fee_16 float,  -- 费用_16
    fee_17 float,  -- 费用_17
    fee_18 float,  -- 费用_18
    fee_19 float,  -- 费用_19
    fee_20 float,  -- 费用_20
    fee_name_11 varchar(12),  -- 费用名称_11
    fee_name_12 varchar(12),  -- 费用名称_12
    fee_name_13 varchar(12),  -- 费用名称_13
    fee_name_14 varchar(12),  -- 费用名称_14
    fee_name_15 varchar(12),  -- 费用名称_15
    fee_name_16 varchar(12),  -- 费用名称_16
    fee_name_17 varchar(12),  -- 费用名称_17
    fee_name_18 varchar(12),  -- 费用名称_18
    fee_name_19 varchar(12),  -- 费用名称_19
    fee_name_20 varchar(12),  -- 费用名称_20
    fee1_pay float,  -- 费用_1已付
    fee2_pay float,  -- 费用_2已付
    fee_pay float,  -- 费用已付
    c_cus_pay float,  -- 收佣已付
    c_emp_pay float,  -- 付佣已付
    tax_pay float,  -- 税额已付
    amount_pay float,  -- 金额已付
    pre_pay float,  -- 已预付款
    prn integer,  -- 列印次数
    fax integer,  -- 传真次数
    email integer,  -- 邮件次数
    inv varchar(1),  -- 转发票
    vou varchar(1),  -- 转传票
    ship_to1 varchar(80),  -- 送货地址
    post1 varchar(1),  -- 复核
    pds_m_id varchar(10),  -- 产品组号
    out_date datetime,  -- 出货日期
    PRIMARY KEY (ord_m_id)
);

CREATE TABLE O_I_D (
    o_i_m_id varchar(20),  -- 退货单号
    pds_id varchar(50),  -- 产品代号
    pds_name varchar(60),  -- 产品名称
    uni_id varchar(20),  -- 单位代号
    stk_id varchar(20),  -- 库位代号
    price numeric(18,4),  -- 单价
    amount numeric(18,4),  -- 合计
    remark varchar(400),  -- 退货原因
    memo_ch text,  -- 中文描述
    i_i_d_qty float,  -- 应收数量
    qty float,  -- 退货数量
    alredy_qty float,  -- 已收数量
    row_key identity
);

CREATE TABLE O_I_M (
    o_i_m_id varchar(20) NOT NULL,  -- 退货单号
    o_i_m_time datetime,  -- 退货时间
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    ord_m_id varchar(20),  -- 订单单号
    pur_m_id varchar(20),  -- 采购单号
    i_i_m_id varchar(20),  -- 验收单号
    mak_id varchar(20),  -- 厂商代号
    emp_id varchar(20),  -- 退货人员
    remark varchar(400),  -- 备注
    cur_id varchar(20),  -- 币别代号
    PRIMARY KEY (o_i_m_id)
);

CREATE TABLE PAIGONG_D (
    pur_m_id varchar(20),  -- 派工单号
    ord_m_id varchar(20),  -- 订单编号
    pds_id varchar(50),  -- 物料编号
    pds_name varchar(60),  -- 物料名称
    memo_ch text,  -- 操作说明
    uni_id varchar(20),  -- 单位代号
    pur_d_time datetime,  -- 完成日期
    remark varchar(400),  -- 备注
    pro_id varchar(20),  -- 工序代号
    sort integer,  -- 顺序
    dep_id varchar(20),  -- 部门代号
    price numeric(18,4),  -- 价格
    qty float,  -- 数量
    i_i_p_qty float,  -- (检验数量)
    shengyu_qty float,  -- (剩余数量)
    row_key identity
);

CREATE TABLE PAIGONG_INCLUDE (
    pur_m_id varchar(20),  -- 派工单号
    bom_id varchar(50),  -- 物料编号
    pds_id varchar(50),  -- 产品编号
    qty numeric(18,4),  -- 产品数量
    pro_id varchar(20),  -- 工序代号
    pds_name varchar(60),  -- 产品名称
    sort numeric(18,4),  -- 顺序
    row_key identity
);

CREATE TABLE PAIGONG_M (
    pur_m_id varchar(20) NOT NULL,  -- 派工单号
    ord_m_id varchar(20),  -- 订单单号
    pur_m_time datetime,  -- 派工日期
    cur_id varchar(20),  -- 币别代号
    dep_id varchar(20),  -- 部门代号
    emp_id varchar(20),  -- 员工代号
    remark varchar(400),  -- 备注
    sen_id varchar(20),  -- 条文代号
    name1 varchar(80),  -- 条文内容
    contact_1 varchar(20),  -- 联络人
    post varchar(1),  -- 是否核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准日期
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    p_i varchar(3),  -- 转检验数
    cancel varchar(1),  -- 作废
    PRIMARY KEY (pur_m_id)
);

CREATE TABLE PAIGONG_TEMP (
    ord_m_id varchar(20),  -- 订单单号
    pds_id varchar(50),  -- 产品代号
    bom_id varchar(50),  -- BOM 序号
    uni_id varchar(20),  -- 单位代号
    pro_id varchar(20),  -- 工序代号
    dep_id varchar(20),  -- 部门代号
    pur_d_time datetime,  -- 需用日期
    qty float,  -- 数量
    pro_memo varchar(50),  -- 工序说明
    sort integer,  -- 顺序
    price numeric(18,4),  -- 单价
    run_key varchar(100),  -- 生成者：计算机/使用者
    row_key identity
);

CREATE TABLE PAS_D (
    pas_m_id varchar(20) NOT NULL,  -- 使用者名*
    fun_id varchar(5) NOT NULL,  -- 功能代号*
    fun_name varchar(40),  -- 功能名称
    enable varchar(1),  -- 可用
    a varchar(1),  -- 新增
    m varchar(1),  -- 修改
    d varchar(1),  -- 删除
    p varchar(1),  -- 列印
    f varchar(1),  -- 查询
    cost varchar(1),  -- 成本
    prc char(1),  -- 售价
    agree varchar(1),  -- 核准
    cancel char(1),  -- 取消
    other varchar(1),  -- 报表
    share char(1),  -- 共用
    reagree char(1),  -- 復核
    PRIMARY KEY (pas_m_id, fun_id)
);

CREATE TABLE PAS_M (
    pas_m_id varchar(20) NOT NULL,  -- 使用者名*
    emp_id varchar(20),  -- 员工代号*
    pass varchar(128),  -- 使用密码
    remark varchar(400),  -- 备注
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    cancel varchar(1),  -- 作废
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    Cust_DeskTop blob,  -- 自定桌面
    Cust_BKColor integer,  -- 桌面底色
    PRIMARY KEY (pas_m_id)
);

CREATE TABLE PDS (
    pds_id varchar(50) NOT NULL,  -- 产品代号*
    pds_name varchar(60),  -- 产品名称*
    glo_id varchar(20),  -- 类别代号
    cus_id varchar(20),  -- 客户代号
    prn_id varchar(50),  -- 条码代号
    emp_id varchar(20),  -- 产品专员*
    mak_id varchar(20),  -- 标准厂商*
    uni_id varchar(20),  -- 单位*
    stk_id varchar(20),  -- 标准库位
    mou_id varchar(20),  -- 工模编号
    dep_id varchar(20),  -- 部门编号
    pur_mak varchar(2),  -- 购制区分*
    accept float,  -- 可超收率
    ontime integer,  -- 到货准备
    stock integer,  -- 容许呆滞
    save_qty float,  -- 最低安存
    promise integer,  -- 保固期限
    cm_inch varchar(8),  -- 单位代号
    long float,  -- 步距
    wide float,  -- 料宽
    deep float,  -- 厚度
    density float,  -- 密度
    cu_ft_m float,  -- 重量
    p_o_f varchar(1),  -- 计算方式*
    standard float,  -- 标准订价
    box float,  -- 每箱数量
    ft_m varchar(8),  -- 单位
    kg_lb varchar(8),  -- 单位
    weight_n float,  -- 净重
    weight_g float,  -- 毛重
    cal varchar(20),  -- 计算公式
    memo_ch text,  -- 中文描述
    memo_en text,  -- 英文描述
    inv_name varchar(40),  -- 中文发票
    inv_memo text,  -- 英文发票
    memo_r_ch text,  -- 中文制文
    memo_r_en text,  -- 英文制文
    text text,  -- 检验标准
    image blob,  -- 照片
    serial varchar(8),  -- 序号开头
    base float,  -- 生产基量
    ord_qty float,  -- 在订数量
    pur_qty float,  -- 在购数量
    mak_qty float,  -- 在制数量
    pre_qty float,  -- 在发数量
    prn integer,  -- 列印次数
    fax integer,  -- 传真次数
    email integer,  -- 邮件次数
    cancel varchar(1),  -- 作废
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    key_date datetime,  -- 输入时间
    key_man varchar(50),  -- 输入者名
    confessdate datetime,  -- 确认日期
    glo1_id varchar(8),  -- 产品类别
    man_fee numeric(18,4),  -- 人工费用
    mak_fee numeric(18,4),  -- 制造费用
    ext_fee numeric(18,4),  -- 额外费用
    tax_fee numeric(18,4),  -- 税费
    price numeric(18,4),  -- 价格
    PRIMARY KEY (pds_id)
);

CREATE TABLE PLUS_D (
    plus_m_id varchar(20),  -- 合并单号
    ord_m_id varchar(20),  -- 订单单号
    remark varchar(400),  -- 备注
    pds_id varchar(50),  -- 产品编号
    pds_name varchar(60),  -- 产品名称
    qty numeric(18,4),  -- 数量
    uni_id varchar(20),  -- 单位代号
    plus_d_time datetime,  -- 交货日期
    cus_id varchar(20),  -- 客户代号
    glo_id varchar(20),  -- 餐别代号
    price numeric(18,4),  -- 单价
    row_key identity
);

CREATE TABLE PLUS_M (
    plus_m_id varchar(20) NOT NULL,  -- 合并单号
    plus_m_time datetime,  -- 合并日期
    emp_id varchar(20),  -- 生管代号
    sgn_id varchar(8),  -- 条文代号
    sgn_memo text,  -- 条文说明
    remark varchar(400),  -- 备注
    cancel varchar(1),  -- 作废
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    pln varchar(1),  -- 转需求次数
    pai varchar(1),  -- 转派工次数
    i_i varchar(1),  -- 转验收次数
    plus_m_no varchar(20),  -- 凭证单号
    style varchar(20),  -- 区分
    com_id varchar(20),  -- 公司代号
    prn integer,  -- 列印次数
    fax integer,  -- 传真次数
    email integer,  -- 邮件次数
    pur varchar(1),  -- 转采购
    inv varchar(1),  -- 转发票
    i_o varchar(2),  -- 转出货次数
    post1 varchar(1),  -- 复核
    cur_id varchar(20),  -- 币别代号
    PRIMARY KEY (plus_m_id)
);

CREATE TABLE PRE_D (
    pre_m_id varchar(20),  -- 发料单号
    pds_id varchar(50),  -- 物料编号
    pds_name varchar(60),  -- 物料名称
    uni_id varchar(20),  -- 单位代号
    pre_d_time datetime,  -- 发料时间
    lost numeric(18,4),  -- 损耗
    remark varchar(400),  -- 备注
    qty_st float,  -- 标准用量
    qty float,  -- 总用量
    iou_qty float,  -- 现发数量
    pre_qty float,  -- (剩余数量)
    out_qty float,  -- (已发数量)
    show_qty float,  -- 应发数量
    row_key identity
);

CREATE TABLE PRE_M (
    pre_m_id varchar(20) NOT NULL,  -- 发料资料
    pre_m_time datetime,  -- 发料日期
    ord_m_id varchar(20),  -- 订单单号
    ned_m_id varchar(20),  -- 需求单号
    emp_id varchar(20),  -- 仓 管 员
    dep_id varchar(20),  -- 部门代号
    remark varchar(400),  -- 备    注
    style varchar(20),  -- 区    分
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    pur_m_id varchar(20),  -- 采购单号
    pln_m_id varchar(20),  -- 需求单号
    pre_m_no varchar(20),  -- 领料凭证号
    type varchar(4),  -- 类型
    mak_id varchar(20),  -- 厂商代号
    com_id varchar(20),  -- 公司代号
    sgn_id varchar(8),  -- 表尾代号
    sgn_memo text,  -- 表尾内容
    frt_style varchar(4),  -- 运送方式
    frt_mak_id varchar(20),  -- 船公司
    frt_cus_id varchar(20),  -- 货运公司
    frt_tel_1 varchar(20),  -- 货运电话
    frt_contact_1 varchar(20),  -- 货运联络人
    frt_add varchar(40),  -- 货运地址
    box_ttl float,  -- 总箱数
    cu_ftm_ttl float,  -- 总材积
    w_n_ttl float,  -- 总净重
    w_g_ttl float,  -- 总毛重
    prn integer,  -- 列印次数
    fax integer,  -- 传真次数
    email integer,  -- 邮件次数
    cancel varchar(1),  -- 作废
    iou varchar(1),  -- 借料
    inv varchar(1),  -- 转发票
    post1 varchar(1),  -- 复核
    cur_id varchar(20),  -- 币别代号
    PRIMARY KEY (pre_m_id)
);

CREATE TABLE PROCESS (
    process_id varchar(20) NOT NULL,  -- 工序编号
    process_name varchar(20),  -- 工序名称
    dep_id varchar(20),  -- 部门编号
    memo varchar(400),  -- 加工指令
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    PRIMARY KEY (process_id)
);

CREATE TABLE PUR_D (
    pur_m_id varchar(20),  -- 采购单号
    pds_id varchar(50),  -- 物料代号
    pds_name varchar(60),  -- 物料名称
    pur_d_time datetime,  -- 交货日期
    uni_id varchar(20),  -- 单位代号
    price numeric(18,4),  -- 单价
    remark varchar(400),  -- 备注
    p_i_qty numeric(18,4),  -- 已交数量
    qty float,  -- 采购数量
    i_i_qty float,  -- (验收数量)
    shengyu_qty float,  -- (剩余数量)
    amount float,  -- 合计
    memo_ch text,  -- 产品描述
    mak_id varchar(20),  -- 厂商代号
    pur_m_time datetime,  -- 下单日期
    post varchar(1),  -- 核准
    row_key identity
);

CREATE TABLE PUR_M (
    pur_m_id varchar(20) NOT NULL,  -- 采购单号
    pln_m_id varchar(20),  -- 需求单号
    ord_m_id varchar(20),  -- 订单单号
    pur_m_time datetime,  -- 采购日期
    cur_id varchar(20),  -- 币别代号
    mak_id varchar(20),  -- 厂商代号
    emp_id varchar(20),  -- 负责业务
    remark varchar(400),  -- 备    注
    sen_id varchar(20),  -- 条文代号
    name1 varchar(80),  -- 条文内容
    contact_1 varchar(20),  -- 联 络 人
    frt_add varchar(40),  -- 交货地点
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    prn integer,  -- 转单次数
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    pur_m_no varchar(20),  -- 采购凭证号
    price_dest varchar(20),  -- 价格港口
    ship_from varchar(20),  -- 起运地
    ship_to varchar(20),  -- 目的地
    frt_tel_1 varchar(20),  -- 货运电话
    frt_contact_1 varchar(20),  -- 货运联络人
    ship_to1 varchar(80),  -- 送货地址
    fee1_name varchar(20),  -- 费用名称_1
    fee2_name varchar(20),  -- 费用名称_2
    style varchar(20),  -- 区分
    frt_style varchar(4),  -- 运送方式
    no_id varchar(4),  -- 组号
    pur_mak varchar(2),  -- 购制区分
    frt_name varchar(3),  -- 运费代号
    com_id varchar(20),  -- 公司代号
    sgn_id varchar(8),  -- 表尾代号
    price varchar(8),  -- 价格代号
    frt_mak_id varchar(20),  -- 船公司
    frt_cus_id varchar(20),  -- 货运公司
    pay_day varchar(1),  -- 付款时间
    how_pay varchar(1),  -- 付款方式
    cancel varchar(1),  -- 作废
    pre varchar(1),  -- 转预付
    inv varchar(1),  -- 转发票
    p_i varchar(3),  -- 转入库次数
    vou varchar(1),  -- 转传票
    post1 varchar(1),  -- 复核
    sgn_memo text,  -- 表尾内容
    memo_main text,  -- 正麦
    memo_side text,  -- 侧麦
    pay_long integer,  -- 兑现时间
    fax integer,  -- 传真次数
    email integer,  -- 邮件次数
    cur2 float,  -- 计算汇率
    tax float,  -- 营业税率
    comm_mak float,  -- 付用比率
    comm_emp float,  -- 购用比率
    ins_fee float,  -- 保险费率
    oth_fee float,  -- 杂费费率
    frt_fee float,  -- 运费价格
    under float,  -- 减值比率
    fee1 float,  -- 费用_1
    fee2 float,  -- 费用_2
    fee_ttl float,  -- 费用合计
    c_mak_ttl float,  -- 付佣合计
    c_emp_ttl float,  -- 购佣合计
    tax_ttl float,  -- 税额合计
    amount_ttl float,  -- 金额合计
    mak_ttl float,  -- 厂商合计
    ins_ttl float,  -- 保费合计
    import_ttl float,  -- 关税合计
    goods_ttl float,  -- 货税合计
    frt_ttl float,  -- 运费合计
    oth_ttl float,  -- 杂费合计
    box_ttl float,  -- 总箱数
    cu_ftm_ttl float,  -- 总材积
    w_n_ttl float,  -- 总净重
    w_g_ttl float,  -- 总毛重
    fee1_pay float,  -- 费用_1已付
    fee2_pay float,  -- 费用_2已付
    fee_pay float,  -- 费用已付
    c_mak_pay float,  -- 付佣已付
    c_emp_pay float,  -- 付佣已付
    tax_pay float,  -- 税额已付
    amount_pay float,  -- 金额已付
    pre_pay float,  -- 已预付款
    fee_name_11 varchar(12),  -- 费用名称_11
    fee_name_12 varchar(12),  -- 费用名称_12
    fee_name_13 varchar(12),  -- 费用名称_13
    fee_name_14 varchar(12),  -- 费用名称_14
    fee_name_15 varchar(12),  -- 费用名称_15
    fee_name_16 varchar(12),  -- 费用名称_16
    fee_name_17 varchar(12),  -- 费用名称_17
    fee_name_18 varchar(12),  -- 费用名称_18
    fee_name_19 varchar(12),  -- 费用名称_19
    fee_name_20 varchar(12),  -- 费用名称_20
    fee_01 float,  -- 费用_01
    fee_02 float,  -- 费用_02
    fee_03 float,  -- 费用_03
    fee_04 float,  -- 费用_04
    fee_05 float,  -- 费用_05
    fee_06 float,  -- 费用_06
    fee_07 float,  -- 费用_07
    fee_08 float,  -- 费用_08
    fee_09 float,  -- 费用_09
    fee_10 float,  -- 费用_10
    fee_11 float,  -- 费用_11
    fee_12 float,  -- 费用_12
    fee_13 float,  -- 费用_13
    fee_14 float,  -- 费用_14
    fee_15 float,  -- 费用_15
    fee_16 float,  -- 费用_16
    fee_17 float,  -- 费用_17
    fee_18 float,  -- 费用_18
    fee_19 float,  -- 费用_19
    fee_20 float,  -- 费用_20
    PRIMARY KEY (pur_m_id)
);

CREATE TABLE P_I_D (
    p_i_m_id varchar(20),  -- 检验单号
    pro_id varchar(20),  -- 工序代号
    sort integer,  -- 顺序
    p_i_qty numeric(18,4),  -- 检验数量
    ord_m_id varchar(20),  -- 订单单号
    pds_id varchar(50),  -- 产品代号
    pds_name varchar(60),  -- 产品名称
    uni_id varchar(20),  -- 单位代号
    stk_id varchar(20),  -- 库位代号
    memo_ch text,  -- 产品描述
    qty numeric(18,4),  -- 应检验数
    already_qty numeric(18,4),  -- (合格数量)
    shengyu_qty numeric(18,4),  -- (不合格量)
    was_qty numeric(18,4),  -- 废品数量
    back_qty numeric(18,4),  -- 退回数量
    remark varchar(400),  -- 不合格原因
    row_key identity
);

CREATE TABLE P_I_M (
    p_i_m_id varchar(20) NOT NULL,  -- 检验单号
    glo varchar(20),  -- 检验类别
    pai_m_id varchar(20),  -- 派工单号
    p_i_m_time datetime,  -- 检验时间
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    was varchar(3),  -- 转废品次数
    p_o varchar(3),  -- 转退回次数
    sta_m_id varchar(20),  -- 日报单号
    emp_id varchar(20),  -- 检验员工
    dep_id varchar(20),  -- 部门代号
    remark varchar(400),  -- 备注
    cur_id varchar(20),  -- 币别代号
    PRIMARY KEY (p_i_m_id)
);

CREATE TABLE P_O_D (
    p_o_m_id varchar(20),  -- 退回单号
    ord_m_id varchar(20),  -- 订单单号
    pds_id varchar(50),  -- 产品编号
    pds_name varchar(60),  -- 产品名称
    uni_id varchar(20),  -- 单位代号
    pro_id varchar(20),  -- 工序代号
    p_i_qty numeric(18,4),  -- 应检验数
    already_qty numeric(18,4),  -- 已检数量
    p_o_qty numeric(18,4),  -- 退回数量
    rempark varchar(300),  -- 备注
    sort integer,  -- 顺序
    row_key identity
);

CREATE TABLE P_O_M (
    p_o_m_id varchar(20) NOT NULL,  -- 退回单号
    p_o_m_time datetime,  -- 退回时间
    p_i_m_id varchar(20),  -- 检验单号
    pai_m_id varchar(20),  -- 派工单号
    sta_m_id varchar(20),  -- 日报单号
    cur_id varchar(20),  -- 币别代号
    emp_id varchar(20),  -- 退回员工
    dep_id varchar(20),  -- 部门代号
    remark varchar(400),  -- 备注
    style varchar(20),  -- 退回区分
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    PRIMARY KEY (p_o_m_id)
);

CREATE TABLE QTO_D (
    qto_m_id varchar(20),  -- 报价单号
    pds_id varchar(50),  -- 产品编号
    pds_name varchar(60),  -- 产品名称
    memo_ch text,  -- 中文描述
    uni_id varchar(20),  -- 单位编号
    glo_id varchar(20),  -- 产品类别
    qty numeric(18,4),  -- 最小订购量
    price numeric(18,4),  -- 单价
    swatch numeric(18,4),  -- 样品费用
    modulo numeric(18,4),  -- 工模费用
    amount numeric(18,4),  -- 合计
    remark varchar(400),  -- 备注
    row_key identity
);

CREATE TABLE QTO_M (
    qto_m_id varchar(20) NOT NULL,  -- 报价单号
    qto_m_time datetime,  -- 报价时间
    cus_id varchar(20),  -- 客户代号
    emp_id varchar(20),  -- 负责业务
    cur_id varchar(20),  -- 币别代号
    shipdate varchar(100),  -- 交货期
    ship1date varchar(100),  -- 做样品期
    remark varchar(400),  -- 备注
    froms varchar(50),  -- 起运地
    tos varchar(50),  -- 目的地
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    ord varchar(3),  -- 转订单次数
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    cancel varchar(1),  -- 作废
    PRIMARY KEY (qto_m_id)
);

CREATE TABLE RPT_CUST (
    no_id smallint,  -- 序号
    caption varchar(40),  -- 标题
    func_id varchar(8),  -- 功能代号
    report_id smallint,  -- 报表序号
    post_date datetime,  -- 核准时间
    post_man varchar(20),  -- 核准者名
    name varchar(50),  -- 设计者
    template blob,  -- 报表格式
    row_key identity
);

CREATE TABLE SEM_D (
    sem_m_id varchar(20),  -- 计件单号
    sem_d_time datetime,  -- 计件日期
    sem_d_day varchar(2),  -- 日
    emp_id varchar(20),  -- 员工代号
    emp_name varchar(20),  -- 员工名称
    pds_id varchar(50),  -- 产品代号
    kig numeric(18,5),  -- 重量
    qty numeric(18,5),  -- 数量
    quo numeric(18,5),  -- 定额
    price numeric(18,5),  -- 单价
    amount numeric(18,5),  -- 金额
    mark numeric(18,5),  -- 总分数(3分)
    row_key identity
);

CREATE TABLE SEM_M (
    sem_m_id varchar(20) NOT NULL,  -- 计件单号
    sem_m_time datetime,  -- 计件时间
    sem_m_month varchar(10),  -- 计件年月
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    post varchar(1),  -- 是否核准
    remark varchar(400),  -- 备注
    PRIMARY KEY (sem_m_id)
);

CREATE TABLE SEN (
    sen_id varchar(20) NOT NULL,  -- 条文代号
    name1 varchar(80),  -- 条文内容
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    PRIMARY KEY (sen_id)
);

CREATE TABLE SGN (
    sgn_id varchar(8) NOT NULL,  -- 表尾代号
    sgn_name varchar(20),  -- 表尾名称
    sgn_memo varchar(20),  -- 表尾内容
    PRIMARY KEY (sgn_id)
);

CREATE TABLE STA_D (
    sta_m_id varchar(20),  -- 日报单号
    ord_m_id varchar(20),  -- 订单单号
    pds_id varchar(50),  -- 产品编号
    pds_name varchar(60),  -- 产品名称
    memo_ch text,  -- 产品描述
    uni_id varchar(20),  -- 单位代号
    stk_id varchar(20),  -- 库位代号
    sta_d_time datetime,  -- 预完工日
    sta_d_qty numeric(18,4),  -- 数量
    p_i_d_qty numeric(18,4),  -- (合格数量)
    shengyu_qty numeric(18,4),  -- (不合格量)
    remark varchar(400),  -- 备注
    row_key identity
);

CREATE TABLE STA_M (
    sta_m_id varchar(20) NOT NULL,  -- 日报单号
    sta_m_time datetime,  -- 日报时间
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    p_i varchar(3),  -- 转入库次数
    emp_id varchar(20),  -- 员工代号
    dep_id varchar(20),  -- 部门代号
    remark varchar(400),  -- 备注
    ord_m_id varchar(20),  -- 订单单号
    ned_m_id varchar(20),  -- 需求单号
    cus_id varchar(20),  -- 客户代号
    cur_id varchar(20),  -- 币别代号
    PRIMARY KEY (sta_m_id)
);

CREATE TABLE STK (
    stk_id varchar(20) NOT NULL,  -- 库位代号
    stk_name varchar(20),  -- 库位名称
    emp_id varchar(20),  -- 员工代号
    tel_1 varchar(20),  -- 电话_1
    tel_2 varchar(20),  -- 电话_2
    fax_1 varchar(20),  -- 传真_1
    fax_2 varchar(20),  -- 传真_2
    address varchar(80),  -- 地址
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    PRIMARY KEY (stk_id)
);

CREATE TABLE STK1_D (
    stk1_m_id varchar(20),  -- 开帐单号
    pds_id varchar(50),  -- 产品编号
    pds_name varchar(60),  -- 产品名称
    uni_id varchar(20),  -- 单位代号
    stk_id varchar(20),  -- 库位代号
    qty float,  -- 开帐数量
    remark varchar(400),  -- 产品备注
    memo_ch text,  -- 产品描述
    row_key identity
);

CREATE TABLE STK1_M (
    stk1_m_id varchar(20) NOT NULL,  -- 开帐单号
    stk1_m_time datetime,  -- 开帐日期
    post varchar(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    stk1_id varchar(8),  -- 开帐人员
    emp_id varchar(20),  -- 库管代号
    remark varchar(400),  -- 备注
    PRIMARY KEY (stk1_m_id)
);

CREATE TABLE STOCK (
    pds_id varchar(50) NOT NULL,  -- 产品代号
    stk_id varchar(20) NOT NULL,  -- 库位代号
    yy char(4) NOT NULL,  -- 年度
    stk_name varchar(20),  -- 仓库名称
    qty float,  -- 数量
    first_qty float,  -- 期初数量
    qty_01 float,  -- 一月入量
    qty_02 float,  -- 二月入量
    qty_03 float,  -- 三月入量
    qty_04 float,  -- 四月入量
    qty_05 float,  -- 五月入量
    qty_06 float,  -- 六月入量
    qty_07 float,  -- 七月入量
    qty_08 float,  -- 八月入量
    qty_09 float,  -- 九月入量
    qty_10 float,  -- 十月入量
    qty_11 float,  -- 11月入量
    qty_12 float,  -- 12月入量
    qty_01o float,  -- 一月出量
    qty_02o float,  -- 二月出量
    qty_03o float,  -- 三月出量
    qty_04o float,  -- 四月出量
    qty_05o float,  -- 五月出量
    qty_06o float,  -- 六月出量
    qty_07o float,  -- 七月出量
    qty_08o float,  -- 八月出量
    qty_09o float,  -- 九月出量
    qty_10o float,  -- 十月出量
    qty_11o float,  -- 11月出量
    qty_12o float,  -- 12月出量
    PRIMARY KEY (pds_id, stk_id, yy)
);

CREATE TABLE TRACK_ORD (
    memo text,  -- 说明
    row_key identity
);

CREATE TABLE UNI (
    uni_id varchar(20) NOT NULL,  -- 单位代号
    name1 varchar(80),  -- 单位简称
    name2 varchar(40),  -- 单位全称
    rate float,  -- 换算比率
    key_man varchar(50),  -- 输入者名
    key_date datetime,  -- 输入时间
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    PRIMARY KEY (uni_id)
);

CREATE TABLE WAG_D (
    wag_m_id varchar(20),  -- 发薪单号
    emp_id varchar(20),  -- 员工代号
    emp_name varchar(20),  -- 员工名称
    dep_id varchar(20),  -- 部门编号
    dep_name varchar(20),  -- 部门名称
    workhour numeric(18,4),  -- 工时
    style varchar(20),  -- 计薪方式
    month_in numeric(18,4),  -- 基本工资
    workover numeric(18,4),  -- 加班时值
    hour_p numeric(18,4),  -- 每时加薪
    over_lay numeric(18,4),  -- 加班费
    workminus numeric(18,4),  -- 缺勤时值
    hour_m numeric(18,4),  -- 每时扣薪
    minus_lay numeric(18,4),  -- 缺勤扣除
    truancy numeric(18,4),  -- 旷工次数
    truancy_m numeric(18,4),  -- 旷工扣薪
    tru_lay numeric(18,4),  -- 旷工扣除
    prix numeric(18,4),  -- 奖金
    month_prix numeric(18,4),  -- 月奖金
    emoluments numeric(18,4),  -- 职务津贴
    piece_pay numeric(18,4),  -- 计件工资
    app_prix numeric(18,4),  -- 勤工奖
    amount_mark numeric(18,4),  -- 考勤分
    amount numeric(18,4),  -- 工资总计
    row_key identity
);

CREATE TABLE WAG_M (
    wag_m_id varchar(20) NOT NULL,  -- 发薪单号
    wag_m_time datetime,  -- 发薪时间
    wag_m_year varchar(4),  -- 发薪年份
    wag_m_smonth varchar(2),  -- 起始月
    wag_m_emonth varchar(2),  -- 终止月
    wag_m_start varchar(2),  -- 起始日
    wag_m_end varchar(2),  -- 终止日
    cur_id varchar(20),  -- 币别代号
    emp_id varchar(20),  -- 管理人员
    key_date datetime,  -- 输入时间
    key_man varchar(50),  -- 输入者名
    post char(1),  -- 核准
    post_man varchar(20),  -- 核准者名
    post_date datetime,  -- 核准时间
    PRIMARY KEY (wag_m_id)
);

CREATE TABLE WAS (
    p_i_m_id varchar(20),  -- 检验单号
    i_i_m_id varchar(20),  -- 验收单号
    was_time datetime,  -- 时间
    pds_id varchar(50),  -- 产品编号
    pds_name varchar(60),  -- 产品名称
    stk_id varchar(20),  -- 库位代号
    uni_id varchar(20),  -- 单位代号
    glo_id varchar(20),  -- 产品类别
    qty numeric(18,4),  -- 废品数量
    remark varchar(400),  -- 原因
    row_key identity
);

-- The functions of the menu, one row per function code; the rights rows name them.
INSERT INTO FUN (fun_id, fun_name) VALUES ('101', '01_管理权限');
INSERT INTO FUN (fun_id, fun_name) VALUES ('105', '05_年度结转');
INSERT INTO FUN (fun_id, fun_name) VALUES ('106', '06_每日开帐');
INSERT INTO FUN (fun_id, fun_name) VALUES ('195', '95_缓存更新');
INSERT INTO FUN (fun_id, fun_name) VALUES ('196', '97_更换用户');
INSERT INTO FUN (fun_id, fun_name) VALUES ('201', '01_币别汇率');
INSERT INTO FUN (fun_id, fun_name) VALUES ('202', '02_收付条文');
INSERT INTO FUN (fun_id, fun_name) VALUES ('203', '03_表尾条文');
INSERT INTO FUN (fun_id, fun_name) VALUES ('204', '04_运费资料');
INSERT INTO FUN (fun_id, fun_name) VALUES ('206', '06_公司资料');
INSERT INTO FUN (fun_id, fun_name) VALUES ('211', '11_部门资料');
INSERT INTO FUN (fun_id, fun_name) VALUES ('212', '12_员工资料');
INSERT INTO FUN (fun_id, fun_name) VALUES ('213', '13_权组资料');
INSERT INTO FUN (fun_id, fun_name) VALUES ('214', '14_厂商资料');
INSERT INTO FUN (fun_id, fun_name) VALUES ('220', '20_基准工单');
INSERT INTO FUN (fun_id, fun_name) VALUES ('221', '21_单位资料');
INSERT INTO FUN (fun_id, fun_name) VALUES ('222', '22_产品类别');
INSERT INTO FUN (fun_id, fun_name) VALUES ('223', '23_库位资料');
INSERT INTO FUN (fun_id, fun_name) VALUES ('224', '24_权组资料');
INSERT INTO FUN (fun_id, fun_name) VALUES ('225', '25_产品资料');
INSERT INTO FUN (fun_id, fun_name) VALUES ('226', '26_设计变更');
INSERT INTO FUN (fun_id, fun_name) VALUES ('227', '27_产品序号');
INSERT INTO FUN (fun_id, fun_name) VALUES ('228', '28_加工类别');
INSERT INTO FUN (fun_id, fun_name) VALUES ('229', '29_标准制程');
INSERT INTO FUN (fun_id, fun_name) VALUES ('230', '30_产品总称');
INSERT INTO FUN (fun_id, fun_name) VALUES ('232', '32_营养成份');
INSERT INTO FUN (fun_id, fun_name) VALUES ('233', '33_营养查询');
INSERT INTO FUN (fun_id, fun_name) VALUES ('234', '34_工序资料');
INSERT INTO FUN (fun_id, fun_name) VALUES ('236', '36_工模资料');
INSERT INTO FUN (fun_id, fun_name) VALUES ('235', '35_菜单生成');
INSERT INTO FUN (fun_id, fun_name) VALUES ('231', '31_客户资料');
INSERT INTO FUN (fun_id, fun_name) VALUES ('241', '41_银行资料');
INSERT INTO FUN (fun_id, fun_name) VALUES ('242', '42_科目类别');
INSERT INTO FUN (fun_id, fun_name) VALUES ('243', '43_科目资料');
INSERT INTO FUN (fun_id, fun_name) VALUES ('244', '44_专案资料');
INSERT INTO FUN (fun_id, fun_name) VALUES ('245', '45_预算资料');
INSERT INTO FUN (fun_id, fun_name) VALUES ('246', '46_常用分录');
INSERT INTO FUN (fun_id, fun_name) VALUES ('247', '47_分摊基准');
INSERT INTO FUN (fun_id, fun_name) VALUES ('248', '48_分摊设定');
INSERT INTO FUN (fun_id, fun_name) VALUES ('264', '64_库存开帐');
INSERT INTO FUN (fun_id, fun_name) VALUES ('302', '02_客户报价');
INSERT INTO FUN (fun_id, fun_name) VALUES ('303', '03_客户订单');
INSERT INTO FUN (fun_id, fun_name) VALUES ('304', '04_订单合并');
INSERT INTO FUN (fun_id, fun_name) VALUES ('311', '11_生产制令');
INSERT INTO FUN (fun_id, fun_name) VALUES ('312', '12_物料需求');
INSERT INTO FUN (fun_id, fun_name) VALUES ('313', '13_采购资料');
INSERT INTO FUN (fun_id, fun_name) VALUES ('314', '14_发料单据');
INSERT INTO FUN (fun_id, fun_name) VALUES ('315', '15_制程需求');
INSERT INTO FUN (fun_id, fun_name) VALUES ('316', '16_制程派工');
INSERT INTO FUN (fun_id, fun_name) VALUES ('317', '17_购制合并');
INSERT INTO FUN (fun_id, fun_name) VALUES ('318', '18_派工资料');
INSERT INTO FUN (fun_id, fun_name) VALUES ('321', '21_检验单据');
INSERT INTO FUN (fun_id, fun_name) VALUES ('322', '22_验收单据');
INSERT INTO FUN (fun_id, fun_name) VALUES ('323', '23_验收退回');
INSERT INTO FUN (fun_id, fun_name) VALUES ('324', '24_生产检验');
INSERT INTO FUN (fun_id, fun_name) VALUES ('325', '25_生产退回');
INSERT INTO FUN (fun_id, fun_name) VALUES ('326', '26_生产日报');
INSERT INTO FUN (fun_id, fun_name) VALUES ('331', '31_领料单据');
INSERT INTO FUN (fun_id, fun_name) VALUES ('332', '32_生产日报');
INSERT INTO FUN (fun_id, fun_name) VALUES ('352', '52_出口包装');
INSERT INTO FUN (fun_id, fun_name) VALUES ('353', '53_出货单据');
INSERT INTO FUN (fun_id, fun_name) VALUES ('351', '51_发票单据');
INSERT INTO FUN (fun_id, fun_name) VALUES ('354', '54_整批出货');
INSERT INTO FUN (fun_id, fun_name) VALUES ('355', '55_客户退货');
INSERT INTO FUN (fun_id, fun_name) VALUES ('361', '61_费用单据');
INSERT INTO FUN (fun_id, fun_name) VALUES ('362', '62_收/付票证');
INSERT INTO FUN (fun_id, fun_name) VALUES ('363', '63_收款冲帐');
INSERT INTO FUN (fun_id, fun_name) VALUES ('364', '64_付款冲帐');
INSERT INTO FUN (fun_id, fun_name) VALUES ('365', '65_票证处理');
INSERT INTO FUN (fun_id, fun_name) VALUES ('366', '66_银行进出');
INSERT INTO FUN (fun_id, fun_name) VALUES ('367', '67_工资管理');
INSERT INTO FUN (fun_id, fun_name) VALUES ('368', '68_计件管理');
INSERT INTO FUN (fun_id, fun_name) VALUES ('371', '71_管理传票');
INSERT INTO FUN (fun_id, fun_name) VALUES ('372', '72_税务传票');
INSERT INTO FUN (fun_id, fun_name) VALUES ('373', '73_月底盘存');
INSERT INTO FUN (fun_id, fun_name) VALUES ('401', '01_订单取消');
INSERT INTO FUN (fun_id, fun_name) VALUES ('402', '02_购制取消');
INSERT INTO FUN (fun_id, fun_name) VALUES ('403', '03_发料取消');
INSERT INTO FUN (fun_id, fun_name) VALUES ('411', '11_验收退出');
INSERT INTO FUN (fun_id, fun_name) VALUES ('412', '12_领料退回');
INSERT INTO FUN (fun_id, fun_name) VALUES ('413', '13_厂商送修');
INSERT INTO FUN (fun_id, fun_name) VALUES ('414', '14_厂商修还');
INSERT INTO FUN (fun_id, fun_name) VALUES ('421', '21_销货退回');
INSERT INTO FUN (fun_id, fun_name) VALUES ('422', '22_领料退回');
INSERT INTO FUN (fun_id, fun_name) VALUES ('423', '23_客户送修');
INSERT INTO FUN (fun_id, fun_name) VALUES ('424', '24_客户修还');
INSERT INTO FUN (fun_id, fun_name) VALUES ('431', '31_厂商寄借');
INSERT INTO FUN (fun_id, fun_name) VALUES ('432', '32_寄库进货');
INSERT INTO FUN (fun_id, fun_name) VALUES ('433', '33_客户寄借');
INSERT INTO FUN (fun_id, fun_name) VALUES ('434', '34_寄库出货');
INSERT INTO FUN (fun_id, fun_name) VALUES ('451', '51_领用报废');
INSERT INTO FUN (fun_id, fun_name) VALUES ('452', '52_调拨单据');
INSERT INTO FUN (fun_id, fun_name) VALUES ('461', '61_出缺勤单');
INSERT INTO FUN (fun_id, fun_name) VALUES ('462', '62_薪资发放');
INSERT INTO FUN (fun_id, fun_name) VALUES ('501', '01_各单报表');
INSERT INTO FUN (fun_id, fun_name) VALUES ('511', '11_库存报表');
INSERT INTO FUN (fun_id, fun_name) VALUES ('513', '13_营利报表');
INSERT INTO FUN (fun_id, fun_name) VALUES ('521', '21_应收应付');
INSERT INTO FUN (fun_id, fun_name) VALUES ('523', '23_银行票证');
INSERT INTO FUN (fun_id, fun_name) VALUES ('581', '81_财务会计');
INSERT INTO FUN (fun_id, fun_name) VALUES ('583', '83_人事薪资');

-- A document's lines are read by its number, and a product's bills and routings
-- by the product: each such key has its index. The dispatch generation's work table
-- is written whole by every run and read by none of these keys: an index would only
-- slow its writes.
CREATE INDEX ap_d_doc ON AP_D (ap_m_id);
CREATE INDEX ap_d1_doc ON AP_D1 (ap_m_id);
CREATE INDEX ar_d_doc ON AR_D (ar_m_id);
CREATE INDEX ar_d1_doc ON AR_D1 (ar_m_id);
CREATE INDEX inv_d_doc ON INV_D (inv_m_id);
CREATE INDEX ioi_d_doc ON IOI_D (ioi_m_id);
CREATE INDEX i_i_d_doc ON I_I_D (i_i_m_id);
CREATE INDEX i_o_d_doc ON I_O_D (i_o_m_id);
CREATE INDEX ned_d_doc ON NED_D (ned_m_id);
CREATE INDEX ord_d_doc ON ORD_D (ord_m_id);
CREATE INDEX o_i_d_doc ON O_I_D (o_i_m_id);
-- a generation writes a dispatch's lines and include rows by the ten thousand, and
-- they are only ever sought by one dispatch number: an index for that alone
CREATE EQUALITY INDEX paigong_d_doc ON PAIGONG_D (pur_m_id);
CREATE EQUALITY INDEX paigong_include_doc ON PAIGONG_INCLUDE (pur_m_id);
CREATE INDEX fact_doc ON FACT (pai_m_id);
CREATE INDEX plus_d_doc ON PLUS_D (plus_m_id);
CREATE INDEX pre_d_doc ON PRE_D (pre_m_id);
CREATE INDEX pur_d_doc ON PUR_D (pur_m_id);
CREATE INDEX p_i_d_doc ON P_I_D (p_i_m_id);
CREATE INDEX p_o_d_doc ON P_O_D (p_o_m_id);
CREATE INDEX qto_d_doc ON QTO_D (qto_m_id);
CREATE INDEX sem_d_doc ON SEM_D (sem_m_id);
CREATE INDEX sta_d_doc ON STA_D (sta_m_id);
CREATE INDEX stk1_d_doc ON STK1_D (stk1_m_id);
CREATE INDEX wag_d_doc ON WAG_D (wag_m_id);
CREATE INDEX was_doc ON WAS (p_i_m_id);
-- the order tracking reaches lines by the order they came from
CREATE INDEX sta_d_order ON STA_D (ord_m_id);
CREATE INDEX p_o_d_order ON P_O_D (ord_m_id);
CREATE INDEX p_i_d_order ON P_I_D (ord_m_id);
CREATE INDEX i_o_m_order ON I_O_M (ord_m_id);
CREATE INDEX ned_m_order ON NED_M (ord_m_id);
CREATE INDEX pur_m_order ON PUR_M (ord_m_id);
CREATE INDEX i_i_m_order ON I_I_M (ord_m_id);
CREATE INDEX o_i_m_order ON O_I_M (ord_m_id);
CREATE INDEX pre_m_order ON PRE_M (ord_m_id);
CREATE INDEX paigong_m_order ON PAIGONG_M (ord_m_id);
-- where a product is used as a material, and in which routing steps
CREATE INDEX bom_material ON BOM (pds_id);
CREATE INDEX bom_d_material ON BOM_D (bom_id);
-- a year's stock of every product (the stock query, the available stock of many
-- products) is added up from this index alone: the year's rows in product order,
-- with the quantities they add, each row read without a search of the table
CREATE INDEX stock_year ON STOCK (yy, pds_id, first_qty, qty_01, qty_01o, qty_02, qty_02o, qty_03, qty_03o, qty_04, qty_04o, qty_05, qty_05o, qty_06, qty_06o, qty_07, qty_07o, qty_08, qty_08o, qty_09, qty_09o, qty_10, qty_10o, qty_11, qty_11o, qty_12, qty_12o);
-- and read by one process: split among several, the year's rows would be sorted and
-- merged again on the code before they could be added up
ALTER TABLE STOCK SCAN SERIALLY;

-- A code is searched by what it begins with (the search and lookup windows):
-- each engine gets the index that reads only the matching rows.
CREATE PREFIX INDEX ap_m_code_prefix ON AP_M (ap_m_id);
CREATE PREFIX INDEX ar_m_code_prefix ON AR_M (ar_m_id);
CREATE PREFIX INDEX bnk_code_prefix ON BNK (bnk_id);
CREATE PREFIX INDEX com_code_prefix ON COM (com_id);
CREATE PREFIX INDEX cur_code_prefix ON CUR (cur_id);
CREATE PREFIX INDEX cus_code_prefix ON CUS (cus_id);
CREATE PREFIX INDEX dep_code_prefix ON DEP (dep_id);
CREATE PREFIX INDEX emp_code_prefix ON EMP (emp_id);
CREATE PREFIX INDEX glo_code_prefix ON GLO (glo_id);
CREATE PREFIX INDEX inv_m_code_prefix ON INV_M (inv_m_id);
CREATE PREFIX INDEX ioi_m_code_prefix ON IOI_M (ioi_m_id);
CREATE PREFIX INDEX i_i_m_code_prefix ON I_I_M (i_i_m_id);
CREATE PREFIX INDEX i_o_m_code_prefix ON I_O_M (i_o_m_id);
CREATE PREFIX INDEX mak_code_prefix ON MAK (mak_id);
CREATE PREFIX INDEX mou_code_prefix ON MOU (mou_id);
CREATE PREFIX INDEX ned_m_code_prefix ON NED_M (ned_m_id);
CREATE PREFIX INDEX nutrition_code_prefix ON NUTRITION (nutrition_id);
CREATE PREFIX INDEX ord_m_code_prefix ON ORD_M (ord_m_id);
CREATE PREFIX INDEX o_i_m_code_prefix ON O_I_M (o_i_m_id);
CREATE PREFIX INDEX paigong_m_code_prefix ON PAIGONG_M (pur_m_id);
CREATE PREFIX INDEX pas_m_code_prefix ON PAS_M (pas_m_id);
CREATE PREFIX INDEX pds_code_prefix ON PDS (pds_id);
CREATE PREFIX INDEX plus_m_code_prefix ON PLUS_M (plus_m_id);
CREATE PREFIX INDEX pre_m_code_prefix ON PRE_M (pre_m_id);
CREATE PREFIX INDEX process_code_prefix ON PROCESS (process_id);
CREATE PREFIX INDEX pur_m_code_prefix ON PUR_M (pur_m_id);
CREATE PREFIX INDEX p_i_m_code_prefix ON P_I_M (p_i_m_id);
CREATE PREFIX INDEX p_o_m_code_prefix ON P_O_M (p_o_m_id);
CREATE PREFIX INDEX qto_m_code_prefix ON QTO_M (qto_m_id);
CREATE PREFIX INDEX sem_m_code_prefix ON SEM_M (sem_m_id);
CREATE PREFIX INDEX sen_code_prefix ON SEN (sen_id);
CREATE PREFIX INDEX sgn_code_prefix ON SGN (sgn_id);
CREATE PREFIX INDEX sta_m_code_prefix ON STA_M (sta_m_id);
CREATE PREFIX INDEX stk_code_prefix ON STK (stk_id);
CREATE PREFIX INDEX stk1_m_code_prefix ON STK1_M (stk1_m_id);
CREATE PREFIX INDEX uni_code_prefix ON UNI (uni_id);
CREATE PREFIX INDEX wag_m_code_prefix ON WAG_M (wag_m_id);
