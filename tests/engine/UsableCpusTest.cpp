// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <sched.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/UsableCpus.h"
#include "store/TempDir.h"

namespace salvo {
namespace {

// Checks how many CPUs the process is told it may use, from the scheduler's affinity mask and from
// control group quota files. One test narrows the real mask for a moment; the other writes a small
// imitation of the group tree into a temporary directory and passes its paths to the reader. This
// helper creates the parent directories first, because opening an output file does not create
// them.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(UsableCpusTest, FollowsTheAffinityMask) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    // Takes the first CPU of the current mask rather than CPU 0, which the process may not be
    // allowed to use.
    const int first = [&] {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &before)) return cpu;
        return -1;
    }();
    ASSERT_GE(first, 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int usable = UsableCpus();
    // The old mask is put back before the checks, so the second call to UsableCpus sees the full
    // set again.
    sched_setaffinity(0, sizeof before, &before);
    EXPECT_EQ(usable, 1);
    // Only an upper bound, as the count may be smaller than the mask.
    EXPECT_LE(UsableCpus(), CPU_COUNT(&before));
}

TEST(UsableCpusTest, ReadsTheSmallestQuotaOfTheGroupAndItsParents) {
    store::TempDir dir;
    const auto root = dir.Path() / "cgroup";
    const auto self = dir.Path() / "self";
    // selfCgroup is the text listing the process's groups, the paths in files are relative to
    // root, and cpus is the expected answer, with 0 for no limit.
    struct Case {
        const char* name;
        std::string selfCgroup;
        std::vector<std::pair<std::string, std::string>> files;
        int cpus;
    };
    // The limit is quota divided by period, rounded up: 250000 / 100000 is 2.5 and gives 3. Where
    // group and parent both have one, the smaller wins: 8 and 2 give 2.
    const std::vector<Case> cases = {
        {"v2 without a quota", "0::/app\n", {{"app/cpu.max", "max 100000\n"}}, 0},
        {"v2 quota rounds up", "0::/app\n", {{"app/cpu.max", "250000 100000\n"}}, 3},
        {"v2 parent binds",
         "0::/a/b\n",
         {{"a/b/cpu.max", "800000 100000\n"}, {"a/cpu.max", "200000 100000\n"}},
         2},
        {"v2 half a CPU is one", "0::/\n", {{"cpu.max", "50000 100000\n"}}, 1},
        {"v1 cpu,cpuacct",
         "4:memory:/x\n2:cpu,cpuacct:/box\n",
         {{"cpu,cpuacct/box/cpu.cfs_quota_us", "400000\n"},
          {"cpu,cpuacct/box/cpu.cfs_period_us", "100000\n"}},
         4},
        {"v1 no quota",
         "1:cpu:/\n",
         {{"cpu/cpu.cfs_quota_us", "-1\n"}, {"cpu/cpu.cfs_period_us", "100000\n"}},
         0},
        {"damaged files", "0::/app\nnonsense\n", {{"app/cpu.max", "lots\n"}}, 0},
        {"no groups file", "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases reuse paths such as app/cpu.max, so files of the previous case must go before the
        // next is written.
        std::filesystem::remove_all(root);
        std::filesystem::remove(self);
        if (!c.selfCgroup.empty()) Write(self, c.selfCgroup);
        for (const auto& [file, text] : c.files) Write(root / file, text);
        EXPECT_EQ(CgroupCpuQuota(root, self), c.cpus);
    }
}

}  // namespace
}  // namespace salvo
