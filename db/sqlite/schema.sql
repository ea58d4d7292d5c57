-- Schema of the embedded tcpsrv database (SQLite).
-- Dates are stored as text "YYYY/MM/DD hh:mm:ss" (the form the server writes), so they compare
-- as text; the DATETIME declaration makes the server treat the columns as dates.
-- The server registers left(), right(), len(), now() and getDate() on every connection.

-- Number sequences: one row per (NoCode, NoBy) holding the next number to hand out.
CREATE TABLE xxNO (
  NoCode   VARCHAR(20) NOT NULL,
  NoBy     VARCHAR(20) NOT NULL,
  NoNext   INTEGER NOT NULL,
  FileDate DATETIME,
  UpdDate  DATETIME,
  PRIMARY KEY (NoCode, NoBy)
);

-- System parameters (OPDATE, StoreID, printing options...).
CREATE TABLE xxPARAM (
  RNo        INTEGER PRIMARY KEY AUTOINCREMENT,
  ParamID    VARCHAR(40) NOT NULL,
  ParamName  VARCHAR(100),
  ParamValue VARCHAR(255),
  Remark     VARCHAR(255),
  UNIQUE (ParamID)
);

-- Code families.
CREATE TABLE xxCODETYPE (
  CodeType VARCHAR(20) NOT NULL,
  CodeDscp VARCHAR(100),
  SysFlag  VARCHAR(1),
  CodeLen  INTEGER,
  PRIMARY KEY (CodeType)
);

-- Codes and their descriptions (OrderRemark closing lines, KPTYPE departments...).
CREATE TABLE xxCODE (
  CodeType VARCHAR(20) NOT NULL,
  Code     VARCHAR(20) NOT NULL,
  Dscp     VARCHAR(255),
  Remark   VARCHAR(255),
  PRIMARY KEY (CodeType, Code)
);

-- Application log.
CREATE TABLE xxAPLOG (
  RNo      INTEGER PRIMARY KEY AUTOINCREMENT,
  UserID   VARCHAR(40),
  LoginWS  VARCHAR(100),
  ProgID   VARCHAR(100),
  ActionID VARCHAR(100),
  LogMsg   VARCHAR(2000),
  Remark   VARCHAR(255),
  FileDate DATETIME
);

-- Stores of the head office; CompNo names the store's own database.
CREATE TABLE Store (
  StoreID   VARCHAR(20) NOT NULL,
  StoreName VARCHAR(100),
  CompNo    VARCHAR(100),
  ListNo    INTEGER,
  IPAddr    VARCHAR(60),
  Remark    VARCHAR(255),
  PRIMARY KEY (StoreID)
);

-- Application systems; the row VQ holds the store connection template ([DBNAME]) and its scrambled password.
CREATE TABLE ID_APSYS (
  APID      VARCHAR(20) NOT NULL,
  APName    VARCHAR(100),
  adocntstr VARCHAR(255),
  dbpwd     VARCHAR(100),
  PRIMARY KEY (APID)
);

-- Stores reached by telephone number; the IP echo records their address.
CREATE TABLE custdata (
  Tel1     VARCHAR(30) NOT NULL,
  CustName VARCHAR(100),
  IPAddr   VARCHAR(60),
  ADSL     VARCHAR(60),
  PRIMARY KEY (Tel1)
);

-- Users of the point-of-sale stations.
CREATE TABLE ID_USER (
  UserID   VARCHAR(20) NOT NULL,
  UserName VARCHAR(60),
  UserPWD  VARCHAR(40),
  GrpID    VARCHAR(20),
  PRIMARY KEY (UserID)
);

-- Access rights of user groups to a store.
CREATE TABLE storeright (
  StoreID VARCHAR(20) NOT NULL,
  GrpID   VARCHAR(20) NOT NULL,
  PRIMARY KEY (StoreID, GrpID)
);

-- One row per store and business day whose sales data arrived.
CREATE TABLE M_CHECK (
  StoreID  VARCHAR(20) NOT NULL,
  OPDate   DATETIME NOT NULL,
  FileDate DATETIME,
  PRIMARY KEY (StoreID, OPDate)
);

-- Dining areas; 90 and above are take-out areas.
CREATE TABLE TBLAREA (
  AreaNo   INTEGER NOT NULL,
  AreaName VARCHAR(60),
  Remark   VARCHAR(255),
  PRIMARY KEY (AreaNo)
);

