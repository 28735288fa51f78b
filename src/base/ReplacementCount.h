#pragma once
// What every replacement (in the editor, by regular expression, over a
// folder tree) says in the status bar when it is done.
#include <QString>

#include <cstddef>

inline QString ReplacementCount(std::size_t replacements, std::size_t files)
{
    const auto counted = [](std::size_t n, const char* one, const char* many) {
        return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
    };
    return counted(replacements, "replacement", "replacements") + QStringLiteral(" in ")
        + counted(files, "file", "files");
}
