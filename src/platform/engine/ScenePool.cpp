// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/ScenePool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define SALVO_POISON(block, bytes) ASAN_POISON_MEMORY_REGION(block, bytes)
#define SALVO_UNPOISON(block, bytes) ASAN_UNPOISON_MEMORY_REGION(block, bytes)
#else
#define SALVO_POISON(block, bytes) ((void)(block), (void)(bytes))
#define SALVO_UNPOISON(block, bytes) ((void)(block), (void)(bytes))
#endif

namespace salvo {

namespace {
constexpr std::align_val_t kChunkAlignment{ScenePool::kAlignment};
}  // namespace

ScenePool::~ScenePool() {
    for (std::byte* chunk : chunks_) {
        SALVO_UNPOISON(chunk, kChunkBytes);
        ::operator delete(chunk, kChunkAlignment);
    }
}

void* ScenePool::Allocate(std::size_t bytes) {
    if (bytes > kLargest) return ::operator new(bytes, kChunkAlignment);
    const std::size_t sizeClass = SizeClass(bytes);
    const std::size_t blockBytes = sizeClass * kAlignment;
    if (FreeBlock* block = free_[sizeClass]) {
        SALVO_UNPOISON(block, blockBytes);
        free_[sizeClass] = block->next;
        return block;
    }
    if (static_cast<std::size_t>(end_ - cursor_) < blockBytes) {
        // The tail of the old chunk is too small for this size; smaller ones are rare enough
        // that it is not worth keeping.
        auto* chunk = static_cast<std::byte*>(::operator new(kChunkBytes, kChunkAlignment));
        chunks_.push_back(chunk);
        SALVO_POISON(chunk, kChunkBytes);
        cursor_ = chunk;
        end_ = chunk + kChunkBytes;
    }
    std::byte* block = cursor_;
    cursor_ += blockBytes;
    SALVO_UNPOISON(block, blockBytes);
    return block;
}

void ScenePool::Free(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes > kLargest) {
        ::operator delete(block, kChunkAlignment);
        return;
    }
    const std::size_t sizeClass = SizeClass(bytes);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = free_[sizeClass];
    free_[sizeClass] = freed;
    // The sanitizer still catches a use of the freed object: the pool unpoisons a block before it
    // reads the link.
    SALVO_POISON(block, sizeClass * kAlignment);
}

}  // namespace salvo
