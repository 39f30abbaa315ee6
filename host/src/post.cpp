// The Max window and alerts, handed to whoever embeds the host.
#include "internal.h"

#include <cstdarg>
#include <cstdio>

namespace host {
namespace {
// Text for the Max window and alerts goes to one replaceable handler, which by default writes
// tagged lines to stderr. report_about sets the box the text concerns for the length of the
// handler call, so the handler can ask lw_text_box, and then restores the previous box so that
// nested reports stay correct.
void default_text(lw_event kind, const char* text)
{
    const char* tag = kind == LW_POST ? "post" : kind == LW_ALERT ? "alert" : "error";
    std::fprintf(stderr, "%s: %s\n", tag, text);
}
lw_text_fn g_text = default_text;
t_object* g_text_box = nullptr;
} // namespace

std::string vformat(const char* fmt, va_list ap)
{
    char buf[1024];
    va_list copy;
    // The list is copied because the first vsnprintf consumes it, and a second pass may still need
    // it.
    va_copy(copy, ap);
    int n = std::vsnprintf(buf, sizeof buf, fmt, copy);
    va_end(copy);
    if (n < 0)
        return {};
    if ((size_t)n < sizeof buf)
        return std::string(buf, (size_t)n);
    // Longer text is formatted again at its measured size: 1500 characters need 1501 bytes with
    // the terminator, and the string is then trimmed to 1500.
    std::string s((size_t)n + 1, '\0');
    std::vsnprintf(s.data(), s.size(), fmt, ap);
    s.resize((size_t)n);
    return s;
}

void report(lw_event kind, const std::string& text) { g_text(kind, text.c_str()); }

void report_about(t_object* box, lw_event kind, const std::string& text)
{
    t_object* outer = g_text_box;
    g_text_box = box;
    g_text(kind, text.c_str());
    g_text_box = outer;
}
} // namespace host

LW_API void lw_set_text_handler(lw_text_fn fn) { host::g_text = fn ? fn : host::default_text; }

LW_API void object_post(t_object* x, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::string text = host::vformat(fmt, ap);
    va_end(ap);
    if (x && x->o_info)
        text = x->o_info->cls->name + ": " + text;
    host::report(LW_POST, text);
}

LW_API void ouchstring(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::string text = host::vformat(fmt, ap);
    va_end(ap);
    host::report(LW_ALERT, text);
}

LW_API t_object* lw_text_box(void) { return host::g_text_box; }
