/*
 * Prints one stored name list, first names or last names as requested, to standard output with one
 * name a line. runList fills both lists from the database for the request's source and gender,
 * then writes the chosen one through the plain text writer. Any failure prints its message and
 * returns 1.
 */
#include "cli/commandline.h"
#include "platform/failure.h"
#include "cli/generatecommand.h"
#include "cli/generaterun.h"
#include "namestore/namelistmodel.h"
#include "export/namewriter.h"
#include "export/output.h"

#include <cstdio>

namespace quillfen {

int runList(const ListRequest &request, const QString &databaseFile)
{
    NameListModel firstNames;
    NameListModel lastNames;
    try {
        refillNameLists(databaseFile, request.source, request.gender, firstNames, lastNames);
    } catch (const Failure &failure) {
        printError(failure.description());
        return 1;
    }
    // The one fill call loads both models, although only one of them is written.
    const NameRows &rows = request.kind == ImportKind::FirstNames ? firstNames.rows() : lastNames.rows();
    try {
        const std::unique_ptr<Output> out = Output::standardOutput();
        // The writer is set up for a single name with no middle name, so each row goes out as it
        // is.
        auto writer = makeTextWriter(*out, NamePart::FirstOnly, false);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QByteArray name = rows.at(i).toUtf8();
            writer->write(std::string_view(name.constData(), size_t(name.size())), {});
        }
        // The writer ends its writing into out before out is committed.
        writer->finish();
        out->commit();
    } catch (const Failure &failure) {
        printError(failure.description());
        return 1;
    }
    return 0;
}

} // namespace quillfen
