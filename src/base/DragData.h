#pragma once
// Drags between the program's own controls carry their source control's name
// (such as "scriptbox" or "filebox"), and a path or a text, in one private MIME type.
#include <QMimeData>

#include <string>

namespace DragData {

inline const char* kMimeType = "application/x-quorvel-drag";

// A new drag payload; the caller gives it to QDrag.
QMimeData* Make(const std::string& source, const std::string& path, const std::string& text = {});
std::string SourceOf(const QMimeData* data);
std::string PathOf(const QMimeData* data);
std::string TextOf(const QMimeData* data);

} // namespace DragData
