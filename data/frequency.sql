-- The Census figures of the built-in names, for weighted draws. A table of its
-- own beside the name tables: list is 'male', 'female' or 'last'; percent and
-- cumulative are in thousandths of a percent (1.006 % is 1006), whole numbers
-- so that every machine weighs the names alike.
CREATE TABLE system_namefrequency (
    list TEXT NOT NULL CHECK (list IN ('male', 'female', 'last')),
    name TEXT NOT NULL,
    percent INTEGER NOT NULL CHECK (percent >= 0),
    cumulative INTEGER NOT NULL CHECK (cumulative >= 0),
    rank INTEGER NOT NULL
);
-- A weighted run reads the listed names from the first index alone and finds
-- the end of each list by the second, without going through the tail of
-- names rounded to 0.000 (ranks run 1, 2, ... down each list).
CREATE INDEX system_namefrequency_percent ON system_namefrequency (list, percent, cumulative, name);
CREATE INDEX system_namefrequency_rank ON system_namefrequency (list, rank);
