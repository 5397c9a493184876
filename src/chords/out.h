#pragma once
// Buffered output without format parsing: the scanner's trace and the song
// file are written a token at a time.
#include <cstdio>
#include <cstring>
#include <string_view>

class Out {
public:
    explicit Out(FILE* f = nullptr) : f_(f) {}
    ~Out() { flush(); }
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;
    void attach(FILE* f) {
        flush();
        f_ = f;
    }
    void put(const char* s, size_t n) {
        if (!f_) return;
        if (n > sizeof buf_ - used_) {
            flush();
            if (n > sizeof buf_) {
                std::fwrite(s, 1, n, f_);
                return;
            }
        }
        std::memcpy(buf_ + used_, s, n);
        used_ += n;
    }
    // A literal: its length is known, so the copy is inlined.
    template <size_t N>
    void lit(const char (&s)[N]) {
        if (!f_) return;
        if (N - 1 > sizeof buf_ - used_) flush();
        std::memcpy(buf_ + used_, s, N - 1);
        used_ += N - 1;
    }
    void put(const char* s) { put(s, std::strlen(s)); }
    void put(std::string_view s) { put(s.data(), s.size()); }
    void put(char c) {
        if (!f_) return;
        if (used_ == sizeof buf_) flush();
        buf_[used_++] = c;
    }
    void put(long v) {
        char tmp[24];
        char* e = tmp + sizeof tmp;
        char* b = e;
        unsigned long u = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
        do {
            *--b = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        if (v < 0) *--b = '-';
        put(b, static_cast<size_t>(e - b));
    }
    void spaces(long n) {
        for (; n > 0; --n) put(' ');
    }
    void flush() {
        if (f_ && used_) std::fwrite(buf_, 1, used_, f_);
        used_ = 0;
    }
    // Room for n bytes written straight into the buffer, then commit(end);
    // null when there is no file or n does not fit in the buffer at all.
    char* reserve(size_t n) {
        if (!f_ || n > sizeof buf_) return nullptr;
        if (n > sizeof buf_ - used_) flush();
        return buf_ + used_;
    }
    void commit(const char* end) { used_ = static_cast<size_t>(end - buf_); }

private:
    FILE* f_;
    size_t used_ = 0;
    char buf_[1 << 16];
};

