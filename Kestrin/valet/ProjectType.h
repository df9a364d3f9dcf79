#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// What tells a project's framework: Composer packages (package, framework) and files in the
// project folder (framework, markers, each appended to the folder). The tables carry no
// meaning in their order; it only makes the first hit the same on every run.
const QList<QPair<QString, QString>> &commonProjectDependencies();
const QList<QPair<QString, QString>> &specificProjectDependencies();
const QList<QPair<QString, QStringList>> &projectMarkerFiles();

// The first framework that has a file or folder of its markers in the project folder.
std::optional<QString> detectProjectTypeByFiles(const QString &path);
