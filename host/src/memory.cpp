// The host allocator, with counters so that tests can see what a message costs.
#include "internal.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// Memory comes from malloc, realloc and free, while three atomic counters track allocations, frees
// and the net number of live blocks; lw_memory reads all three. A handle is a separate block that
// holds the data pointer and its size, and the char** handed out points at that block's first
// field. A successful resize counts as an allocation but leaves the live count as it was, so live
// counts blocks, not bytes.
std::atomic<uint64_t> g_allocs{0};
std::atomic<uint64_t> g_frees{0};
std::atomic<int64_t> g_live{0};

// Larger requests cannot be met on any machine this runs on; refuse them
// before the system allocator sees them.
constexpr t_ptr_size kLargest = (t_ptr_size)1 << 40;

// ptr must stay the first field, because a handle is cast straight back to this struct.
struct Handle {
    char* ptr;
    t_ptr_size size;
};

} // namespace

LW_API char* sysmem_newptr(t_ptr_size size)
{
    if (size > kLargest)
        return nullptr;
    // A zero size asks for one byte, so a null result only ever means failure.
    char* p = (char*)std::malloc(size ? size : 1);
    if (p) {
        g_allocs++;
        g_live++;
    }
    return p;
}

LW_API char* sysmem_newptrclear(t_ptr_size size)
{
    char* p = sysmem_newptr(size);
    if (p)
        std::memset(p, 0, size);
    return p;
}

LW_API char* sysmem_resizeptr(void* ptr, t_ptr_size newsize)
{
    // Resizing a null pointer is a fresh allocation and raises the live count; resizing any other
    // pointer leaves the live count alone.
    if (!ptr)
        return sysmem_newptr(newsize);
    if (newsize > kLargest)
        return nullptr;
    char* p = (char*)std::realloc(ptr, newsize ? newsize : 1);
    if (p)
        g_allocs++;
    return p;
}

LW_API void sysmem_freeptr(void* ptr)
{
    if (!ptr)
        return;
    std::free(ptr);
    g_frees++;
    g_live--;
}

LW_API char** sysmem_newhandle(t_ptr_size size)
{
    if (size > kLargest)
        return nullptr;
    Handle* h = (Handle*)std::malloc(sizeof(Handle));
    if (!h)
        return nullptr;
    h->ptr = (char*)std::malloc(size ? size : 1);
    if (!h->ptr) {
        std::free(h);
        return nullptr;
    }
    h->size = size;
    g_allocs++;
    g_live++;
    return &h->ptr;
}

LW_API t_max_err sysmem_resizehandle(char** h, t_ptr_size newsize)
{
    if (!h || newsize > kLargest)
        return MAX_ERR_GENERIC;
    Handle* hd = (Handle*)h;
    char* p = (char*)std::realloc(hd->ptr, newsize ? newsize : 1);
    if (!p)
        return MAX_ERR_GENERIC;
    hd->ptr = p;
    hd->size = newsize;
    g_allocs++;
    return MAX_ERR_NONE;
}

LW_API t_ptr_size sysmem_handlesize(char** h) { return h ? ((Handle*)h)->size : 0; }

LW_API void sysmem_freehandle(char** h)
{
    if (!h)
        return;
    Handle* hd = (Handle*)h;
    std::free(hd->ptr);
    std::free(hd);
    g_frees++;
    g_live--;
}

LW_API lw_memstats lw_memory(void) { return lw_memstats{g_allocs.load(), g_frees.load(), g_live.load()}; }
