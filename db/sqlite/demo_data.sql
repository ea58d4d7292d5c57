-- Demo data of the embedded database that depends on the kind; load ../demo_data.sql first.

-- Store databases are SQLite files beside the main one, named by the store's CompNo.
INSERT INTO ID_APSYS (APID, APName, adocntstr, dbpwd) VALUES
  ('VQ', '門市系統', 'Provider=SQLite;Data Source=data/[DBNAME].db', '');
