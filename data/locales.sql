-- The locale name collections of data/locales/, in tables of their own beside
-- the name tables; nothing in the windows reads them. Locale codes whose data
-- is the same share one collection, named after the first of them (en_US and
-- en_CA use en's). Texts compare as written (binary), since these names keep
-- the collection's spelling.
CREATE TABLE locale (
    code TEXT PRIMARY KEY,
    collection TEXT NOT NULL,
    -- The source's own names for it: "German (Austria)", "Deutsch (Österreich)".
    title TEXT NOT NULL,
    endonym TEXT NOT NULL,
    -- '' where the source names none.
    language TEXT NOT NULL,
    country TEXT NOT NULL,
    variant TEXT NOT NULL,
    script TEXT NOT NULL,
    direction TEXT NOT NULL CHECK (direction IN ('ltr', 'rtl'))
) WITHOUT ROWID;
-- One name a row. Sex 'generic' is the list for when no sex is asked (for first
-- names often the names used for both); a locale whose surnames agree with
-- the sex has 'female' and 'male' surname lists. Position counts from 0 down
-- each list in the committed file's order, so an index drawn from a seed gives
-- the same name on every machine; the key keeps each list together in order.
CREATE TABLE locale_name (
    collection TEXT NOT NULL,
    part TEXT NOT NULL CHECK (part IN ('first', 'middle', 'last', 'prefix', 'suffix')),
    sex TEXT NOT NULL CHECK (sex IN ('generic', 'female', 'male')),
    position INTEGER NOT NULL CHECK (position >= 0),
    name TEXT NOT NULL CHECK (length(name) > 0),
    PRIMARY KEY (collection, part, sex, position)
) WITHOUT ROWID;
-- How a name is written. Kind 'name' is a full name: the text between
-- {{prefix}}, {{firstName}}, {{middleName}}, {{lastName}} and {{suffix}} gives
-- the order and the separators ({{lastName}}{{firstName}} for zh_CN). Kind
-- 'last' makes one surname of its sex: {{lastName}} is one entry of that sex's
-- surname list ({{lastName}}-{{lastName}} for a double-barrelled one). A
-- pattern is drawn in proportion to its weight among those of its kind and sex.
CREATE TABLE locale_pattern (
    collection TEXT NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('name', 'last')),
    sex TEXT NOT NULL CHECK (sex IN ('generic', 'female', 'male')),
    position INTEGER NOT NULL CHECK (position >= 0),
    weight INTEGER NOT NULL CHECK (weight > 0),
    pattern TEXT NOT NULL,
    PRIMARY KEY (collection, kind, sex, position)
) WITHOUT ROWID;
