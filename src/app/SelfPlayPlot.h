// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <vector>

namespace salvo {

// The moves of every game of one self-play run at one level.
struct MovesSeries {
    std::string label;
    std::vector<int> moves;
};

// Where the plot puts things, so that a reader (or a test) can find them: the picture's size and
// the horizontal pixel of a number of moves.
struct PlotFrame {
    int width = 960;
    int height = 540;
    double left = 70.0;
    double right = 30.0;
    double top = 60.0;
    double bottom = 60.0;
    int fewestMoves = 0;
    int mostMoves = 100;

    [[nodiscard]] double X(double moves) const;
};

// The frame that fits the series: its moves axis spans every game.
[[nodiscard]] PlotFrame FrameFor(const std::vector<MovesSeries>& series);

// The colour of the n-th series, red, green, blue in 0..1.
struct PlotColour {
    double r, g, b;
};
[[nodiscard]] PlotColour SeriesColour(std::size_t index);

// Draws the distribution of moves per game, one histogram per series in its colour with its
// mean marked, as SVG or PNG by the file's extension. Returns the error, empty on success.
[[nodiscard]] std::string WriteMovesPlot(const std::string& path,
                                         const std::vector<MovesSeries>& series);

}  // namespace salvo
