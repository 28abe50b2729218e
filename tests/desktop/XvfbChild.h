// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace salvo::testing {

inline constexpr const char* kXvfbChildVariable = "SALVO_XVFB_CHILD";

// Whether a display test can run here. Without DISPLAY it reruns the current test in a child
// process under xvfb-run (Mesa's software renderer) and reports the child's result; the caller
// then returns. With neither a display nor xvfb-run, the test is skipped.
enum class DisplayRun { RunHere, RanInChild, NoDisplay };

inline DisplayRun PrepareDisplay(std::string& childFailure) {
    if (std::getenv("DISPLAY") != nullptr && *std::getenv("DISPLAY") != '\0')
        return DisplayRun::RunHere;
    if (std::getenv(kXvfbChildVariable) != nullptr) return DisplayRun::NoDisplay;
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) return DisplayRun::NoDisplay;
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return DisplayRun::NoDisplay;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string logPath = "/tmp/salvo_xvfb_" + std::to_string(getpid()) + ".log";
    const std::string filter = std::string(info->test_suite_name()) + "." + info->name();
    // Leaks inside the X and GL driver libraries are not ours to chase.
    const std::string command = std::string(kXvfbChildVariable) +
                                "=1 LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 "
                                "xvfb-run -a -s \"-screen 0 1280x720x24\" '" +
                                std::string(self, static_cast<std::size_t>(length)) +
                                "' --gtest_filter=" + filter + " > " + logPath + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream logFile(logPath);
    std::stringstream output;
    output << logFile.rdbuf();
    logFile.close();
    std::remove(logPath.c_str());
    if (status != 0) {
        childFailure = "under xvfb-run the test failed:\n" + output.str();
    } else if (output.str().find("[  SKIPPED ]") != std::string::npos) {
        childFailure = "skipped under xvfb-run:\n" + output.str();
        return DisplayRun::NoDisplay;
    }
    return DisplayRun::RanInChild;
}

}  // namespace salvo::testing

// Runs the rest of the test with a display, or hands it to xvfb-run, or skips it.
#define SALVO_REQUIRE_DISPLAY()                                                                  \
    do {                                                                                         \
        std::string childFailure_;                                                               \
        switch (::salvo::testing::PrepareDisplay(childFailure_)) {                               \
            case ::salvo::testing::DisplayRun::RunHere:                                          \
                break;                                                                           \
            case ::salvo::testing::DisplayRun::RanInChild:                                       \
                ASSERT_TRUE(childFailure_.empty()) << childFailure_;                             \
                return;                                                                          \
            case ::salvo::testing::DisplayRun::NoDisplay:                                        \
                GTEST_SKIP() << "no usable display (no DISPLAY, no xvfb-run) " << childFailure_; \
        }                                                                                        \
    } while (false)
