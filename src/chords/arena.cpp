/*
 * Grows the arena by blocks from malloc of at least 64 KB, chained newest first, and frees the
 * whole chain on clear.
 */
#include "chords/arena.h"
#include <cstdint>
#include <cstdlib>

void* Arena::grow(size_t n, size_t align) {
    // Room for the request, the worst alignment padding and the block header; a request beyond 64
    // KB gets a block of exactly that size.
    size_t want = n + align + sizeof(Block);
    size_t size = want > 64 * 1024 ? want : 64 * 1024;
    Block* b = static_cast<Block*>(std::malloc(size));
    if (!b) throw std::bad_alloc();
    b->prev = head_;
    b->size = size;
    head_ = b;
    total_ += size;
    // The old block's unused tail is abandoned: allocation continues in the new block only.
    cur_ = reinterpret_cast<char*>(b) + sizeof(Block);
    left_ = size - sizeof(Block);
    size_t pad = (align - (reinterpret_cast<uintptr_t>(cur_) & (align - 1))) & (align - 1);
    char* p = cur_ + pad;
    cur_ = p + n;
    left_ -= pad + n;
    return p;
}

void Arena::clear() {
    while (head_) {
        Block* prev = head_->prev;
        std::free(head_);
        head_ = prev;
    }
    cur_ = nullptr;
    left_ = 0;
    total_ = 0;
}
