// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/ShipManager.h"
