// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <iostream>

#include "app/App.h"

int main(int argc, char** argv) { return salvo::RunSalvo(argc, argv, std::cout, std::cerr); }
