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
// generate --locale: the names of a locale collection, read from
// localeDatabase (the shipped names.db: a per-user copy made by an older
// version lacks the collections).
int runLocaleGenerate(const GenerateRequest &request, const QString &localeDatabase);
int runLocales(const QString &localeDatabase);
int runList(const ListRequest &request, const QString &databaseFile);
// localeDatabase: where import --locale reads the collection from.
int runImport(const ImportRequest &request, const QString &databaseFile, const QString &localeDatabase = QString());

} // namespace quillfen
