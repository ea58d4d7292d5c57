-- Schema of the tcpsrv database on Microsoft SQL Server (run with sqlcmd; GO ends a batch).
-- The server reaches SQL Server through ODBC (INI PARAM ODBCDriverSQLServer, default FreeTDS)
-- and draws numbers with the stored procedure getNoNext.

-- Number sequences: one row per (NoCode, NoBy) holding the next number to hand out.
CREATE TABLE xxNO (
  NoCode   nvarchar(20) NOT NULL,
  NoBy     nvarchar(20) NOT NULL,
  NoNext   int NOT NULL,
  FileDate datetime,
  UpdDate  datetime,
  PRIMARY KEY (NoCode, NoBy)
);

-- System parameters (OPDATE, StoreID, printing options...).
CREATE TABLE xxPARAM (
  RNo        int IDENTITY(1,1) NOT NULL PRIMARY KEY,
  ParamID    nvarchar(40) NOT NULL,
  ParamName  nvarchar(100),
  ParamValue nvarchar(255),
  Remark     nvarchar(255),
  UNIQUE (ParamID)
);

-- Code families.
CREATE TABLE xxCODETYPE (
  CodeType nvarchar(20) NOT NULL,
  CodeDscp nvarchar(100),
  SysFlag  nvarchar(1),
  CodeLen  int,
  PRIMARY KEY (CodeType)
);

-- Codes and their descriptions (OrderRemark closing lines, KPTYPE departments...).
CREATE TABLE xxCODE (
  CodeType nvarchar(20) NOT NULL,
  Code     nvarchar(20) NOT NULL,
  Dscp     nvarchar(255),
  Remark   nvarchar(255),
  PRIMARY KEY (CodeType, Code)
);

-- Application log.
CREATE TABLE xxAPLOG (
  RNo      int IDENTITY(1,1) NOT NULL PRIMARY KEY,
  UserID   nvarchar(40),
  LoginWS  nvarchar(100),
  ProgID   nvarchar(100),
  ActionID nvarchar(100),
  LogMsg   nvarchar(2000),
  Remark   nvarchar(255),
  FileDate datetime
);

-- Stores of the head office; CompNo names the store's own database.
CREATE TABLE Store (
  StoreID   nvarchar(20) NOT NULL,
  StoreName nvarchar(100),
  CompNo    nvarchar(100),
  ListNo    int,
  IPAddr    nvarchar(60),
  Remark    nvarchar(255),
  PRIMARY KEY (StoreID)
);

-- Application systems; the row VQ holds the store connection template ([DBNAME]) and its scrambled password.
CREATE TABLE ID_APSYS (
  APID      nvarchar(20) NOT NULL,
  APName    nvarchar(100),
  adocntstr nvarchar(255),
  dbpwd     nvarchar(100),
  PRIMARY KEY (APID)
);

-- Stores reached by telephone number; the IP echo records their address.
CREATE TABLE custdata (
  Tel1     nvarchar(30) NOT NULL,
  CustName nvarchar(100),
  IPAddr   nvarchar(60),
  ADSL     nvarchar(60),
  PRIMARY KEY (Tel1)
);

-- Users of the point-of-sale stations.
CREATE TABLE ID_USER (
  UserID   nvarchar(20) NOT NULL,
  UserName nvarchar(60),
  UserPWD  nvarchar(40),
  GrpID    nvarchar(20),
  PRIMARY KEY (UserID)
);

-- Access rights of user groups to a store.
CREATE TABLE storeright (
  StoreID nvarchar(20) NOT NULL,
  GrpID   nvarchar(20) NOT NULL,
  PRIMARY KEY (StoreID, GrpID)
);

-- One row per store and business day whose sales data arrived.
CREATE TABLE M_CHECK (
  StoreID  nvarchar(20) NOT NULL,
  OPDate   datetime NOT NULL,
  FileDate datetime,
  PRIMARY KEY (StoreID, OPDate)
);

-- Dining areas; 90 and above are take-out areas.
CREATE TABLE TBLAREA (
  AreaNo   int NOT NULL,
  AreaName nvarchar(60),
  Remark   nvarchar(255),
  PRIMARY KEY (AreaNo)
);

