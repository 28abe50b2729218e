// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <filesystem>

namespace salvo {

// The CPUs this process may keep busy: those its affinity mask allows (taskset, a cpuset), fewer
// when its cgroup's CPU quota is smaller (a container's limit), never less than one. The
// machine's core count overstates both, and a thread per core then only adds contention.
int UsableCpus();

// The cgroup quota alone, in whole CPUs rounded up, read from a cgroup file system mounted at
// `root` for the groups listed in `selfCgroup` (a /proc/self/cgroup); 0 when no quota is set.
int CgroupCpuQuota(const std::filesystem::path& root, const std::filesystem::path& selfCgroup);

}  // namespace salvo
