#pragma once

#include <QSizeF>
#include <optional>

namespace DesignSystem::Confetti {

// Ten fixed pseudo-random numbers in [0, 1) per piece (k = 1...10), so a burst looks the same on every redraw.
double random(int piece, int k);

// Where piece `index` is drawn `elapsed` seconds into a burst on a canvas of `canvas` points.
struct Piece {
    double x = 0;
    double y = 0;
    double rotationDegrees = 0;
    double opacity = 1;
    int textIndex = 0; // into the burst's list of pieces
    double fontSize = 14;
};

// Whether anything of a burst of `duration` seconds is still drawn `elapsed` seconds in.
bool isDrawing(double elapsed, double duration);

// Nothing while the piece has not started yet, once it has fallen below the canvas, after the burst, or when
// there is nothing to draw (`pieceCount` 0).
std::optional<Piece> piece(int index, double elapsed, QSizeF canvas, double duration, int pieceCount);

} // namespace DesignSystem::Confetti