-- Tables of the restaurant.
CREATE TABLE TBLINFO (
  AreaNo     int NOT NULL,
  TblNo      int NOT NULL,
  TblName    nvarchar(40),
  TblType    nvarchar(10),
  TblSeat    int,
  SeqCount   int DEFAULT 0,
  DispTop    int,
  DispLeft   int,
  DispWidth  int,
  DispHeight int,
  Remark     nvarchar(255),
  PRIMARY KEY (AreaNo, TblNo)
);
CREATE INDEX IX_TBLINFO_TblName ON TBLINFO (TblName);

-- Kitchen print stations (PK kitchen, PB bar).
CREATE TABLE KPORT (
  KPort     nvarchar(10) NOT NULL,
  KPortType nvarchar(10),
  KPortName nvarchar(60),
  PrintList nvarchar(1),
  PrintItem nvarchar(1),
  Remark    nvarchar(255),
  PRIMARY KEY (KPort)
);

-- Report time slots.
CREATE TABLE RPTTIMESET (
  ListNo      int NOT NULL,
  RptTimeName nvarchar(60),
  TimeB       nvarchar(8),
  TimeE       nvarchar(8),
  Remark      nvarchar(255),
  PRIMARY KEY (ListNo)
);

-- Shifts.
CREATE TABLE SHIFT (
  ShiftID   nvarchar(10) NOT NULL,
  ShiftName nvarchar(60),
  TimeB     nvarchar(8),
  TimeE     nvarchar(8),
  Remark    nvarchar(255),
  PRIMARY KEY (ShiftID)
);

-- Menu categories.
CREATE TABLE MENUTYPE (
  TypeNo    int NOT NULL,
  TypeName  nvarchar(60),
  Price1Cap nvarchar(20),
  Price2Cap nvarchar(20),
  Price3Cap nvarchar(20),
  Discount  numeric(12,2),
  Remark    nvarchar(255),
  PRIMARY KEY (TypeNo)
);

-- Menu items.
CREATE TABLE MENUITEM (
  TypeNo   int NOT NULL,
  ItemNo   int NOT NULL,
  ItemName nvarchar(100),
  ItemCode nvarchar(20),
  ItemType nvarchar(4),
  Price1   numeric(12,2),
  Price2   numeric(12,2),
  Price3   numeric(12,2),
  KPType   nvarchar(10),
  OpenCode nvarchar(20),
  ImgFile  nvarchar(255),
  Remark   nvarchar(255),
  PRIMARY KEY (TypeNo, ItemNo)
);

-- Notes a category's items may carry.
CREATE TABLE MENUNOTE (
  TypeNo   int NOT NULL,
  ListNo   int NOT NULL,
  ItemNote nvarchar(100),
  Remark   nvarchar(255),
  PRIMARY KEY (TypeNo, ListNo)
);

-- Materials.
CREATE TABLE MATLIST (
  MatNo    nvarchar(20),
  MatType  nvarchar(10),
  MatName  nvarchar(100),
  MatUnit  nvarchar(20),
  MatPrice numeric(12,2),
  Remark   nvarchar(255)
);

-- Material used per menu item and price class.
CREATE TABLE MATUSAGE (
  MatName  nvarchar(100),
  ItemName nvarchar(100),
  UQty1    numeric(12,2),
  UQty2    numeric(12,2),
  UQty3    numeric(12,2),
  Remark   nvarchar(255)
);

-- Delivery customers.
CREATE TABLE Cust (
  CustNo    nvarchar(20) NOT NULL,
  CustName  nvarchar(100),
  Tel1      nvarchar(30),
  Mobile    nvarchar(30),
  BillAddr1 nvarchar(200),
  BillAddr2 nvarchar(200),
  Remark1   nvarchar(255),
  PRIMARY KEY (CustNo)
);

-- Bills, written by the billing programs.
CREATE TABLE OCHECK (
  RNo       int IDENTITY(1,1) NOT NULL PRIMARY KEY,
  CheckNo   nvarchar(20),
  CheckDate datetime,
  CheckAmt  numeric(12,2),
  BillTime  nvarchar(20),
  ShiftID   nvarchar(10),
  ShiftName nvarchar(60),
  OrderPID  nvarchar(60),
  StoreID   nvarchar(20),
  FileDate  datetime
);
CREATE INDEX IX_OCHECK_CheckDate ON OCHECK (CheckDate);

