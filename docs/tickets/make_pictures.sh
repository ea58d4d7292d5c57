#!/usr/bin/env bash
# Makes the README pictures of every ticket form with `tcpsrv --render-tickets`, from the
# embedded demo database and a few demo orders. Usage: docs/tickets/make_pictures.sh [TCPSRV]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tcpsrv=$(realpath "${1:-$here/../../build/tcpsrv}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
home=$work/home
mkdir -p "$home"
printf '[PARAM]\r\nPORTNO=3599\r\n[PORTS]\r\nLPT1=%s\r\nInitWaitMs=0\r\n' "$work/lpt1.out" > "$home/tcpsrv.INI"
: > "$work/settings.ini"
"$tcpsrv" --home "$home" --settings "$work/settings.ini" --render-tickets none 00:00:00 "$work/none" >/dev/null 2>&1 || true
db=$home/data/tcpsrv.db

sqlite3 "$db" <<'SQL'
UPDATE TBLAREA SET Remark = 'RED' WHERE AreaNo = 2;
INSERT INTO ORDERH (OPDate, OrderPID, OrderDate, AreaNo, TblNo, TblName, TblSeq, OrderAmt, CheckNo, BillTime, CustTotal, ServID, UserID, Remark, POSID, StoreID)
VALUES (NULL, 'A5-3', '2025/01/02', 1, 5, 'A5', 3, 700, '', '', 4, 'POS1', 'U01', '', 'POS1', '001'),
       (NULL, 'B1-1', '2025/01/02', 2, 1, 'B1', 1, 330, '', '', 6, 'POS2', 'U02', '', 'POS2', '001'),
       (NULL, '外帶-12', '2025/01/02', 90, 0, '外帶', 12, 300, '', '', 1, 'POS1', 'U01', '', 'POS1', '001');
INSERT INTO ORDERI (OPDate, OrderPID, OrderDate, OrderTime, TblName, TblSeq, TypeNo, ListNo, ItemName, ItemType, Price, Qty, Amt, PriceType, PriceCap, KPort, POSID, DelMark, KPMark, Remark, ItemCode, OrderUserID, RefCheckNo, RefKPType, ServType, KSMark, StoreID) VALUES
(NULL,'A5-3','2025/01/02','12:30:00','A5',3,1,1,'宮保雞丁','NM',260,1,260,'1','中','PK','POS1','','','不辣','A001','U01','','K1','','',''),
(NULL,'A5-3','2025/01/02','12:30:00','A5',3,1,2,'加蛋','A1',10,2,20,'1','','PK','POS1','','','','','U01','','K1','','',''),
(NULL,'A5-3','2025/01/02','12:30:00','A5',3,2,3,'酸辣湯','NM',150,1,150,'1','大','PK','POS1','','','','B001','U01','','K2','','',''),
(NULL,'A5-3','2025/01/02','12:30:00','A5',3,4,4,'白飯','NS',15,2,30,'1','','PK','POS1','','','','D001','U01','','K1','','',''),
(NULL,'A5-3','2025/01/02','12:30:00','A5',3,1,5,'炒青菜','NM',120,1,0,'1','','PK','POS1','F','','','A003','U01','','K1','','',''),
(NULL,'A5-3','2025/01/02','12:30:00','A5',3,3,6,'柳橙汁','NM',80,2,160,'1','杯','PB','POS1','','','去冰','C002','U01','','B1','','',''),
(NULL,'B1-1','2025/01/02','19:05:00','B1',1,1,1,'三杯中卷','NM',300,1,300,'1','','PK','POS2','','','','A002','U02','','K1','','',''),
(NULL,'B1-1','2025/01/02','19:05:00','B1',1,4,2,'白飯','NS',15,2,30,'1','','PK','POS2','','','','D001','U02','','K1','','',''),
(NULL,'外帶-12','2025/01/02','11:40:00','外帶',12,4,1,'蛋炒飯','NM',90,2,180,'1','','PK','POS1','','','外帶少油','D002','U01','','K1','外帶','',''),
(NULL,'外帶-12','2025/01/02','11:40:00','外帶',12,3,2,'烏龍茶','NM',60,2,120,'1','杯','PB','POS1','','','','C001','U01','','B1','外帶','',''),
(NULL,'外帶-12','2025/01/02','11:52:00','外帶',12,3,1,'烏龍茶','NM',60,-1,-60,'1','杯','PB','POS1','D','','','C001','U01','','B1','外帶','',''),
(NULL,'D3-1','2025/01/02','18:20:00','D3',1,1,1,'宮保雞丁','NM',260,1,260,'1','','PK','POS1','','','','A001','U01','','K1','','',''),
(NULL,'D3-1','2025/01/02','18:20:00','D3',1,4,2,'白飯','NS',15,2,30,'1','','PK','POS1','','','','D001','U01','','K1','','',''),
(NULL,'D3-1','2025/01/02','18:20:00','D3',1,4,3,'白飯','NS',15,-1,-15,'1','','PK','POS1','','','','D001','U01','','K1','','',''),
(NULL,'D3-1','2025/01/02','18:20:00','D3',1,1,4,'麻婆豆腐!R','NM',180,1,180,'1','','PK','POS1','','','','A004','U01','','K1','','',''),
(NULL,'D3-1','2025/01/02','18:20:00','D3',1,1,5,'炒青菜','NM',120,1,120,'1','','PK','POS1','','','','A003','U01','','K1','','','');
INSERT INTO ORDERH (OPDate, OrderPID, OrderDate, AreaNo, TblNo, TblName, TblSeq, OrderAmt, CheckNo, BillTime, CustTotal, ServID, UserID, Remark, POSID, StoreID)
VALUES (NULL, 'C2-1', '2025/01/02', 1, 2, 'C2', 1, 5000, '', '', 12, 'POS1', 'U01', '', 'POS1', '001'),
       (NULL, 'D3-1', '2025/01/02', 1, 3, 'D3', 1, 575, '', '', 2, 'POS1', 'U01', '', 'POS1', '001');
