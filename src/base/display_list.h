// A display list: painting recorded as canvas commands, replayed on any canvas or printed as text.
#pragma once

#include <string>
#include <vector>

#include "base/canvas.h"

namespace lumvex {

class DisplayList {
public:
    void Append(CanvasCommand c) { commands_.push_back(std::move(c)); }
    const std::vector<CanvasCommand>& Commands() const { return commands_; }
    std::size_t Size() const { return commands_.size(); }
    bool Empty() const { return commands_.empty(); }
    void Clear() { commands_.clear(); }

private:
    std::vector<CanvasCommand> commands_;
};

// A canvas that records every command into a display list it owns.
class RecordingCanvas final : public ICanvas {
public:
    void Execute(CanvasCommand command) override { list_.Append(std::move(command)); }
    const DisplayList& List() const { return list_; }
    DisplayList Take() { return std::move(list_); }

private:
    DisplayList list_;
};

// Sends every command of the list to the canvas, in order.
void PlayDisplayList(const DisplayList& list, ICanvas& canvas);

// How much the text player prints of a glyph run.
enum class TGlyphDumpMode { gdFirstOrigin, gdAllPositions };

// The text player: one line per command, numbers with at most two decimals, colours as #rrggbb
// (#rrggbbaa when not opaque), texts in double quotes as UTF-8. Blits print their source
// rectangle and the buffer's commands indented below them.
std::string DumpDisplayList(const DisplayList& list, TGlyphDumpMode mode = TGlyphDumpMode::gdFirstOrigin);

}  // namespace lumvex
