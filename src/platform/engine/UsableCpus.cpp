// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0
#include "platform/engine/UsableCpus.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

namespace salvo {
namespace {

// Whole CPUs from a quota and period in microseconds; 0 for no quota.
int QuotaCpus(double quota, double period) {
    // A v1 quota of -1 ends here as "no quota"; the period test also guards the division.
    if (quota <= 0 || period <= 0) return 0;
    // 150000 over 100000 gives 2 and 50000 over 100000 gives 1. The small subtraction keeps a
    // quotient that rounding left just above a whole number from costing an extra CPU.
    return std::max(1, static_cast<int>(std::ceil(quota / period - 1e-9)));
}

// cgroup v2: "max 100000" or "200000 100000".
int ReadCpuMax(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string quota;
    double period = 0;
    // The quota is read as text because it may be the word "max". A missing file fails the same
    // test, so it also counts as no quota.
    if (!(in >> quota >> period) || quota == "max") return 0;
    try {
        return QuotaCpus(std::stod(quota), period);
    } catch (const std::exception&) {
        return 0;
    }
}

// cgroup v1: cpu.cfs_quota_us (-1 for none) and cpu.cfs_period_us.
int ReadCfsQuota(const std::filesystem::path& dir) {
    std::ifstream quotaFile(dir / "cpu.cfs_quota_us");
    std::ifstream periodFile(dir / "cpu.cfs_period_us");
    double quota = 0, period = 0;
    if (!(quotaFile >> quota) || !(periodFile >> period)) return 0;
    return QuotaCpus(quota, period);
}

// The smallest quota from a group up to the top of its hierarchy: a parent's limit binds its
// children.
template <typename Read>
int SmallestUpwards(const std::filesystem::path& top, const std::filesystem::path& relative,
                    const Read& read) {
    // 0 stands for "none found yet", so the first quota replaces it rather than being compared
    // with it.
    int smallest = 0;
    // For "a/b" this reads a/b, then a, then top itself, as the empty path is tested only after
    // its read. `relative` must not start with a slash: joining an absolute path would discard
    // top, and the parent of "/" is "/" again, so the loop would not end.
    for (std::filesystem::path group = relative;; group = group.parent_path()) {
        if (const int cpus = read(top / group); cpus > 0)
            smallest = smallest ? std::min(smallest, cpus) : cpus;
        if (group.empty()) break;
    }
    return smallest;
}

}  // namespace

// Takes the smallest quota over all listed hierarchies, since a host can list v1 and v2 groups
// together. An unreadable list yields no lines and so 0.
int CgroupCpuQuota(const std::filesystem::path& root, const std::filesystem::path& selfCgroup) {
    std::ifstream in(selfCgroup);
    std::string line;
    int smallest = 0;
    auto keep = [&smallest](int cpus) {
        if (cpus > 0) smallest = smallest ? std::min(smallest, cpus) : cpus;
    };
    // Lines are "ID:CONTROLLERS:PATH"; v2's has no controllers.
    while (std::getline(in, line)) {
        const auto first = line.find(':');
        // Only the first two colons split the line, so a path may contain more. "0::/a" gives no
        // controllers and the path "/a".
        const auto second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (path.empty() || path[0] != '/') continue;
        const std::filesystem::path relative = std::filesystem::path(path).relative_path();
        if (controllers.empty()) {
            keep(SmallestUpwards(root, relative, [](const std::filesystem::path& group) {
                return ReadCpuMax(group / "cpu.max");
            }));
            continue;
        }
        std::stringstream list(controllers);
        for (std::string controller; std::getline(list, controller, ',');) {
            // Whole names are compared, so "cpuset" and "cpuacct" don't match.
            if (controller != "cpu") continue;
            // Mounted as cpu, or jointly as cpu,cpuacct.
            for (const std::string& mount : {std::string("cpu"), controllers}) {
                const std::filesystem::path base = root / mount;
                if (!std::filesystem::exists(base)) continue;
                keep(SmallestUpwards(base, relative, ReadCfsQuota));
                // The first mount that exists is enough; the other name would lead to the same
                // controller.
                break;
            }
        }
    }
    return smallest;
}

int UsableCpus() {
    // hardware_concurrency may return 0 when the count is unknown.
    int cpus = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    cpu_set_t mask;
    CPU_ZERO(&mask);
    // If the call fails, for instance because the machine has more CPUs than the mask can hold,
    // the core count stands.
    if (sched_getaffinity(0, sizeof mask, &mask) == 0) cpus = std::max(1, CPU_COUNT(&mask));
    if (const int quota = CgroupCpuQuota("/sys/fs/cgroup", "/proc/self/cgroup"); quota > 0)
        cpus = std::min(cpus, quota);
#endif
    return cpus;
}

}  // namespace salvo