INSERT INTO ORDERI (OPDate, OrderPID, OrderDate, OrderTime, TblName, TblSeq, TypeNo, ListNo, ItemName, ItemType, Price, Qty, Amt, PriceType, PriceCap, KPort, POSID, DelMark, KPMark, Remark, ItemCode, OrderUserID, RefCheckNo, RefKPType, ServType, KSMark, StoreID)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)
SELECT NULL, 'C2-1', '2025/01/02', '20:10:00', 'C2', 1, 1, i, '招牌菜' || printf('%02d', i), 'NM', 100, 1, 100, '1', '', 'PK', 'POS1', '', '',
       CASE WHEN i % 7 = 3 THEN '少油 少鹽 不要香菜 醬汁另外裝' ELSE '' END, '', 'U01', '', 'K1', '', '', '' FROM n;
SQL

# render NAME ORDERPID ORDERTIME PICK SETTINGS...: the PICK-th picture of the batch.
render() {
  local name=$1 pid=$2 time=$3 pick=$4
  shift 4
  printf '[VQ3/KP]\n' > "$work/settings.ini"
  printf '%s\n' "$@" >> "$work/settings.ini"
  rm -rf "$work/out"
  local files
  files=$("$tcpsrv" --home "$home" --settings "$work/settings.ini" --render-tickets "$pid" "$time" "$work/out" 2>/dev/null)
  cp "$(echo "$files" | sed -n "${pick}p")" "$here/$name.png"
  echo "$name.png"
}

render order-s1 A5-3 12:30:00 1 PrintOrder=TM-88S1 OPrinter=RECEIPT chkPrintOrderTotal=Y
render order-ii A5-3 12:30:00 1 PrintOrder=TM-88II OPrinter=RECEIPT
render order-raw A5-3 12:30:00 1 PrintOrder=LPT1
render kitchen-list A5-3 12:30:00 1 OPrinter2=PASS
render kitchen-list-red D3-1 18:20:00 1 OPrinter2=PASS
render station-slip A5-3 12:30:00 1 KPrinterType=EPSONTM KPrinter=KITCHEN KPrintList=Y KPrintItem=N
render station-slip-long-p1 C2-1 20:10:00 1 KPrinterType=EPSONTM KPrinter=KITCHEN KPrintList=Y KPrintItem=N
render station-slip-long-p2 C2-1 20:10:00 2 KPrinterType=EPSONTM KPrinter=KITCHEN KPrintList=Y KPrintItem=N
render item-slip A5-3 12:30:00 1 KPrinterType=EPSONTM KPrinter=KITCHEN KPrintList=N KPrintItem=Y
render item-slip-red B1-1 19:05:00 1 KPrinterType=EPSONTM KPrinter=KITCHEN KPrintList=N KPrintItem=Y
render station-raw A5-3 12:30:00 1 BPrinterType=LPT1 BPrintList=Y BPrintItem=N
render togo 外帶-12 11:52:00 1 PrintTOGO=EPSONTM ToGoPrinter=RECEIPT
render pack 外帶-12 11:52:00 1 PrintPack=EPSONTM PackPrinter=RECEIPT
sqlite3 "$db" "INSERT INTO xxPARAM (ParamID, ParamName, ParamValue, Remark) VALUES ('KPLongSize', '', 'Y', '')"
render item-slip-long A5-3 12:30:00 1 KPrinterType=EPSONTM KPrinter=KITCHEN KPrintList=N KPrintItem=Y
