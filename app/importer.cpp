/*
 * Imports one name file through importNameFile and turns its report into what the user sees: each
 * failing step the import names becomes an error box under that step's number, and a missing file
 * becomes a "File not found" box.
 */
#include "app/importer.h"

#include "platform/dialogs.h"
#include "frame/errorbox.h"
#include "namestore/nameimport.h"
#include "frame/services.h"

namespace quillfen {

void FileToListview(Services &services, QWidget *owner, const QString &path, ImportKind kind, NameSource source)
{
    Operation op(services, owner, errorTag(QStringLiteral("Main"), QStringLiteral("FileToListview")));
    const ImportReport report =
        importNameFile(services.databaseFile, path, kind, source, [&](int line, const QString &description) {
            // Throwing inside op.step hands the import's own line number and description to the
            // Operation, which shows them as it does for its own steps.
            op.step(line, [&] { throw Failure(description); });
        });
    if (!report.found) {
        op.step(196, [&] {
            services.dialogs->messageBox(owner, QStringLiteral("File not found"), MessageIcon::None,
                                         services.applicationTitle);
        });
    }
}

} // namespace quillfen