-- Tables of the restaurant.
CREATE TABLE TBLINFO (
  AreaNo     INTEGER NOT NULL,
  TblNo      INTEGER NOT NULL,
  TblName    VARCHAR(40),
  TblType    VARCHAR(10),
  TblSeat    INTEGER,
  SeqCount   INTEGER DEFAULT 0,
  DispTop    INTEGER,
  DispLeft   INTEGER,
  DispWidth  INTEGER,
  DispHeight INTEGER,
  Remark     VARCHAR(255),
  PRIMARY KEY (AreaNo, TblNo)
);
CREATE INDEX IX_TBLINFO_TblName ON TBLINFO (TblName);

-- Kitchen print stations (PK kitchen, PB bar).
CREATE TABLE KPORT (
  KPort     VARCHAR(10) NOT NULL,
  KPortType VARCHAR(10),
  KPortName VARCHAR(60),
  PrintList VARCHAR(1),
  PrintItem VARCHAR(1),
  Remark    VARCHAR(255),
  PRIMARY KEY (KPort)
);

-- Report time slots.
CREATE TABLE RPTTIMESET (
  ListNo      INTEGER NOT NULL,
  RptTimeName VARCHAR(60),
  TimeB       VARCHAR(8),
  TimeE       VARCHAR(8),
  Remark      VARCHAR(255),
  PRIMARY KEY (ListNo)
);

-- Shifts.
CREATE TABLE SHIFT (
  ShiftID   VARCHAR(10) NOT NULL,
  ShiftName VARCHAR(60),
  TimeB     VARCHAR(8),
  TimeE     VARCHAR(8),
  Remark    VARCHAR(255),
  PRIMARY KEY (ShiftID)
);

-- Menu categories.
CREATE TABLE MENUTYPE (
  TypeNo    INTEGER NOT NULL,
  TypeName  VARCHAR(60),
  Price1Cap VARCHAR(20),
  Price2Cap VARCHAR(20),
  Price3Cap VARCHAR(20),
  Discount  NUMERIC(12,2),
  Remark    VARCHAR(255),
  PRIMARY KEY (TypeNo)
);

-- Menu items.
CREATE TABLE MENUITEM (
  TypeNo   INTEGER NOT NULL,
  ItemNo   INTEGER NOT NULL,
  ItemName VARCHAR(100),
  ItemCode VARCHAR(20),
  ItemType VARCHAR(4),
  Price1   NUMERIC(12,2),
  Price2   NUMERIC(12,2),
  Price3   NUMERIC(12,2),
  KPType   VARCHAR(10),
  OpenCode VARCHAR(20),
  ImgFile  VARCHAR(255),
  Remark   VARCHAR(255),
  PRIMARY KEY (TypeNo, ItemNo)
);

-- Notes a category's items may carry.
CREATE TABLE MENUNOTE (
  TypeNo   INTEGER NOT NULL,
  ListNo   INTEGER NOT NULL,
  ItemNote VARCHAR(100),
  Remark   VARCHAR(255),
  PRIMARY KEY (TypeNo, ListNo)
);

-- Materials.
CREATE TABLE MATLIST (
  MatNo    VARCHAR(20),
  MatType  VARCHAR(10),
  MatName  VARCHAR(100),
  MatUnit  VARCHAR(20),
  MatPrice NUMERIC(12,2),
  Remark   VARCHAR(255)
);

-- Material used per menu item and price class.
CREATE TABLE MATUSAGE (
  MatName  VARCHAR(100),
  ItemName VARCHAR(100),
  UQty1    NUMERIC(12,2),
  UQty2    NUMERIC(12,2),
  UQty3    NUMERIC(12,2),
  Remark   VARCHAR(255)
);

-- Delivery customers.
CREATE TABLE Cust (
  CustNo    VARCHAR(20) NOT NULL,
  CustName  VARCHAR(100),
  Tel1      VARCHAR(30),
  Mobile    VARCHAR(30),
  BillAddr1 VARCHAR(200),
  BillAddr2 VARCHAR(200),
  Remark1   VARCHAR(255),
  PRIMARY KEY (CustNo)
);

