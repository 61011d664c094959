// The process-wide image codec slot.
#include "base/image_codec.h"

#include <atomic>

namespace lumvex {

namespace {
std::atomic<IQzImageCodec*> gCodec{nullptr};
}

IQzImageCodec* QzImageCodec() { return gCodec.load(); }
void SetQzImageCodec(IQzImageCodec* codec) { gCodec.store(codec); }

}  // namespace lumvex
