// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "support/TestPaths.h"

namespace salvo::testing {

std::string TestSourceDir() { return SALVO_SOURCE_DIR; }
std::string TestBinaryDir() { return SALVO_BINARY_DIR; }

}  // namespace salvo::testing
