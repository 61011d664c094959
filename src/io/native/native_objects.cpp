// Embedded objects of text objects in the native format.
#include "io/native/native_objects.h"

#include "document/text_obj.h"

namespace lumvex {

bool QzNativeSaveEmbedded(const TQzTextObj& obj, TQzNativeEmbedded& out) {
    (void)obj;
    out = {};
    return false;  // no object of the model carries an object stream yet
}

bool QzNativeLoadEmbedded(TQzTextObj& obj, const TQzNativeEmbedded& data, std::u16string& problem) {
    (void)obj;
    problem = u"An embedded object of class \"" + data.ClassName + u"\" is not supported and was left out";
    return false;
}

}  // namespace lumvex
