#pragma once

namespace quillfen::statements {

// Each list sorted by SQLite, with the column it reads.
inline constexpr const char *selectUserFirstNamesSorted = "select * from user_firstname order by firstname";
inline constexpr const char *selectUserLastNamesSorted = "select * from user_lastname order by lastname";
inline constexpr const char *selectBuiltInLastNamesSorted = "select * from system_lastname order by Last";
inline constexpr const char *selectBuiltInFirstNamesSorted =
    "select distinct mfirst as firstname from system_mfirstname union "
    "select distinct ffirst as firstname from system_ffirstname order by firstname";
inline constexpr const char *selectBuiltInMaleFirstNamesSorted =
    "select distinct mfirst from system_mfirstname order by mfirst";
inline constexpr const char *selectBuiltInFemaleFirstNamesSorted =
    "select distinct ffirst from system_ffirstname order by ffirst";

// The rows of the first three in table order, for the lists that are ordered
// in the program on the collation's sort keys: the same order as those selects
// give, names equal to the collation in table order as SQLite's sorter keeps
// them. The first two are also what a clear of a user list takes away.
inline constexpr const char *selectUserFirstNames = "select firstname from user_firstname";
inline constexpr const char *selectUserLastNames = "select lastname from user_lastname";
inline constexpr const char *selectBuiltInLastNames = "select Last from system_lastname";

// Inserts take the name, cut to 50 characters, as their one parameter. Built-in
// first names always go to the female table; the male one is for undo.
inline constexpr const char *insertBuiltInFemaleFirstName = "insert into system_ffirstname (Ffirst) values (?)";
inline constexpr const char *insertUserFirstName = "insert into user_firstname (firstname) values (?)";
inline constexpr const char *insertBuiltInLastName = "insert into system_lastname ([Last]) values (?)";
inline constexpr const char *insertUserLastName = "insert into user_lastname (lastname) values (?)";
inline constexpr const char *insertBuiltInMaleFirstName = "insert into system_mfirstname (Mfirst) values (?)";

// Deletes take the text a list shows. They remove every row equal to it
// without regard to case, duplicates included, and every row that the list
// shows as that text even where the collation tells the letters apart
// (ılgaz is shown as Ilgaz). Run them through deleteListedName.
inline constexpr const char *deleteBuiltInMaleFirstName =
    "delete from system_mfirstname where Mfirst=?1 or propercase(Mfirst)=?1";
inline constexpr const char *deleteBuiltInFemaleFirstName =
    "delete from system_ffirstname where Ffirst=?1 or propercase(Ffirst)=?1";
inline constexpr const char *deleteBuiltInLastName = "delete from system_lastname where Last=?1 or propercase(Last)=?1";
inline constexpr const char *deleteUserFirstNames = "delete from user_firstname";
inline constexpr const char *deleteUserLastNames = "delete from user_lastname";

// Undo of a delete: the rows it is about to remove, as stored.
inline constexpr const char *selectMatchingBuiltInMaleFirstNames =
    "select Mfirst from system_mfirstname where Mfirst=?1 or propercase(Mfirst)=?1";
inline constexpr const char *selectMatchingBuiltInFemaleFirstNames =
    "select Ffirst from system_ffirstname where Ffirst=?1 or propercase(Ffirst)=?1";
inline constexpr const char *selectMatchingBuiltInLastNames =
    "select Last from system_lastname where Last=?1 or propercase(Last)=?1";

} // namespace quillfen::statements
