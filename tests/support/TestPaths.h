// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>

namespace salvo::testing {

// Where the sources (assets, recordings) and this build's programs are. Compiled into one file of
// its own: ccache hashes the compile flags, and a clone's path on every test source would miss the
// cache in every fresh clone.
std::string TestSourceDir();
std::string TestBinaryDir();

}  // namespace salvo::testing
