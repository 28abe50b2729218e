// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/XvfbChild.h"
#include "support/TestPaths.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace salvo {
namespace {

namespace fs = std::filesystem;

// The colours the scene gives its panels, buttons, tiles and pins, as they come out of the
// renderer (unlit ones exactly, lit and translucent ones as measured on the default view).
struct Colour {
    int r, g, b;
};
constexpr Colour kButton{18, 77, 153};
constexpr Colour kDangerButton{153, 31, 20};
constexpr Colour kTile{37, 102, 180};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    [[nodiscard]] int CountNear(Colour colour, int tolerance) const {
        int found = 0;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
            if (std::abs(rgb[i] - colour.r) <= tolerance &&
                std::abs(rgb[i + 1] - colour.g) <= tolerance &&
                std::abs(rgb[i + 2] - colour.b) <= tolerance)
                ++found;
        return found;
    }

    template <typename Match>
    [[nodiscard]] int Count(Match match) const {
        int found = 0;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
            if (match(rgb[i], rgb[i + 1], rgb[i + 2])) ++found;
        return found;
    }

    // Pixels of the rectangle [x0, x1) x [y0, y1) whose colour passes the test.
    template <typename Match>
    [[nodiscard]] int CountIn(int x0, int y0, int x1, int y1, Match match) const {
        int found = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
                if (match(rgb[i], rgb[i + 1], rgb[i + 2])) ++found;
            }
        return found;
    }

    // Variance of the grey level: a blank or single-colour picture has next to none.
    [[nodiscard]] double GreyVariance() const {
        double sum = 0.0, squares = 0.0;
        const double pixels = static_cast<double>(rgb.size() / 3);
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
            const double grey = (rgb[i] + rgb[i + 1] + rgb[i + 2]) / 3.0;
            sum += grey;
            squares += grey * grey;
        }
        const double mean = sum / pixels;
        return squares / pixels - mean * mean;
    }

    [[nodiscard]] int Pixels() const { return width * height; }
};

Picture LoadPicture(const std::string& path) {
    Picture picture;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
    if (data == nullptr) return picture;
    picture.rgb.assign(data, data + static_cast<std::size_t>(picture.width) * picture.height * 3);
    stbi_image_free(data);
    return picture;
}

// Runs the real program in its own folder (data dir, empty config) and returns its picture.
class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("salvo-screenshot-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
        std::ofstream(folder_ / "salvo.toml") << "";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    Picture Shoot(const std::string& name, const std::string& arguments) {
        const fs::path png = folder_ / name;
        const std::string command = std::string("'") + testing::TestBinaryDir() +
                                    "/src/app/salvo' " + arguments + " --screenshot '" +
                                    png.string() + "' --data-dir '" + (folder_ / "data").string() +
                                    "' --config '" + (folder_ / "salvo.toml").string() + "' > '" +
                                    (folder_ / "salvo.log").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream log(folder_ / "salvo.log");
        const std::string output((std::istreambuf_iterator<char>(log)),
                                 std::istreambuf_iterator<char>());
        EXPECT_EQ(status, 0) << command << "\n"
                             << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
        // SALVO_SCREENSHOT_DIR keeps the pictures (for CI artefacts).
        if (const char* keep = std::getenv("SALVO_SCREENSHOT_DIR"))
            fs::copy_file(png, fs::path(keep) / name, fs::copy_options::overwrite_existing);
        return LoadPicture(png.string());
    }

    fs::path folder_;
};

