// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/TextBand.h"

#include <algorithm>
#include <cstddef>

#include "platform/engine/Render.h"
#include "platform/engine/SceneObject.h"

namespace salvo {
namespace {

// DejaVu Sans averages about half its line height per character; a little over keeps every
// letter on the band.
constexpr float kCharacterWidth = 0.55f;
constexpr float kMargin = 1.5f;

}  // namespace

void TextBand::Update() {
    if (text == nullptr || band == nullptr) return;
    std::size_t longest = 0;
    std::size_t lines = 1;
    std::size_t current = 0;
    for (const char c : text->text) {
        if (c == '\n') {
            ++lines;
            current = 0;
            continue;
        }
        // Count characters, not the bytes of their UTF-8 encoding.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) longest = std::max(longest, ++current);
    }
    const bool shown = longest > 0;
    if (band->activeSelf() != shown) band->SetActive(shown);
    if (!shown) return;
    const float size = text->characterSize;
    band->transform().localScale = {
        (static_cast<float>(longest) * kCharacterWidth + kMargin) * size,
        (static_cast<float>(lines) + 0.6f) * size, 1.0f};
}

}  // namespace salvo
