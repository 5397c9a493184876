#pragma once
// Bump allocation for the records of one translation (tokens, lines, name
// copies, cache entries, notes) or of one chord dictionary. Everything goes
// at once when the arena is cleared or destroyed.
#include <cstddef>
#include <cstring>
#include <new>

class Arena {
public:
    Arena() = default;
    ~Arena() { clear(); }
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    void* alloc(size_t n, size_t align = alignof(std::max_align_t)) {
        size_t pad = (align - (reinterpret_cast<size_t>(cur_) & (align - 1))) & (align - 1);
        if (cur_ && pad + n <= left_) {
            char* p = cur_ + pad;
            cur_ = p + n;
            left_ -= pad + n;
            return p;
        }
        return grow(n, align);
    }
    char* str(const char* s, size_t n) {
        char* p = static_cast<char*>(alloc(n + 1, 1));
        if (n) std::memcpy(p, s, n);
        p[n] = '\0';
        return p;
    }
    char* str(const char* s) { return str(s, std::strlen(s)); }
    template <class T>
    T* make() {
        return new (alloc(sizeof(T), alignof(T))) T();
    }
    void clear();
    size_t bytes() const { return total_; }

private:
    void* grow(size_t n, size_t align);
    struct Block {
        Block* prev;
        size_t size;
    };
    Block* head_ = nullptr;
    char* cur_ = nullptr;
    size_t left_ = 0;
    size_t total_ = 0;
};
