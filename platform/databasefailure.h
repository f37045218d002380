#pragma once

#include "platform/failure.h"

namespace quillfen {

// A failure of the database engine, with its message and result code.
class DatabaseFailure : public Failure
{
public:
    DatabaseFailure(QString description, int code) : Failure(std::move(description)), m_code(code) { }
    int code() const noexcept { return m_code; }
    // True for failures of the file or the connection itself (missing,
    // read-only, full, corrupt, locked): every later statement would fail too.
    bool repeats() const noexcept;
    // True when another connection holds the database: a failure of the
    // first write of a transaction, whatever it writes.
    bool locked() const noexcept;
    // True when the disk (or the database's size limit) is full.
    bool full() const noexcept;
    // True when a statement names a table or column the database lacks: a
    // file made before them, not a failing one.
    bool missingObject() const noexcept;

private:
    int m_code;
};

} // namespace quillfen
