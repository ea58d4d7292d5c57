-- Demo data shared by every database kind: a small restaurant with two floors and a take-out
-- counter, its menu, staff and one store. The user passwords are demo values: change them.
-- Load it after the kind's schema.sql and before the kind's demo_data.sql (the store link).

INSERT INTO xxPARAM (ParamID, ParamName, ParamValue, Remark) VALUES
  ('OPDATE', '營業日期', '2025/01/02', ''),
  ('StoreID', '門市代號', '001', ''),
  ('PrintOrderNoAmt', '點單不印金額', 'N', ''),
  ('CalcService', '計算服務費', 'N', ''),
  ('Servicerate', '服務費率', '10%', ''),
  ('TakeOutNS', '外帶免服務費', 'Y', ''),
  ('PrintOrderFontSize', '點單字型大小', '13', ''),
  ('KPItemFontSize', '菜條字型大小', '18', '');

INSERT INTO xxCODETYPE (CodeType, CodeDscp, SysFlag, CodeLen) VALUES
  ('OrderRemark', '點單結尾說明', 'Y', 2),
  ('KPTYPE', '出菜部門', 'Y', 2);

INSERT INTO xxCODE (CodeType, Code, Dscp, Remark) VALUES
  ('OrderRemark', '01', '謝謝光臨', ''),
  ('OrderRemark', '02', '請於櫃檯結帳', ''),
  ('KPTYPE', 'K1', '熱炒', ''),
  ('KPTYPE', 'K2', '湯品', ''),
  ('KPTYPE', 'B1', '飲料', '');

INSERT INTO TBLAREA (AreaNo, AreaName, Remark) VALUES
  (1, '一樓', ''),
  (2, '二樓', ''),
  (90, '外帶', '');

INSERT INTO TBLINFO (AreaNo, TblNo, TblName, TblType, TblSeat, SeqCount, DispTop, DispLeft, DispWidth, DispHeight, Remark) VALUES
  (1, 1, 'A1', '1', 4, 0, 100, 100, 900, 600, ''),
  (1, 2, 'A2', '1', 4, 0, 100, 1100, 900, 600, ''),
  (1, 3, 'A3', '1', 4, 0, 100, 2100, 900, 600, ''),
  (1, 4, 'A4', '2', 6, 0, 800, 100, 900, 600, ''),
  (1, 5, 'A5', '2', 6, 0, 800, 1100, 900, 600, ''),
  (2, 1, 'B1', '3', 10, 0, 100, 100, 1400, 900, ''),
  (2, 2, 'B2', '3', 10, 0, 100, 1600, 1400, 900, ''),
  (90, 0, '外帶', '9', 0, 0, 1600, 100, 900, 600, '');

INSERT INTO KPORT (KPort, KPortType, KPortName, PrintList, PrintItem, Remark) VALUES
  ('PK', '1', '廚房', 'Y', 'Y', ''),
  ('PB', '2', '吧台', 'Y', 'N', '');

INSERT INTO RPTTIMESET (ListNo, RptTimeName, TimeB, TimeE, Remark) VALUES
  (1, '午餐', '11:00', '14:00', ''),
  (2, '下午茶', '14:00', '17:00', ''),
  (3, '晚餐', '17:00', '21:30', '');

INSERT INTO SHIFT (ShiftID, ShiftName, TimeB, TimeE, Remark) VALUES
  ('1', '早班', '10:00', '16:00', ''),
  ('2', '晚班', '16:00', '22:00', '');

INSERT INTO MENUTYPE (TypeNo, TypeName, Price1Cap, Price2Cap, Price3Cap, Discount, Remark) VALUES
  (1, '熱炒', '例', '中', '大', 0, ''),
  (2, '湯品', '小', '大', '', 0, ''),
  (3, '飲料', '杯', '壺', '', 0, ''),
  (4, '主食', '份', '', '', 0, '');

INSERT INTO MENUITEM (TypeNo, ItemNo, ItemName, ItemCode, ItemType, Price1, Price2, Price3, KPType, OpenCode, ImgFile, Remark) VALUES
  (1, 1, '宮保雞丁', 'A001', 'NM', 180, 260, 340, 'K1', '', '', ''),
  (1, 2, '三杯中卷', 'A002', 'NM', 220, 300, 380, 'K1', '', '', ''),
  (1, 3, '炒青菜', 'A003', 'NM', 120, 160, 200, 'K1', '', '', ''),
  (1, 4, '麻婆豆腐', 'A004', 'NM', 150, 200, 250, 'K1', '', '', ''),
  (2, 1, '酸辣湯', 'B001', 'NM', 80, 150, 0, 'K2', '', '', ''),
  (2, 2, '玉米濃湯', 'B002', 'NM', 70, 130, 0, 'K2', '', '', ''),
  (3, 1, '烏龍茶', 'C001', 'NM', 60, 180, 0, 'B1', '', '', ''),
  (3, 2, '柳橙汁', 'C002', 'NM', 80, 220, 0, 'B1', '', '', ''),
  (3, 3, '台灣啤酒', 'C003', 'NS', 90, 0, 0, 'B1', '', '', ''),
  (4, 1, '白飯', 'D001', 'NS', 15, 0, 0, 'K1', '', '', ''),
  (4, 2, '蛋炒飯', 'D002', 'NM', 90, 0, 0, 'K1', '', '', '');

INSERT INTO MENUNOTE (TypeNo, ListNo, ItemNote, Remark) VALUES
  (1, 1, '不辣', ''),
  (1, 2, '小辣', ''),
  (1, 3, '少油', ''),
  (3, 1, '去冰', ''),
  (3, 2, '少糖', '');

INSERT INTO MATLIST (MatNo, MatType, MatName, MatUnit, MatPrice, Remark) VALUES
  ('M001', '1', '雞肉', '公斤', 180, ''),
  ('M002', '1', '中卷', '公斤', 420, ''),
  ('M003', '2', '高麗菜', '公斤', 45, '');

INSERT INTO MATUSAGE (MatName, ItemName, UQty1, UQty2, UQty3, Remark) VALUES
  ('雞肉', '宮保雞丁', 0.2, 0.3, 0.4, ''),
  ('中卷', '三杯中卷', 0.25, 0.35, 0.45, ''),
  ('高麗菜', '炒青菜', 0.3, 0.4, 0.5, '');

INSERT INTO ID_USER (UserID, UserName, UserPWD, GrpID) VALUES
  ('0001', '店長', '1111', 'A'),
  ('0002', '領班', '2222', 'B'),
  ('0003', '服務生', '3333', 'C');

INSERT INTO Store (StoreID, StoreName, CompNo, ListNo, IPAddr, Remark) VALUES
  ('001', '台北本店', 'store001', 1, '', '');

INSERT INTO storeright (StoreID, GrpID) VALUES
  ('001', 'A'),
  ('001', 'T1');

INSERT INTO Cust (CustNo, CustName, Tel1, Mobile, BillAddr1, BillAddr2, Remark1) VALUES
  ('C001', '王小明', '02-2345-6789', '0912-345-678', '台北市中山區民生東路一段1號', '3樓', '請按門鈴');

INSERT INTO custdata (Tel1, CustName, IPAddr, ADSL) VALUES
  ('02-2345-6789', '台北本店', '', '');
