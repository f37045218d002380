#pragma once

#include <QString>

namespace quillfen {

struct GenerateRequest;
struct ImportRequest;
struct ListRequest;

// Each returns the exit status and writes its own messages to standard error.
// figuresFallback: a database to take the Census figures from when the one
// in use was made before it held them (the shipped names.db).
int runGenerate(const GenerateRequest &request, const QString &databaseFile,
                const QString &figuresFallback = QString());
int runList(const ListRequest &request, const QString &databaseFile);
int runImport(const ImportRequest &request, const QString &databaseFile);

} // namespace quillfen
