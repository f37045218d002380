#pragma once

namespace quillfen {

class DbConnection;
class NameListModel;

// Fills the list from a select of one text column in table order, ordered
// here as its select with "order by" on the collation would order it (ties
// in table order), in proper case. SQLite's sorter would call the collation
// some twenty times per name, where a sort key costs one call.
//
// A null value holds no name and is left out; a failure leaves the list as
// it was.
void fillSortedList(DbConnection &connection, const char *rowsInTableOrder, NameListModel &list);

} // namespace quillfen