-- Bills, written by the billing programs.
CREATE TABLE OCHECK (
  RNo       INTEGER PRIMARY KEY AUTOINCREMENT,
  CheckNo   VARCHAR(20),
  CheckDate DATETIME,
  CheckAmt  NUMERIC(12,2),
  BillTime  VARCHAR(20),
  ShiftID   VARCHAR(10),
  ShiftName VARCHAR(60),
  OrderPID  VARCHAR(60),
  StoreID   VARCHAR(20),
  FileDate  DATETIME
);
CREATE INDEX IX_OCHECK_CheckDate ON OCHECK (CheckDate);

-- Orders: one row per visit of one table.
CREATE TABLE ORDERH (
  RNo         INTEGER PRIMARY KEY AUTOINCREMENT,
  OPDate      DATETIME,
  OrderPID    VARCHAR(60),
  OrderDate   DATETIME,
  AreaNo      INTEGER,
  TblNo       INTEGER,
  TblName     VARCHAR(40),
  TblSeq      INTEGER,
  OrderAmt    NUMERIC(12,2),
  CheckNo     VARCHAR(20),
  BillTime    VARCHAR(20),
  CustTotal   NUMERIC(12,2),
  CustCount01 VARCHAR(10),
  CustCount02 VARCHAR(10),
  CustCount03 VARCHAR(10),
  CustCount04 VARCHAR(10),
  ServID      VARCHAR(60),
  UserID      VARCHAR(20),
  Remark      VARCHAR(255),
  POSID       VARCHAR(60),
  StoreID     VARCHAR(20),
  FileDate    DATETIME
);
CREATE INDEX IX_ORDERH_OrderPID ON ORDERH (OrderPID);
CREATE INDEX IX_ORDERH_TblName_OrderDate ON ORDERH (TblName, OrderDate);

-- Ordered items; return rows carry negative Qty and Amt.
CREATE TABLE ORDERI (
  RNo         INTEGER PRIMARY KEY AUTOINCREMENT,
  OPDate      DATETIME,
  OrderPID    VARCHAR(60),
  OrderDate   DATETIME,
  OrderTime   VARCHAR(8),
  TblName     VARCHAR(40),
  TblSeq      INTEGER,
  TypeNo      INTEGER,
  ListNo      INTEGER,
  ItemName    VARCHAR(100),
  ItemType    VARCHAR(4),
  Price       NUMERIC(12,2),
  Qty         NUMERIC(12,2),
  Amt         NUMERIC(12,2),
  PriceType   VARCHAR(20),
  PriceCap    VARCHAR(20),
  KPort       VARCHAR(10),
  POSID       VARCHAR(60),
  DelMark     VARCHAR(20),
  KPMark      VARCHAR(10),
  Remark      VARCHAR(255),
  ItemCode    VARCHAR(20),
  OrderUserID VARCHAR(20),
  RefCheckNo  VARCHAR(20),
  RefKPType   VARCHAR(10),
  ServType    VARCHAR(10),
  KSMark      VARCHAR(20),
  StoreID     VARCHAR(20),
  UpdDate     DATETIME,
  FileDate    DATETIME
);
CREATE INDEX IX_ORDERI_OrderPID_OrderTime ON ORDERI (OrderPID, OrderTime);
CREATE INDEX IX_ORDERI_TblName ON ORDERI (TblName);

