#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace salvo {

class Scene;
class HeadlessRunner;

// `salvo --headless --selfplay N`: a self-play run started as the menu's control starts it,
// with its statistics printed when the run ends.
class SelfPlayCommand {
public:
    SelfPlayCommand(Scene& scene, int targetTests, int difficulty)
        : scene_(scene), targetTests_(targetTests), difficulty_(difficulty) {}

    // Runs the whole run; the four statistics lines go to `out`, progress to `progress`.
    // Returns the exit code: 0 once the statistics are written.
    int Run(HeadlessRunner& runner, std::ostream& out, std::ostream& progress);

    [[nodiscard]] const std::vector<std::string>& Statistics() const { return statistics_; }

private:
    Scene& scene_;
    int targetTests_;
    int difficulty_;
    std::vector<std::string> statistics_;
};

}  // namespace salvo
