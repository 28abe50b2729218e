// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <array>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace salvo {

// Memory for one scene's objects and components. A new game destroys and rebuilds hundreds of
// grid squares of a few sizes; their blocks go back on a free list per size and the next build
// takes them from there, so the hot path never reaches the process allocator that every thread's
// scenes share. Used on the scene's thread only.
class ScenePool {
public:
    static constexpr std::size_t kAlignment = 16;

    ScenePool() = default;
    ~ScenePool();
    ScenePool(const ScenePool&) = delete;
    ScenePool& operator=(const ScenePool&) = delete;

    [[nodiscard]] void* Allocate(std::size_t bytes);
    // bytes: what Allocate was given for this block.
    void Free(void* block, std::size_t bytes) noexcept;

    // A T built in a block of its own; the block goes back if the constructor throws.
    template <typename T, typename... Args>
    [[nodiscard]] T* Create(Args&&... args) {
        static_assert(alignof(T) <= kAlignment);
        void* block = Allocate(sizeof(T));
        try {
            return new (block) T(std::forward<Args>(args)...);
        } catch (...) {
            Free(block, sizeof(T));
            throw;
        }
    }
    // Memory taken from the process for small blocks so far; it is kept until the scene goes.
    [[nodiscard]] std::size_t ReservedBytes() const { return chunks_.size() * kChunkBytes; }

private:
    // Larger blocks (a few controllers) are rare and go to the process allocator.
    static constexpr std::size_t kLargest = 1024;
    static constexpr std::size_t kChunkBytes = 64 * 1024;
    struct FreeBlock {
        FreeBlock* next;
    };
    static std::size_t SizeClass(std::size_t bytes) {
        return (bytes + kAlignment - 1) / kAlignment;
    }

    std::array<FreeBlock*, kLargest / kAlignment + 1> free_{};
    std::vector<std::byte*> chunks_;
    std::byte* cursor_ = nullptr;
    std::byte* end_ = nullptr;
};

// Lets a scene's small per-object lists (components, children) live in its pool too.
template <typename T>
class PoolAllocator {
public:
    using value_type = T;

    explicit PoolAllocator(ScenePool& pool) noexcept : pool_(&pool) {}
    template <typename U>
    PoolAllocator(const PoolAllocator<U>& other) noexcept : pool_(other.pool_) {}

    [[nodiscard]] T* allocate(std::size_t count) {
        static_assert(alignof(T) <= ScenePool::kAlignment);
        return static_cast<T*>(pool_->Allocate(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept { pool_->Free(block, count * sizeof(T)); }

    friend bool operator==(const PoolAllocator& a, const PoolAllocator& b) {
        return a.pool_ == b.pool_;
    }

private:
    template <typename U>
    friend class PoolAllocator;
    ScenePool* pool_;
};

}  // namespace salvo