TEST_F(ScreenshotTest, MainMenuShowsItsPanelAndButtons) {
    SALVO_REQUIRE_DISPLAY();
    const Picture menu = Shoot("menu.png", "--frames 120");
    ASSERT_EQ(menu.width, 1280);
    ASSERT_EQ(menu.height, 720);
    EXPECT_GT(menu.GreyVariance(), 200.0) << "the picture is blank";
    // The menu panel's translucent backdrop covers most of the middle of the view, where the
    // water and the sand would show without it.
    const int panel =
        menu.CountIn(menu.width * 5 / 16, menu.height / 4, menu.width * 11 / 16,
                     menu.height * 7 / 9, [](int r, int g, int b) {
                         return r >= 8 && r <= 45 && g >= 38 && g <= 85 && b >= 64 && b <= 115;
                     });
    EXPECT_GT(panel, menu.width * 6 / 16 * menu.height * 19 / 36 * 2 / 5) << "menu panel backdrop";
    // Six blue buttons fill a good part of the panel, the exit button is red.
    EXPECT_GT(menu.CountNear(kButton, 6), menu.Pixels() / 30) << "blue buttons";
    EXPECT_GT(menu.CountNear(kDangerButton, 6), menu.Pixels() / 300) << "red exit button";
    // The labels are white on the buttons.
    EXPECT_GT(menu.Count([](int r, int g, int b) { return r > 190 && g > 190 && b > 190; }), 600)
        << "button labels";
}

// A window of another shape still shows the whole menu, and the desktop's keys along the bottom
// on a dark band over the sand.
TEST_F(ScreenshotTest, ANarrowerWindowShowsTheMenuAndTheKeysAlongTheBottom) {
    SALVO_REQUIRE_DISPLAY();
    const Picture menu = Shoot("menu-1024x768.png", "--window 1024x768 --frames 60");
    ASSERT_EQ(menu.width, 1024);
    ASSERT_EQ(menu.height, 768);
    EXPECT_GT(menu.CountNear(kButton, 6), menu.Pixels() / 30) << "blue buttons";
    EXPECT_GT(menu.CountNear(kDangerButton, 6), menu.Pixels() / 300) << "red exit button";
    const int top = menu.height * 15 / 16;
    const int band = menu.CountIn(0, top, menu.width, menu.height,
                                  [](int r, int g, int b) { return r < 70 && g < 80 && b < 85; });
    const int letters = menu.CountIn(0, top, menu.width, menu.height, [](int r, int g, int b) {
        return r > 180 && g > 180 && b > 190;
    });
    EXPECT_GT(band, menu.width * (menu.height - top) / 5) << "the dark band of the key line";
    EXPECT_GT(letters, 250) << "the key line's letters";
}

// The bot plays by pointing at the scene; with a fixed seed and the screenshot's fixed frames,
// frame 3000 is the same moment of the battle every run, and the grid shows its tiles and pins.
TEST_F(ScreenshotTest, AutoplayedBattleShowsTheGridAndItsPins) {
    SALVO_REQUIRE_DISPLAY();
    const Picture battle = Shoot("battle.png", "--autoplay --difficulty 1 --seed 1 --frames 3000");
    ASSERT_EQ(battle.width, 1280);
    EXPECT_GT(battle.GreyVariance(), 200.0) << "the picture is blank";
    EXPECT_GT(battle.CountNear(kTile, 14), battle.Pixels() / 10) << "grid tiles";
    // Lit pins on the grid in the middle of the view: a dark red cross, a bluish white sphere.
    // The grid shows about 1,750 and 230 such pixels; the ships under the pins have reds and
    // whites of their own, about 960 and 75 without any pin drawn.
    const int x0 = battle.width * 5 / 16 - 40, x1 = battle.width * 11 / 16 + 40;
    const int y0 = battle.height / 10, y1 = battle.height * 9 / 10;
    const int hitPins = battle.CountIn(x0, y0, x1, y1, [](int r, int g, int b) {
        return r >= 90 && r <= 200 && g < 40 && b < 45;
    });
    const int missPins = battle.CountIn(x0, y0, x1, y1, [](int r, int g, int b) {
        return r >= 140 && r <= 205 && g > 185 && b > 215 && b - r > 25;
    });
    EXPECT_GT(hitPins, 1400) << "hit pins";
    EXPECT_GT(missPins, 150) << "miss pins";
}

}  // namespace
}  // namespace salvo
