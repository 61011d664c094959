// A bounded player for Windows and enhanced metafiles: the drawing records it knows become canvas
// commands mapped into a target rectangle; unknown records are skipped.
#pragma once

#include <string_view>

#include "base/canvas.h"
#include "objects/image_sniff.h"

namespace lumvex {

// Plays the metafile into dest; false when the bytes are no metafile of that format or nothing in
// them could be drawn. At most QzMaxMetafileRecords records are read.
bool QzPlayMetafile(std::string_view bytes, TQzImageFormat format, ICanvas& canvas, const RectF& dest);

// Whether an enhanced metafile holds vector drawing or text records (types 2-8, 41-47, 83-92, 96,
// 97, 108); a Windows metafile is asked the same of its drawing and text records.
bool QzMetafileHasDrawing(std::string_view bytes, TQzImageFormat format);

inline constexpr int QzMaxMetafileRecords = 1000000;

}  // namespace lumvex