-- Ids of the journaled order and return requests whose batch is stored, with the batch
-- (written in the batch's transaction; a replay at start looks here first). Kept for 31 days.
CREATE TABLE ORDERREQ (
  ReqID       VARCHAR(40) NOT NULL PRIMARY KEY,
  ReqDate     VARCHAR(10),
  OrderPID    VARCHAR(60),
  OrderTime   VARCHAR(8)
);

-- Purchase orders of the stores (header).
CREATE TABLE PO_H (
  RNo          INTEGER PRIMARY KEY AUTOINCREMENT,
  SourceID     VARCHAR(20),
  OrderType    VARCHAR(4),
  OrderNo      VARCHAR(40),
  OrderDate    DATETIME,
  AreaCode     VARCHAR(20),
  CustName     VARCHAR(100),
  VIPNo        VARCHAR(20),
  Addr         VARCHAR(200),
  TEL1         VARCHAR(30),
  TEL2         VARCHAR(30),
  UBNo         VARCHAR(20),
  INVCustName  VARCHAR(100),
  INVType      VARCHAR(10),
  PayType      VARCHAR(10),
  ShipDate     DATETIME,
  ShipTime     VARCHAR(20),
  ShipCustName VARCHAR(100),
  ShipAddr     VARCHAR(200),
  ShipTerm     VARCHAR(20),
  ShipTEL1     VARCHAR(30),
  ShipTEL2     VARCHAR(30),
  Discount     VARCHAR(20),
  MiscAmt      NUMERIC(12,2),
  Amt          NUMERIC(12,2),
  Remark       VARCHAR(255),
  INVMark      VARCHAR(10),
  PayedAmt     NUMERIC(12,2),
  ClearMark    VARCHAR(10),
  Status       VARCHAR(10),
  POSID        VARCHAR(60),
  UserID       VARCHAR(20),
  UpdUserID    VARCHAR(20),
  StoreID      VARCHAR(20),
  FileDate     DATETIME
);
CREATE INDEX IX_PO_H_OrderNo ON PO_H (OrderNo);

-- Purchase order items.
CREATE TABLE PO_I (
  RNo       INTEGER PRIMARY KEY AUTOINCREMENT,
  SourceID  VARCHAR(20),
  OrderType VARCHAR(4),
  OrderNo   VARCHAR(40),
  OrderDate DATETIME,
  AreaCode  VARCHAR(20),
  ShipDate  DATETIME,
  ShipTime  VARCHAR(20),
  PayType   VARCHAR(10),
  ListNo    INTEGER,
  TypeNo    INTEGER,
  TypeName  VARCHAR(60),
  ItemName  VARCHAR(100),
  Price     NUMERIC(12,2),
  PriceType VARCHAR(20),
  PriceCap  VARCHAR(20),
  Qty       NUMERIC(12,2),
  Amt       NUMERIC(12,2),
  KPType    VARCHAR(10),
  ItemType  VARCHAR(4),
  ItemCode  VARCHAR(20),
  DelMark   VARCHAR(10),
  Remark    VARCHAR(255),
  POSID     VARCHAR(60),
  UserID    VARCHAR(20),
  UpdUserID VARCHAR(20),
  StoreID   VARCHAR(20),
  FileDate  DATETIME
);
CREATE INDEX IX_PO_I_OrderNo ON PO_I (OrderNo);

-- Ticket (voucher) batches sold by the stores.
CREATE TABLE TK_H (
  RNo         INTEGER PRIMARY KEY AUTOINCREMENT,
  CSNO        VARCHAR(40),
  TKBatch     VARCHAR(40),
  TKType      VARCHAR(20),
  TKDscp      VARCHAR(100),
  TKNoB       VARCHAR(40),
  TKNoE       VARCHAR(40),
  TKDateS     DATETIME,
  TKValidDate DATETIME,
  TKCount     NUMERIC(12,2),
  TKPrice     NUMERIC(12,2),
  TKAmt       NUMERIC(12,2),
  TKCust      VARCHAR(100),
  TEL1        VARCHAR(30),
  TEL2        VARCHAR(30),
  Mobile      VARCHAR(30),
  ZIP         VARCHAR(10),
  ADDR1       VARCHAR(200),
  ADDR2       VARCHAR(200),
  StoreID     VARCHAR(20),
  Remark      VARCHAR(255),
  FileDate    DATETIME
);
CREATE INDEX IX_TK_H_TKBatch_StoreID ON TK_H (TKBatch, StoreID);

-- One row per ticket number of a sold batch.
CREATE TABLE TK_I (
  RNo      INTEGER PRIMARY KEY AUTOINCREMENT,
  CSNO     VARCHAR(40),
  TKBatch  VARCHAR(40),
  TKType   VARCHAR(20),
  TKNo     VARCHAR(40),
  TKPrice  NUMERIC(12,2),
  TKDateS  DATETIME,
  TKDateU  DATETIME,
  TKDateE  DATETIME,
  CheckNo  VARCHAR(20),
  StoreID  VARCHAR(20),
  DelMark  VARCHAR(10),
  UStoreID VARCHAR(20),
  EStoreID VARCHAR(20),
  TKRemark VARCHAR(255),
  FileDate DATETIME
);
CREATE INDEX IX_TK_I_TKBatch_StoreID ON TK_I (TKBatch, StoreID);
