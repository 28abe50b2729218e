// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "app/SelfPlayPlot.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <numeric>

namespace salvo {

namespace {

// Draws histograms of moves per game with cairo and writes them to an SVG or PNG file.
// WriteMovesPlot gets a frame from FrameFor, opens the surface that suits the extension and lets
// Draw paint all series on it. PlotFrame::X is the one mapping from moves to pixels, shared by
// bars, ticks and mean lines, so these stay aligned. SeriesColour ties a series' bars, mean line
// and legend together by its index.
constexpr PlotColour kColours[] = {{0.12, 0.47, 0.71},
                                   {0.85, 0.37, 0.01},
                                   {0.17, 0.63, 0.17},
                                   {0.84, 0.15, 0.16},
                                   {0.58, 0.40, 0.74}};

double Mean(const std::vector<int>& moves) {
    if (moves.empty()) return 0.0;
    return std::accumulate(moves.begin(), moves.end(), 0.0) / static_cast<double>(moves.size());
}

void Text(cairo_t* cr, double x, double y, const std::string& text, double size, bool centred) {
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // Centres the visible ink, which starts x_bearing to the right of the pen. With x 100, width
    // 20 and bearing 2 the pen starts at 88 and the ink covers 90 to 110.
    cairo_move_to(cr, centred ? x - extents.width / 2.0 - extents.x_bearing : x, y);
    cairo_show_text(cr, text.c_str());
}

void Draw(cairo_t* cr, const PlotFrame& frame, const std::vector<MovesSeries>& series) {
    const double plotWidth = frame.width - frame.left - frame.right;
    const double plotHeight = frame.height - frame.top - frame.bottom;
    const double baseline = frame.height - frame.bottom;
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

    // Each series as the share of its games that took each number of moves, so runs of
    // different sizes compare.
    std::vector<std::map<int, double>> shares(series.size());
    double highest = 0.0;
    for (std::size_t s = 0; s < series.size(); ++s) {
        for (int moves : series[s].moves) shares[s][moves] += 1.0;
        // Games of 40, 40, 41 and 45 moves give shares of 0.5, 0.25 and 0.25. A series without
        // games has an empty map, so the division by its size is never reached. The highest share
        // is taken over all series, which puts them on one vertical scale.
        for (auto& [moves, share] : shares[s]) {
            share /= static_cast<double>(series[s].moves.size());
            highest = std::max(highest, share);
        }
    }
    // With no games at all this avoids dividing zero by zero below, and the side axis runs to
    // 100%.
    if (highest <= 0.0) highest = 1.0;
    // Both ends of the range have a bar, hence the plus one.
    const double barWidth = plotWidth / (frame.mostMoves - frame.fewestMoves + 1);

    // A light fill and a solid outline per series, so overlapping levels stay apart.
    for (std::size_t s = 0; s < series.size(); ++s) {
        const PlotColour colour = SeriesColour(s);
        cairo_move_to(cr, frame.X(frame.fewestMoves) - barWidth / 2.0, baseline);
        // Visits each number of moves in the frame, also those no game took, so that the outline
        // drops to the baseline there instead of bridging the gap.
        for (int moves = frame.fewestMoves; moves <= frame.mostMoves; ++moves) {
            const auto found = shares[s].find(moves);
            const double share = found == shares[s].end() ? 0.0 : found->second;
            const double y = baseline - share / highest * plotHeight;
            cairo_line_to(cr, frame.X(moves) - barWidth / 2.0, y);
            cairo_line_to(cr, frame.X(moves) + barWidth / 2.0, y);
        }
        cairo_line_to(cr, frame.X(frame.mostMoves) + barWidth / 2.0, baseline);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, series.size() > 1 ? 0.2 : 0.5);
        // Keeps the path for the outline; a plain fill would clear it and leave the stroke nothing
        // to draw.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }

    // Axes, with moves along the bottom and the share of games up the side.
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, frame.left, frame.top);
    cairo_line_to(cr, frame.left, baseline);
    cairo_line_to(cr, frame.width - frame.right, baseline);
    cairo_stroke(cr);
    const int step = (frame.mostMoves - frame.fewestMoves) > 50 ? 10 : 5;
    // Rounds the first tick up to a multiple of the step. For a frame from 35 to 95 the step is 10
    // and the first tick is (35 + 9) / 10 * 10 = 40.
    for (int moves = (frame.fewestMoves + step - 1) / step * step; moves <= frame.mostMoves;
         moves += step) {
        cairo_move_to(cr, frame.X(moves), baseline);
        cairo_line_to(cr, frame.X(moves), baseline + 5.0);
        cairo_stroke(cr);
        Text(cr, frame.X(moves), baseline + 20.0, std::to_string(moves), 12.0, true);
    }
    for (int tick = 0; tick <= 4; ++tick) {
        // The ticks are quarters of the highest share, not of 100%: a highest share of 0.08 gives
        // labels from 0.0% to 8.0% in steps of 2.0%.
        const double y = baseline - plotHeight * tick / 4.0;
        cairo_move_to(cr, frame.left - 5.0, y);
        cairo_line_to(cr, frame.left, y);
        cairo_stroke(cr);
        char label[16];
        std::snprintf(label, sizeof label, "%.1f%%", highest * 100.0 * tick / 4.0);
        Text(cr, 8.0, y + 4.0, label, 11.0, false);
    }
    Text(cr, frame.left + plotWidth / 2.0, frame.height - 15.0, "moves per game", 13.0, true);
    std::size_t games = 0;
    for (const MovesSeries& one : series) games += one.moves.size();
    Text(cr, frame.width / 2.0, 28.0,
         "Salvo self-play: moves per game, " + std::to_string(games) + " games", 16.0, true);

