#pragma once

#include <QString>

namespace quillfen {

struct GenerateRequest;
struct ImportRequest;
struct ListRequest;

// Each returns the exit status and writes its own messages to standard error.
int runGenerate(const GenerateRequest &request, const QString &databaseFile);
int runList(const ListRequest &request, const QString &databaseFile);
int runImport(const ImportRequest &request, const QString &databaseFile);

} // namespace quillfen
