// The embedded-object classes of this build, entered into the object registry once.
#pragma once

namespace lumvex {

// Registers the image class (also as the default image class); later calls do nothing.
void QzRegisterObjectClasses();

}  // namespace lumvex