    // Each mean as a dashed line across the plot, with the legend beside it.
    const double dash[] = {6.0, 4.0};
    for (std::size_t s = 0; s < series.size(); ++s) {
        const PlotColour colour = SeriesColour(s);
        const double mean = Mean(series[s].moves);
        cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
        cairo_set_line_width(cr, 2.0);
        cairo_set_dash(cr, dash, 2, 0.0);
        // The mean is passed with its fraction, so the line can fall between the centres of two
        // bars.
        cairo_move_to(cr, frame.X(mean), frame.top);
        cairo_line_to(cr, frame.X(mean), baseline);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0.0);
        char legend[96];
        // A label too long for the buffer is cut off, not written past its end.
        std::snprintf(legend, sizeof legend, "%s: %zu games, mean %.1f", series[s].label.c_str(),
                      series[s].moves.size(), mean);
        cairo_rectangle(cr, frame.width - frame.right - 230.0, frame.top + 8.0 + 20.0 * s, 12.0,
                        12.0);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        Text(cr, frame.width - frame.right - 212.0, frame.top + 18.0 + 20.0 * s, legend, 12.0,
             false);
    }
}

}  // namespace

double PlotFrame::X(double moves) const {
    // Never below 1, so a frame with its ends reversed does not divide by zero.
    const double span = std::max(1, mostMoves - fewestMoves + 1);
    // The half puts the result at the middle of the bar. In the default frame 50 moves lie at 70 +
    // 50.5 / 101 * 860 = 500.
    return left + (moves - fewestMoves + 0.5) / span * (width - left - right);
}

PlotFrame FrameFor(const std::vector<MovesSeries>& series) {
    PlotFrame frame;
    // The search starts with the two ends reversed, so they stay reversed only if there is no
    // game, and the default frame of 0 to 100 is returned. A lowest value above 100 is not
    // recorded; the axis then starts at 100.
    int fewest = 100;
    int most = 0;
    for (const MovesSeries& one : series) {
        for (int moves : one.moves) {
            fewest = std::min(fewest, moves);
            most = std::max(most, moves);
        }
    }
    if (most < fewest) return frame;
    // Whole fives around the games, so the ticks land on round numbers.
    frame.fewestMoves = std::max(0, fewest / 5 * 5);
    // Adding 4 before the division rounds up, while a multiple of five stays as it is. Games of 38
    // to 83 moves give a frame from 35 to 85.
    frame.mostMoves = (most + 4) / 5 * 5;
    return frame;
}

PlotColour SeriesColour(std::size_t index) {
    // The colours repeat after the last one: index 5 gets the first colour again.
    return kColours[index % (sizeof kColours / sizeof kColours[0])];
}

std::string WriteMovesPlot(const std::string& path, const std::vector<MovesSeries>& series) {
    const PlotFrame frame = FrameFor(series);
    const std::string extension = std::filesystem::path(path).extension().string();
    // Only all-lower or all-upper extensions are accepted, so ".Png" is refused. This is settled
    // before a surface is made, as the SVG surface is bound to the output path from its creation.
    const bool png = extension == ".png" || extension == ".PNG";
    if (!png && extension != ".svg" && extension != ".SVG")
        return "the plot file must end in .svg or .png: " + path;
    cairo_surface_t* surface =
        png ? cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame.width, frame.height)
            : cairo_svg_surface_create(path.c_str(), frame.width, frame.height);
    // Cairo reports a failed creation through the status of the surface it returns, not through a
    // null pointer, so the surface is destroyed on this path as well.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        const std::string error = cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return "cannot write " + path + ": " + error;
    }
    cairo_t* cr = cairo_create(surface);
    Draw(cr, frame, series);
    cairo_destroy(cr);
    cairo_status_t status = cairo_surface_status(surface);
    // The PNG is drawn in memory and written here, before the finish below, after which the
    // surface can no longer be used as a source.
    if (png && status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_write_to_png(surface, path.c_str());
    // Finishing writes the rest of an SVG.
    cairo_surface_finish(surface);
    // An earlier error is kept; the surface is asked again only if all went well so far, to catch
    // a failure while finishing.
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        return "cannot write " + path + ": " + cairo_status_to_string(status);
    return {};
}

}  // namespace salvo
