// qindexfmt: puts an address that advances and wraps in front of every
// message, ready for a collection, and sends the address by itself.
#include "object.h"

#include <cstdint>

namespace {

struct t_qindexfmt {
    lw::Box box;
    lw::Buffer outlist; // the address, then the data; count starts full
    t_atom_long address;
    t_atom_long startaddress;
    t_atom_long endaddress;
    void* listoutlet;
    void* addressoutlet;
};

// Sends the address, then the list with the address in slot 0, and moves on.
void send(t_qindexfmt* x)
{
    lw::Buffer& o = x->outlist;
    if (o.count > 0)
        o.atoms[0] = lw::along(x->address);
    outlet_int(x->addressoutlet, x->address);
    outlet_list(x->listoutlet, nullptr, o.count, o.atoms);
    // in 64 bits: an address set at the top of the range wraps too
    int64_t next = (int64_t)x->address + 1;
    x->address = next > x->endaddress ? x->startaddress : (t_atom_long)next;
}

// The address slot, then `argc` data atoms led by `head` when there is one.
void format(t_qindexfmt* x, const t_atom* head, long argc, const t_atom* argv)
{
    lw::Buffer& o = x->outlist;
    t_atom_long room = x->box.maxlistsize;
    t_atom_long k = room > 0 ? 1 : 0;
    if (head && k < room)
        o.atoms[k++] = *head;
    for (long i = 0; i < argc && k < room; i++)
        o.atoms[k++] = argv[i];
    o.count = k;
    send(x);
}

void data(t_qindexfmt* x, const t_atom& a) { format(x, &a, 0, nullptr); }

void in_int(t_qindexfmt* x, t_atom_long n)
{
    if (lw::inlet(x)) {
        if (n >= 0)
            x->address = n;
        return;
    }
    data(x, lw::along(n));
}

void in_float(t_qindexfmt* x, double f) { data(x, lw::afloat(f)); }
void in_symbol(t_qindexfmt* x, t_symbol* s) { data(x, lw::asym(s)); }
void in_list(t_qindexfmt* x, t_symbol*, long argc, t_atom* argv) { format(x, nullptr, argc, argv); }

void in_anything(t_qindexfmt* x, t_symbol* s, long argc, t_atom* argv)
{
    t_atom sel = lw::asym(s);
    format(x, &sel, argc, argv);
}

// The previous data again under the next address.
void repeat(t_qindexfmt* x) { send(x); }
void dump(t_qindexfmt* x, t_symbol*, long, t_atom*) { send(x); }
void reset(t_qindexfmt* x, t_symbol*, long, t_atom*) { x->address = x->startaddress; }

bool create(t_qindexfmt* x, lw::Args& a)
{
    x->startaddress = 0;
    x->endaddress = 250;
    bool two = a.argc >= 2 && a.argv[0].a_type == A_LONG && a.argv[1].a_type == A_LONG;
    if (two) {
        x->startaddress = a.argv[0].a_w.w_long;
        x->endaddress = a.argv[1].a_w.w_long;
    } else if (a.argc >= 1 && a.argv[0].a_type == A_LONG)
        x->endaddress = a.argv[0].a_w.w_long;
    x->address = x->startaddress;
    x->outlist.count = x->box.maxlistsize;
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qindexfmt> c("qindexfmt",
                             "Puts an advancing, wrapping address in front of every message, ready for a collection.");
    c.inlet("Data to format for Coll", "Any message: the address and the data go out, and the address advances.");
    c.inlet("Address to place data", "An int of 0 or more sets the next address; other messages format as at the left.");
    c.outlet(&t_qindexfmt::listoutlet, "Message for Coll.");
    c.outlet(&t_qindexfmt::addressoutlet, "Address");
    c.outlets_past_last();
    c.arg("end", "one integer: the last address (default 250)");
    c.arg("start end", "two integers: the first and the last address (default 0 and 250)");
    c.listsize();
    c.buffer(&t_qindexfmt::outlist, lw::along(0));
    c.message("int", in_int, "Left: the address and the int. Right: sets the next address when 0 or more.",
              lw::at_every_inlet);
    c.message("float", in_float, "The address and the float.", lw::at_every_inlet);
    c.message("symbol", in_symbol, "The address and the symbol.", lw::at_every_inlet);
    c.message("list", in_list, "The address followed by the members.", lw::at_every_inlet);
    c.message("anything", in_anything, "The address, the selector and the arguments.", lw::at_every_inlet);
    c.message("bang", repeat, "The previous data again under the next address.", lw::at_every_inlet);
    c.message("dump", dump, "As bang.", lw::at_every_inlet);
    c.message("reset", reset, "The next address is the first one again.", lw::at_every_inlet);
    c.create(create);
    return c.finish();
}
