// Counts every C++ allocation in a test program, the host's included.
// Include it in exactly one source file of the program: it replaces the
// global operator new and delete.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace lwtest {
inline std::size_t g_news = 0;
}

void* operator new(std::size_t n)
{
    lwtest::g_news++;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
