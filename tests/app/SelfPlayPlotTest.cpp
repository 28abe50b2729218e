// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "app/SelfPlayPlot.h"
#include "store/TempDir.h"

namespace salvo {
namespace {

// Reads back a written PNG; the pixel's colour in 0..1.
class Picture {
public:
    // Cairo hands back an error surface instead of null when the file can't be loaded, so the
    // destructor needs no check and Read() can ask for the status.
    explicit Picture(const std::string& path)
        : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Picture() { cairo_surface_destroy(surface_); }
    [[nodiscard]] bool Read() const {
        return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
    }
    [[nodiscard]] int Width() const { return cairo_image_surface_get_width(surface_); }
    [[nodiscard]] int Height() const { return cairo_image_surface_get_height(surface_); }
    [[nodiscard]] PlotColour At(int x, int y) const {
        // Cairo may hold back drawing, so it must be flushed before the pixels are read directly.
        cairo_surface_flush(surface_);
        // Rows may be padded, so the step from one to the next is the stride in bytes, not four
        // times the width.
        const unsigned char* row =
            cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        // Each pixel is a 32-bit word in the machine's byte order, with red in bits 16 to 23, so
        // the shifts hold on any machine. 0x00ff8000 gives red 1.0, green about 0.5 and blue 0;
        // the top byte is ignored.
        const auto pixel = *reinterpret_cast<const std::uint32_t*>(row + 4 * x);
        return {((pixel >> 16) & 0xff) / 255.0, ((pixel >> 8) & 0xff) / 255.0,
                (pixel & 0xff) / 255.0};
    }

private:
    cairo_surface_t* surface_;
};

// 0.05 allows each channel to be off by up to 12 of 255 steps.
bool Near(PlotColour a, PlotColour b) {
    return std::abs(a.r - b.r) < 0.05 && std::abs(a.g - b.g) < 0.05 && std::abs(a.b - b.b) < 0.05;
}

// Each level's mean is a line of its colour at its number of moves, above the bars.
TEST(SelfPlayPlotTest, PngHasItsSizeAndEachMeanInItsColour) {
    store::TempDir dir;
    const std::string path = (dir.Path() / "moves.png").string();
    // The means are 336 / 5 = 67.2 for Easy and 190 / 5 = 38 for Hard, far enough apart for 52 to
    // lie clear of both.
    const std::vector<MovesSeries> series = {{"Easy", {60, 62, 64, 70, 80}},
                                             {"Hard", {30, 34, 40, 41, 45}}};
    ASSERT_EQ(WriteMovesPlot(path, series), "");
    Picture picture(path);
    ASSERT_TRUE(picture.Read());
    const PlotFrame frame = FrameFor(series);
    EXPECT_EQ(picture.Width(), frame.width);
    EXPECT_EQ(picture.Height(), frame.height);
    // The frame has to take in the extremes over both series: 30 comes from Hard, 80 from Easy.
    EXPECT_LE(frame.fewestMoves, 30);
    EXPECT_GE(frame.mostMoves, 80);
    // Just below the top of the plot: only the mean lines reach that high, dashes aside.
    for (std::size_t s = 0; s < series.size(); ++s) {
        const std::vector<int>& moves = series[s].moves;
        const double mean =
            std::accumulate(moves.begin(), moves.end(), 0.0) / static_cast<double>(moves.size());
        const int x = static_cast<int>(frame.X(mean));
        int coloured = 0;
        // Counts down the column instead of testing one pixel, as any single row may fall into a
        // gap between dashes.
        for (int y = static_cast<int>(frame.top) + 2; y < frame.height / 2; ++y)
            coloured += Near(picture.At(x, y), SeriesColour(s)) ? 1 : 0;
        EXPECT_GT(coloured, 20) << series[s].label << " mean at x " << x;
        // Halfway between the two means there is no line.
        const int between = static_cast<int>(frame.X(52.0));
        // Runs once for each series, so the spot is checked against both colours.
        EXPECT_FALSE(Near(picture.At(between, static_cast<int>(frame.top) + 5), SeriesColour(s)));
    }
}

TEST(SelfPlayPlotTest, RefusesOtherFormatsAndUnwritablePlaces) {
    const std::vector<MovesSeries> series = {{"Hard", {40, 45}}};
    // The result is an error text and empty means success; a refused format must also name the
    // endings that are accepted.
    EXPECT_NE(WriteMovesPlot("/tmp/moves.pdf", series).find(".svg or .png"), std::string::npos);
    EXPECT_NE(WriteMovesPlot("/no/such/folder/moves.png", series), "");
    EXPECT_NE(WriteMovesPlot("/no/such/folder/moves.svg", series), "");
}

}  // namespace
}  // namespace salvo
