// The symbol table: one symbol per text for the whole run. Atoms hold a 32-bit
// handle; lookups by handle take no lock, interning does.
#include "internal.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string_view>

namespace {

constexpr uint32_t kChunkBits = 12;
constexpr uint32_t kChunk = 1u << kChunkBits;
constexpr uint32_t kChunks = 1u << 14;

struct Table {
    std::atomic<t_symbol**> chunks[kChunks] = {};
    std::mutex lock;
    std::unordered_map<std::string_view, t_symbol*> byname;
    uint32_t count = 0;

    t_symbol* intern(const char* text)
    {
        std::lock_guard<std::mutex> g(lock);
        auto it = byname.find(std::string_view(text));
        if (it != byname.end())
            return it->second;
        uint32_t h = count;
        uint32_t c = h >> kChunkBits;
        if (c >= kChunks)
            return chunks[0].load()[0]; // table full: the empty symbol
        t_symbol** chunk = chunks[c].load(std::memory_order_relaxed);
        if (!chunk) {
            chunk = new t_symbol*[kChunk]();
            chunks[c].store(chunk, std::memory_order_release);
        }
        size_t len = std::strlen(text);
        char* name = new char[len + 1];
        std::memcpy(name, text, len + 1);
        t_symbol* s = new t_symbol{name, nullptr, h};
        chunk[h & (kChunk - 1)] = s;
        byname.emplace(std::string_view(name, len), s);
        count = h + 1;
        return s;
    }
};

Table& table()
{
    static Table* t = [] {
        Table* t = new Table;
        t->intern(""); // handle 0: the empty symbol, what non-symbol atoms read as
        return t;
    }();
    return *t;
}

} // namespace

LW_API t_symbol* gensym(const char* text) { return table().intern(text ? text : ""); }

LW_API t_symbol* lw_symbol_from_handle(uint32_t handle)
{
    static Table& t = table();
    t_symbol** chunk = t.chunks[(handle >> kChunkBits) & (kChunks - 1)].load(std::memory_order_acquire);
    if (!chunk)
        chunk = t.chunks[0].load(std::memory_order_acquire), handle = 0;
    t_symbol* s = chunk[handle & (kChunk - 1)];
    return s ? s : t.chunks[0].load(std::memory_order_acquire)[0];
}

namespace host {
const Syms& syms()
{
    static const Syms s{gensym("int"), gensym("float"), gensym("list"), gensym("bang"), gensym("anything"), gensym("")};
    return s;
}
} // namespace host

namespace {
// made when the library loads, so that no message pays for it
const host::Syms& g_eager_syms = host::syms();
} // namespace
