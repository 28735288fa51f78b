#pragma once
// Metafiles (WMF, EMF) drawn onto a picture: a WMF file is played by libwmf
// through a device layer of ours, an EMF file by our own player. Both draw
// with a QPainter, the metafile's frame filling the size they are given.
// Records a player does not know are skipped; a damaged file throws
// codecs::CodecError, and nothing is read outside the bytes given.
#include "platform/codecs/Codecs.h"

#include <QSize>

class QPainter;

namespace codecs {

enum class MetafileKind { Wmf, Emf };

// The metafile's picture size in pixels at 96 dots an inch.
QSize metafileSize(MetafileKind kind, Bytes file);

// Draws the metafile with `painter`, its frame scaled to (0, 0) - `size`.
// What it does not paint stays as it was.
void playMetafile(MetafileKind kind, Bytes file, QPainter& painter, QSize size);

} // namespace codecs