-- Orders: one row per visit of one table.
CREATE TABLE ORDERH (
  RNo         int IDENTITY(1,1) NOT NULL PRIMARY KEY,
  OPDate      datetime,
  OrderPID    nvarchar(60),
  OrderDate   datetime,
  AreaNo      int,
  TblNo       int,
  TblName     nvarchar(40),
  TblSeq      int,
  OrderAmt    numeric(12,2),
  CheckNo     nvarchar(20),
  BillTime    nvarchar(20),
  CustTotal   numeric(12,2),
  CustCount01 nvarchar(10),
  CustCount02 nvarchar(10),
  CustCount03 nvarchar(10),
  CustCount04 nvarchar(10),
  ServID      nvarchar(60),
  UserID      nvarchar(20),
  Remark      nvarchar(255),
  POSID       nvarchar(60),
  StoreID     nvarchar(20),
  FileDate    datetime
);
CREATE INDEX IX_ORDERH_OrderPID ON ORDERH (OrderPID);
CREATE INDEX IX_ORDERH_TblName_OrderDate ON ORDERH (TblName, OrderDate);

-- Ordered items; return rows carry negative Qty and Amt.
CREATE TABLE ORDERI (
  RNo         int IDENTITY(1,1) NOT NULL PRIMARY KEY,
  OPDate      datetime,
  OrderPID    nvarchar(60),
  OrderDate   datetime,
  OrderTime   nvarchar(8),
  TblName     nvarchar(40),
  TblSeq      int,
  TypeNo      int,
  ListNo      int,
  ItemName    nvarchar(100),
  ItemType    nvarchar(4),
  Price       numeric(12,2),
  Qty         numeric(12,2),
  Amt         numeric(12,2),
  PriceType   nvarchar(20),
  PriceCap    nvarchar(20),
  KPort       nvarchar(10),
  POSID       nvarchar(60),
  DelMark     nvarchar(20),
  KPMark      nvarchar(10),
  Remark      nvarchar(255),
  ItemCode    nvarchar(20),
  OrderUserID nvarchar(20),
  RefCheckNo  nvarchar(20),
  RefKPType   nvarchar(10),
  ServType    nvarchar(10),
  KSMark      nvarchar(20),
  StoreID     nvarchar(20),
  UpdDate     datetime,
  FileDate    datetime
);
CREATE INDEX IX_ORDERI_OrderPID_OrderTime ON ORDERI (OrderPID, OrderTime);
CREATE INDEX IX_ORDERI_TblName ON ORDERI (TblName);

