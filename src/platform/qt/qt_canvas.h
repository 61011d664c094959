// The canvas player over QPainter: draws canvas commands as they come or a recorded display list.
#pragma once

#include "base/canvas.h"
#include "base/display_list.h"

class QPainter;

namespace lumvex {

// Plays each command on the painter at once. Glyph runs are drawn with QRawFont from the font
// file the command names (without a file: the font database's face of the family), at exactly
// the positions given (no re-shaping). Unbalanced Restore
// commands are ignored and open Save levels are closed when the canvas is destroyed, so the
// painter leaves in the state it came in.
class QtCanvas final : public ICanvas {
public:
    explicit QtCanvas(QPainter& painter);
    ~QtCanvas() override;
    QtCanvas(const QtCanvas&) = delete;
    QtCanvas& operator=(const QtCanvas&) = delete;

    void Execute(CanvasCommand command) override;
    // Plays a recorded list (without copying its commands).
    void Play(const DisplayList& list);

private:
    void Run(const CanvasCommand& command);

    QPainter& p_;
    int saveDepth_ = 0;
    int blitDepth_ = 0;
};

// Plays the display list on the painter.
void PlayOnPainter(const DisplayList& list, QPainter& painter);

}  // namespace lumvex
