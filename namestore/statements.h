#pragma once

namespace quillfen::statements {

// The selects of the list refill, each with the column it reads.
inline constexpr const char *S1 = "select * from user_firstname order by firstname";
inline constexpr const char *S2 = "select * from user_lastname order by lastname";
inline constexpr const char *S3 = "select * from system_lastname order by Last";
inline constexpr const char *S4 = "select distinct mfirst as firstname from system_mfirstname union "
                                  "select distinct ffirst as firstname from system_ffirstname order by firstname";
inline constexpr const char *S5 = "select distinct mfirst from system_mfirstname order by mfirst";
inline constexpr const char *S6 = "select distinct ffirst from system_ffirstname order by ffirst";

// Inserts take the name, cut to 50 characters, as their one parameter. Built-in
// first names always go to the female table.
inline constexpr const char *I1 = "insert into system_ffirstname (Ffirst) values (?)";
inline constexpr const char *I2 = "insert into user_firstname (firstname) values (?)";
inline constexpr const char *I3 = "insert into system_lastname ([Last]) values (?)";
inline constexpr const char *I4 = "insert into user_lastname (lastname) values (?)";

// Deletes take the text a list shows. They remove every row equal to it
// without regard to case, duplicates included, and every row that the list
// shows as that text even where the collation tells the letters apart
// (ılgaz is shown as Ilgaz). Run them through deleteListedName.
inline constexpr const char *D1 = "delete from system_mfirstname where Mfirst=?1 or propercase(Mfirst)=?1";
inline constexpr const char *D2 = "delete from system_ffirstname where Ffirst=?1 or propercase(Ffirst)=?1";
inline constexpr const char *D3 = "delete from system_lastname where Last=?1 or propercase(Last)=?1";
inline constexpr const char *D4 = "delete from user_firstname";
inline constexpr const char *D5 = "delete from user_lastname";

} // namespace quillfen::statements
