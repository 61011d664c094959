// The devices, measurer and reader registry the word processor's documents share.
#pragma once

#include <memory>

#include "base/device.h"

namespace lumvex {

class TQzRTFDataCollection;

// The environment of every editor document: a 600 dpi printer reference (pages are formatted at
// the printer resolution and scaled for the screen), a 96 dpi logical screen and the font
// measurer over the installed fonts. Created on first use, on the GUI thread.
DeviceEnvironment& QzEditorEnvironment();

// A new empty document with its own tables over that environment, formatted for the printer,
// reading and writing through the default registry.
std::unique_ptr<TQzRTFDataCollection> QzNewEditorDocument();

}  // namespace lumvex
