// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

namespace salvo {

// What a clip is to the listener; each kind has its own volume setting.
enum class AudioCategory { Effects, Speech, Music };

// The listener's volumes by kind of clip, each 0 (muted) to 1.
struct AudioMix {
    float speech = 1.0f;
    float effects = 1.0f;
    float music = 1.0f;

    [[nodiscard]] float For(AudioCategory category) const {
        switch (category) {
            case AudioCategory::Speech:
                return speech;
            case AudioCategory::Music:
                return music;
            case AudioCategory::Effects:
                break;
        }
        return effects;
    }
};

}  // namespace salvo
