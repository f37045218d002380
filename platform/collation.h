#pragma once

#include <QStringView>

#include <string>

struct sqlite3;
struct UCollator;

namespace quillfen {

// Orders two UTF-8 texts as a reader expects, by the Unicode root collation:
// letters compare without regard to case but with regard to accents.
// Registered on every connection as the collation "UNOCASE"; a failure to
// load the collation library is a DatabaseFailure.
int compareNoCase(const char *a, int aBytes, const char *b, int bBytes);
// Appends the same collation's sort key of the text, without its closing NUL:
// two keys compared bytewise (a key before any longer key it begins) order
// their texts as compareNoCase does, for a sort that runs the library once
// per text instead of once per comparison.
void appendSortKey(std::string &keys, QStringView text);
void registerCollation(sqlite3 *db);
// Whether the text's sort key stays the same whatever the case of its
// characters (each mapped to its simple upper or lower case): true for
// texts of characters below U+0250 that the collation tells from their other
// case past the secondary level only, learned from the library at first use.
bool caseKeepsSortKey(QStringView text);

// The same sort keys, made by a collator of its own: threads that make keys
// at the same time each use their own maker.
class SortKeyMaker
{
public:
    SortKeyMaker();
    ~SortKeyMaker();
    SortKeyMaker(const SortKeyMaker &) = delete;
    SortKeyMaker &operator=(const SortKeyMaker &) = delete;

    void append(std::string &keys, QStringView text) const;

private:
    UCollator *m_collator = nullptr;
};

} // namespace quillfen
