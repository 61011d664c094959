// Embedded objects of text objects in the native format: the one place that turns them into the stored stream and back.
#pragma once

#include <string>

namespace lumvex {

class TQzTextObj;

// An embedded object as the file stores it after its text object's tag.
struct TQzNativeEmbedded {
    std::u16string ClassName;  // the embedded object's class ("type")
    std::string Bytes;         // its saved stream
    bool InPlace = false;      // it has an in-place editor state ("qzinplace-binary")
};

// The embedded object of obj as the file stores it; false when obj has none. Pictures of the
// model are text objects whose properties hold the picture, so they are written with the object's
// properties and have no stream here.
bool QzNativeSaveEmbedded(const TQzTextObj& obj, TQzNativeEmbedded& out);
// Gives obj the embedded object read from a file; false (obj unchanged, why in problem) when the
// class is unknown or the stream does not load.
bool QzNativeLoadEmbedded(TQzTextObj& obj, const TQzNativeEmbedded& data, std::u16string& problem);

}  // namespace lumvex
