-- Demo data for PostgreSQL that depends on the kind; load ../demo_data.sql first.

-- Store databases live on the same server, named by the store's CompNo; the password clause
-- (PWD=) is added by the server from dbpwd.
INSERT INTO ID_APSYS (APID, APName, adocntstr, dbpwd) VALUES
  ('VQ', '門市系統', 'Provider=PostgreSQL;Data Source=127.0.0.1;Port=5432;Initial Catalog=[DBNAME];User ID=tcpsrv', '');