-- Ids of the journaled order and return requests whose batch is stored, with the batch
-- (written in the batch's transaction; a replay at start looks here first). Kept for 31 days.
CREATE TABLE ORDERREQ (
  ReqID       nvarchar(40) NOT NULL PRIMARY KEY,
  ReqDate     nvarchar(10),
  OrderPID    nvarchar(60),
  OrderTime   nvarchar(8)
);

-- Purchase orders of the stores (header).
CREATE TABLE PO_H (
  RNo          int IDENTITY(1,1) NOT NULL PRIMARY KEY,
  SourceID     nvarchar(20),
  OrderType    nvarchar(4),
  OrderNo      nvarchar(40),
  OrderDate    datetime,
  AreaCode     nvarchar(20),
  CustName     nvarchar(100),
  VIPNo        nvarchar(20),
  Addr         nvarchar(200),
  TEL1         nvarchar(30),
  TEL2         nvarchar(30),
  UBNo         nvarchar(20),
  INVCustName  nvarchar(100),
  INVType      nvarchar(10),
  PayType      nvarchar(10),
  ShipDate     datetime,
  ShipTime     nvarchar(20),
  ShipCustName nvarchar(100),
  ShipAddr     nvarchar(200),
  ShipTerm     nvarchar(20),
  ShipTEL1     nvarchar(30),
  ShipTEL2     nvarchar(30),
  Discount     nvarchar(20),
  MiscAmt      numeric(12,2),
  Amt          numeric(12,2),
  Remark       nvarchar(255),
  INVMark      nvarchar(10),
  PayedAmt     numeric(12,2),
  ClearMark    nvarchar(10),
  Status       nvarchar(10),
  POSID        nvarchar(60),
  UserID       nvarchar(20),
  UpdUserID    nvarchar(20),
  StoreID      nvarchar(20),
  FileDate     datetime
);
CREATE INDEX IX_PO_H_OrderNo ON PO_H (OrderNo);

-- Purchase order items.
CREATE TABLE PO_I (
  RNo       int IDENTITY(1,1) NOT NULL PRIMARY KEY,
  SourceID  nvarchar(20),
  OrderType nvarchar(4),
  OrderNo   nvarchar(40),
  OrderDate datetime,
  AreaCode  nvarchar(20),
  ShipDate  datetime,
  ShipTime  nvarchar(20),
  PayType   nvarchar(10),
  ListNo    int,
  TypeNo    int,
  TypeName  nvarchar(60),
  ItemName  nvarchar(100),
  Price     numeric(12,2),
  PriceType nvarchar(20),
  PriceCap  nvarchar(20),
  Qty       numeric(12,2),
  Amt       numeric(12,2),
  KPType    nvarchar(10),
  ItemType  nvarchar(4),
  ItemCode  nvarchar(20),
  DelMark   nvarchar(10),
  Remark    nvarchar(255),
  POSID     nvarchar(60),
  UserID    nvarchar(20),
  UpdUserID nvarchar(20),
  StoreID   nvarchar(20),
  FileDate  datetime
);
CREATE INDEX IX_PO_I_OrderNo ON PO_I (OrderNo);

-- Ticket (voucher) batches sold by the stores.
CREATE TABLE TK_H (
  RNo         int IDENTITY(1,1) NOT NULL PRIMARY KEY,
  CSNO        nvarchar(40),
  TKBatch     nvarchar(40),
  TKType      nvarchar(20),
  TKDscp      nvarchar(100),
  TKNoB       nvarchar(40),
  TKNoE       nvarchar(40),
  TKDateS     datetime,
  TKValidDate datetime,
  TKCount     numeric(12,2),
  TKPrice     numeric(12,2),
  TKAmt       numeric(12,2),
  TKCust      nvarchar(100),
  TEL1        nvarchar(30),
  TEL2        nvarchar(30),
  Mobile      nvarchar(30),
  ZIP         nvarchar(10),
  ADDR1       nvarchar(200),
  ADDR2       nvarchar(200),
  StoreID     nvarchar(20),
  Remark      nvarchar(255),
  FileDate    datetime
);
CREATE INDEX IX_TK_H_TKBatch_StoreID ON TK_H (TKBatch, StoreID);

-- One row per ticket number of a sold batch.
CREATE TABLE TK_I (
  RNo      int IDENTITY(1,1) NOT NULL PRIMARY KEY,
  CSNO     nvarchar(40),
  TKBatch  nvarchar(40),
  TKType   nvarchar(20),
  TKNo     nvarchar(40),
  TKPrice  numeric(12,2),
  TKDateS  datetime,
  TKDateU  datetime,
  TKDateE  datetime,
  CheckNo  nvarchar(20),
  StoreID  nvarchar(20),
  DelMark  nvarchar(10),
  UStoreID nvarchar(20),
  EStoreID nvarchar(20),
  TKRemark nvarchar(255),
  FileDate datetime
);
CREATE INDEX IX_TK_I_TKBatch_StoreID ON TK_I (TKBatch, StoreID);
GO

-- getNoNext: hands out the next number of the sequence (@pNoCode, @pNoBy), creating the
-- sequence at 1 when it is missing. @pNoStr is @pNoBy followed by "-" and three digits up to
-- 999, by four or more digits above. The range lock keeps concurrent callers apart.
CREATE PROCEDURE getNoNext
    @pNoCode nvarchar(20),
    @pNoBy   nvarchar(20),
    @pNoStr  nvarchar(60) OUTPUT,
    @pNoNext int OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @rows int;
    BEGIN TRANSACTION;
    -- The variable takes the advanced value; the number handed out is the one before it.
    UPDATE xxNO WITH (UPDLOCK, HOLDLOCK)
       SET @pNoNext = NoNext = NoNext + 1, UpdDate = getDate()
     WHERE NoCode = @pNoCode AND NoBy = @pNoBy;
    SET @rows = @@ROWCOUNT;
    IF @rows = 0
    BEGIN
        INSERT INTO xxNO (NoCode, NoBy, NoNext, FileDate, UpdDate)
        VALUES (@pNoCode, @pNoBy, 2, getDate(), getDate());
        SET @pNoNext = 1;
    END
    ELSE
        SET @pNoNext = @pNoNext - 1;
    COMMIT TRANSACTION;
    SET @pNoStr = @pNoBy + CASE WHEN @pNoNext <= 999
                                THEN '-' + RIGHT('00' + CAST(@pNoNext AS varchar(10)), 3)
                                ELSE CAST(@pNoNext AS varchar(10)) END;
END
GO
