// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/desktop/GlTextRenderer.h"

#include <fstream>
#include <iterator>

#include "platform/desktop/GlApi.h"
#include "platform/engine/Log.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace salvo {
namespace {
// Latin-1 covers the game's texts; anything beyond shows as '?'.
constexpr unsigned kFirstChar = 32;
// With kFirstChar this covers codes 32 to 255. A glyph's place in the baked table is its code
// minus 32, so 'A' (65) is entry 33.
constexpr unsigned kCharCount = 224;
constexpr int kAtlasSize = 1024;
// Glyph height in atlas pixels. Layout divides by the line height, so this sets sharpness and
// atlas use, not the size of the text on screen.
constexpr float kBakePixels = 56.0f;
}  // namespace

// All measures are in atlas pixels at kBakePixels. Characters that did not fit the atlas keep
// their zeroed entry, which has no width and no advance.
struct GlTextRenderer::Baked {
    std::vector<stbtt_bakedchar> chars = std::vector<stbtt_bakedchar>(kCharCount);
    float ascent = 0.0f;
    float lineHeight = 1.0f;
};

// Constructor and destructor are defined here because the unique_ptr needs the complete Baked
// type, which the header only declares.
GlTextRenderer::GlTextRenderer() = default;

GlTextRenderer::~GlTextRenderer() {
    if (texture_ != 0) glDeleteTextures(1, &texture_);
}

// Needs a current GL context. The members are set only after the font has been parsed and baked,
// so a failed first Load leaves Layout doing nothing.
bool GlTextRenderer::Load(const std::string& fontPath) {
    std::ifstream file(fontPath, std::ios::binary);
    if (!file) {
        LogNotice("GlTextRenderer::Load: cannot open font " + fontPath);
        return false;
    }
    const std::vector<unsigned char> font((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    // The empty check comes first, so that stb is never given a buffer without bytes.
    if (font.empty() ||
        !stbtt_InitFont(&info, font.data(), stbtt_GetFontOffsetForIndex(font.data(), 0))) {
        LogNotice("GlTextRenderer::Load: not a TrueType font: " + fontPath);
        return false;
    }
    auto baked = std::make_unique<Baked>();
    std::vector<unsigned char> bitmap(static_cast<std::size_t>(kAtlasSize) * kAtlasSize);
    const int rows = stbtt_BakeFontBitmap(font.data(), 0, kBakePixels, bitmap.data(), kAtlasSize,
                                          kAtlasSize, kFirstChar, kCharCount, baked->chars.data());
    // stb returns 0 when no character fitted. A negative result means that only some did, and
    // those are still used.
    if (rows == 0) {
        LogNotice("GlTextRenderer::Load: no glyphs baked from " + fontPath);
        return false;
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakePixels);
    baked->ascent = static_cast<float>(ascent) * scale;
    // The font's descent is negative below the baseline, so subtracting it adds to the height: 800
    // - (-200) + 0 gives 1000 font units before scaling.
    baked->lineHeight = static_cast<float>(ascent - descent + gap) * scale;
    baked_ = std::move(baked);

    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The bitmap's rows are packed bytes without padding, which an alignment of 1 describes for
    // any atlas width. The setting stays in force for later uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 bitmap.data());
    // The minifying filter reads mipmaps, so they must be made after the upload and before the
    // texture is drawn.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

// Appends to out without clearing it, so several texts can share one list. The text is split into
// lines first, because centring needs each line's width and the number of lines.
void GlTextRenderer::Layout(const std::string& text, float characterSize, TextAnchor anchor,
                            const glm::vec4& color, std::vector<SpriteVertex>& out) const {
    if (!baked_ || text.empty()) return;
    std::vector<std::vector<unsigned>> lines(1);
    for (unsigned code : DecodeUtf8(text)) {
        if (code == '\n') {
            // A newline at the end still opens an empty line, which counts in the height of the
            // block.
            lines.emplace_back();
            continue;
        }
        if (code == '\r') continue;
        if (code == '\t') code = ' ';
        if (code < kFirstChar || code >= kFirstChar + kCharCount) code = '?';
        lines.back().push_back(code);
    }
    // Turns atlas pixels into object units: with a line height of 64 and a characterSize of 0.5, a
    // pixel is 1/128 of a unit.
    const float scale = characterSize / baked_->lineHeight;
    const bool centred = anchor == TextAnchor::UpperCenter || anchor == TextAnchor::MiddleCenter;
    const bool middle = anchor == TextAnchor::MiddleLeft || anchor == TextAnchor::MiddleCenter;
    const float blockHeight = baked_->lineHeight * static_cast<float>(lines.size());
    const float top = middle ? blockHeight * 0.5f : 0.0f;

    for (std::size_t row = 0; row < lines.size(); ++row) {
        float width = 0.0f;
        for (unsigned code : lines[row]) width += baked_->chars[code - kFirstChar].xadvance;
        float x = centred ? -width * 0.5f : 0.0f;
        // stb's pixel space runs y down from the baseline.
        float y = 0.0f;
        // Baselines step down from the top of the block. With line height 60, ascent 45 and two
        // centred rows, top is 60 and the baselines lie at 15 and -45.
        const float baseline = top - baked_->ascent - baked_->lineHeight * static_cast<float>(row);
        for (unsigned code : lines[row]) {
            stbtt_aligned_quad q;
            // This call also moves x on by the glyph's advance, so it must run for spaces too,
            // before the empty quad is skipped.
            stbtt_GetBakedQuad(baked_->chars.data(), kAtlasSize, kAtlasSize,
                               static_cast<int>(code - kFirstChar), &x, &y, &q, 1);
            if (q.x1 <= q.x0) continue;
            // Since q's y runs down, its larger value y1 is the bottom edge; subtracting from the
            // baseline turns it upright. The bottom corners therefore take t1.
            const glm::vec3 p00(q.x0 * scale, (baseline - q.y1) * scale, 0.0f);
            const glm::vec3 p11(q.x1 * scale, (baseline - q.y0) * scale, 0.0f);
            const SpriteVertex bl{{p00.x, p00.y, 0}, {q.s0, q.t1}, color};
            const SpriteVertex br{{p11.x, p00.y, 0}, {q.s1, q.t1}, color};
            const SpriteVertex tr{{p11.x, p11.y, 0}, {q.s1, q.t0}, color};
            const SpriteVertex tl{{p00.x, p11.y, 0}, {q.s0, q.t0}, color};
            out.insert(out.end(), {bl, br, tr, bl, tr, tl});
        }
    }
}

std::vector<unsigned> DecodeUtf8(const std::string& text) {
    std::vector<unsigned> codes;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits tell how many continuation bytes follow; -1 marks a byte that
        // cannot start a character.
        int extra = c < 0x80           ? 0
                    : (c >> 5) == 0x6  ? 1
                    : (c >> 4) == 0xE  ? 2
                    : (c >> 3) == 0x1E ? 3
                                       : -1;
        // For a longer sequence the last byte must lie inside the text. A bad or cut-off lead
        // gives one '?' and a step of one byte, so the bytes after it are judged afresh.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size() + (extra == 0)) {
            codes.push_back('?');
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload, and each further byte adds six bits. For C3 A9
        // that is 3, then 3 * 64 + 41 = 233, the code of é.
        unsigned code = extra == 0 ? c : c & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            codes.push_back('?');
            ++i;
            continue;
        }
        codes.push_back(code);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return codes;
}

}  // namespace salvo
