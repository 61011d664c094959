// Registration of the embedded-object classes.
#include "objects/object_classes.h"

#include <mutex>

#include "objects/qz_image.h"

namespace lumvex {

void QzRegisterObjectClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterQzObject(&QzImageClass());
        SetQzDefaultImageClass(&QzImageClass());
    });
}

}  // namespace lumvex
