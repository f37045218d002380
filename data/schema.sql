-- The name database. One text column a table, no keys: a table may hold the
-- same name any number of times. UNOCASE is the Unicode root collation without
-- regard to case but with regard to accents (the program registers it on each
-- connection): equality, DISTINCT and UNION treat JOHN, john and John as one
-- name and Zoe and Zoë as two, and ORDER BY sorts É with E and ß with ss.
CREATE TABLE system_mfirstname (Mfirst TEXT COLLATE UNOCASE CHECK (length(Mfirst) <= 50));
CREATE TABLE system_ffirstname (Ffirst TEXT COLLATE UNOCASE CHECK (length(Ffirst) <= 50));
CREATE TABLE system_lastname ("Last" TEXT COLLATE UNOCASE CHECK (length("Last") <= 50));
CREATE TABLE user_firstname (firstname TEXT COLLATE UNOCASE CHECK (length(firstname) <= 50));
CREATE TABLE user_lastname (lastname TEXT COLLATE UNOCASE CHECK (length(lastname) <= 50));

