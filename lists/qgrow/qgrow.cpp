// qgrow: a list built item by item, read back from any position (wrapping)
// and cut anywhere.
#include "../listshape.h"

#include <cstdint>
#include <cstring>

namespace {

// list is the built list, out holds the last get or next result, deleted holds the last cut, and
// next is where the next read starts.
struct t_qgrow {
    lw::Box box;
    lw::Buffer list;
    lw::Buffer out;
    lw::Buffer deleted;
    t_atom_long next;
    void* outlist;
    void* outempty;
    void* outdeleted;
};

// An input that does not fit is refused whole, so the list stays as it was.
bool room_for(t_qgrow* x, long n)
{
    // The sum is taken in 64 bits so a huge n cannot wrap round. Example: with 10 members and
    // maxlistsize 12, appending 3 fails and nothing is added.
    if ((int64_t)x->list.count + n <= (int64_t)x->box.maxlistsize)
        return true;
    object_post(nullptr, "too much data for Qgrow");
    return false;
}

void send_whole(t_qgrow* x)
{
    // Resetting next makes a next after a whole output read from position 0.
    x->next = 0;
    if (x->list.count == 0)
        outlet_bang(x->outempty);
    else
        lw::out_single_or_list(x->outlist, x->list.count, x->list.atoms);
}

void append(t_qgrow* x, long argc, const t_atom* argv)
{
    // An empty input passes room_for and adds nothing.
    if (room_for(x, argc) && argc > 0) {
        // a list fed back from our own outlet is read from the part not written
        std::memmove(x->list.atoms + x->list.count, argv, (size_t)argc * sizeof(t_atom));
        x->list.count += (t_atom_long)argc;
    }
}

void bang(t_qgrow* x) { send_whole(x); }

void get(t_qgrow* x, t_atom_long i, t_atom_long n)
{
    t_atom_long len = x->list.count;
    // A position outside the list, including any get on an empty list, bangs the middle outlet
    // instead.
    if (i < 0 || i >= len) {
        outlet_bang(x->outempty);
        return;
    }
    // n is clamped to 1 .. maxlistsize. Example: with a b c, get 2 4 sends c a b c and leaves next
    // at 0.
    if (n > x->box.maxlistsize)
        n = x->box.maxlistsize;
    if (n < 1)
        n = 1;
    t_atom_long pos = i;
    for (t_atom_long k = 0; k < n; k++) {
        x->out.atoms[k] = x->list.atoms[pos];
        if (++pos >= len)
            pos = 0;
    }
    x->out.count = n;
    x->next = pos;
    lw::out_single_or_list(x->outlist, n, x->out.atoms);
}

void next(t_qgrow* x, t_atom_long n) { get(x, x->next, n); }

void cut(t_qgrow* x, int64_t i, int64_t n)
{
    t_atom_long len = x->list.count;
    // Out-of-range positions and negative counts are ignored with no output. A count that runs
    // past the end is cut to it: with 5 members, delete 3 4 removes members 3 and 4.
    if (len == 0 || i < 0 || i >= len || n < 0)
        return;
    if (n == 0)
        n = 1;
    if (i + n > len)
        n = len - i;
    t_atom* a = x->list.atoms;
    // Copied out first, because the memmove below overwrites these slots with the tail.
    std::memcpy(x->deleted.atoms, a + i, (size_t)n * sizeof(t_atom));
    x->deleted.count = (t_atom_long)n;
    std::memmove(a + i, a + i + n, (size_t)(len - i - n) * sizeof(t_atom));
    x->list.count = (t_atom_long)(len - n);
    // The slots vacated at the end, from the new count up to the old one, are handed to
    // listshape::zero.
    listshape::zero(a, x->list.count, len);
    x->next = 0;
    lw::out_single_or_list(x->outdeleted, x->deleted.count, x->deleted.atoms);
}

void del(t_qgrow* x, t_atom_long i, t_atom_long n) { cut(x, i, n); }

void drop(t_qgrow* x, t_atom_long n)
{
    // A count larger than the list clamps i to 0, and cut trims n, so the whole list goes. An n of
    // 0 or less puts i at or past the end, so nothing is cut.
    int64_t i = (int64_t)x->list.count - n;
    cut(x, i < 0 ? 0 : i, n);
}

void clear(t_qgrow* x)
{
    // Zeros the whole capacity, not just the used part.
    listshape::zero(x->list.atoms, 0, x->box.maxlistsize);
    x->list.count = 0;
    x->next = 0;
}

bool create(t_qgrow* x, lw::Args& a)
{
    lw::buffer_copy(x->list, a.size, a.argc, a.argv);
    x->next = 0;
    object_post(nullptr, "OK so far");
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qgrow> c("qgrow", "Builds a list item by item, reads it back from any position (wrapping) and "
                                   "cuts it anywhere.");
    listshape::Builder<t_qgrow> b(c, append, send_whole);
    b.hot_inlet("Add to list and output", "A number or list appended; the whole list goes out.");
    b.cold_inlet("Add to list", "A number or list appended without output.");
    c.outlet(&t_qgrow::outlist, "List");
    c.outlet(&t_qgrow::outempty, "bang when Qgrow empty");
    c.outlet(&t_qgrow::outdeleted, "Items deleted or dropped");
    c.arg("list", "the list to start from");
    c.listsize();
    c.buffer(&t_qgrow::list, lw::along(0));
    c.buffer(&t_qgrow::out, lw::along(0));
    c.buffer(&t_qgrow::deleted, lw::along(0));
    c.create(create);
    b.inputs("Appends the number or list (refused whole when it does not fit) and sends the list.");
    c.message("bang", bang, "Sends the whole list (a bang from the middle outlet when empty).", lw::at_every_inlet);
    c.message("get", get, "Sends n members from position i on, wrapping (one when n is left out).", lw::optional);
    c.message("next", next, "Sends n members from where the last get or next ended.", lw::optional);
    c.message("delete", del, "Cuts n members from position i on (one when n is 0) and sends them right.",
              lw::optional);
    c.message("drop", drop, "Cuts the last n members and sends them right.", lw::optional);
    c.message("clear", clear, "Empties the list.", lw::at_every_inlet);
    return c.finish();
}
