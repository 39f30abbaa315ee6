// qbytebin: a block of bytes that records a stream (above all system-exclusive
// dumps) between "ready" and "done", plays it back message by message, reads
// and writes single positions, and saves and loads raw byte files.
#include "../datafile.h"

#include <cstring>

namespace {

constexpr unsigned char kEndOfExclusive = 247;

// armed is 1 between ready and done. recordcount is where the next recorded byte goes and keeps
// counting past size, so done must clamp it. length is how many bytes count as data and bounds
// play and a default dump; playpos is where play resumes.
struct t_bin {
    lw::Box box;
    unsigned char* data;
    unsigned char* spare; // a file is read into this first, so that a failing read leaves the block whole
    t_atom_long size;
    t_atom_long recordcount;
    t_atom_long armed;
    t_atom_long length;
    t_atom_long playpos;
    lw::Buffer peeklist; // its count is the peek count
    uint16_t pendingbyte;
    t_atom_long pendingflag;
    void* dataoutlet;
    void* sizeoutlet;
    t_symbol* filename;
    short pathid;
};

void out_of_range() { object_post(nullptr, "Qbytebin: index value out of range"); }

// The waiting byte goes to pos; out of range it is reported and lost.
void store_at(t_bin* x, int64_t pos)
{
    // This refuses every position when the block has size 0.
    if (pos < 0 || pos >= x->size) {
        out_of_range();
        return;
    }
    x->data[pos] = (unsigned char)x->pendingbyte;
    x->pendingflag = 0;
}

void record(t_bin* x, uint8_t b)
{
    x->pendingbyte = b;
    x->pendingflag = 1;
    // The count advances even when the byte was refused, so each byte past the block is reported.
    // With size 4 and 6 bytes recorded, recordcount ends at 6 and done sets length 4.
    store_at(x, x->recordcount);
    // The cap keeps an endless stream from overflowing the counter.
    if (x->recordcount < INT32_MAX)
        x->recordcount++;
}

void in_int(t_bin* x, t_atom_long n)
{
    // Outside ready and done a byte is ignored; inside, only its low 8 bits are kept, so 321
    // records 65 and -1 records 255.
    if (x->armed)
        record(x, datafile::low8((int64_t)n));
}

void in_float(t_bin* x, double f)
{
    if (x->armed)
        record(x, datafile::low8(f));
}

void zero(t_bin* x)
{
    if (x->data)
        std::memset(x->data, 0, (size_t)x->size);
    // playpos is not reset, but play stops at once while length is 0.
    x->length = 0;
    outlet_int(x->sizeoutlet, 0);
}

void ready(t_bin* x)
{
    // Recording starts on a zeroed block, so bytes past the recorded length read as 0 until poke
    // or read changes them.
    zero(x);
    x->armed = 1;
    x->recordcount = 0;
}

void done(t_bin* x)
{
    x->armed = 0;
    x->length = x->recordcount < x->size ? x->recordcount : x->size;
    outlet_int(x->sizeoutlet, x->length);
}

void clear(t_bin* x) { zero(x); }

// Plays from playpos up to and including the next end-of-exclusive byte.
void play(t_bin* x)
{
    // With 240 1 2 247 240 3 247 and length 7, dump sends 240 1 2 247 and leaves playpos at 4.
    // continue then sends 240 3 247, and a further continue sends nothing.
    while (x->playpos >= 0 && x->playpos < x->length && x->playpos < x->size) {
        unsigned char b = x->data[x->playpos++];
        outlet_int(x->dataoutlet, b);
        if (b == kEndOfExclusive)
            break;
    }
}

void dump(t_bin* x, t_symbol*, long argc, t_atom* argv)
{
    // With no arguments dump restarts play at 0 and sends only the first message.
    if (argc == 0) {
        x->playpos = 0;
        play(x);
        return;
    }
    // With arguments, every byte from start through end is sent, without stopping at
    // end-of-exclusive and without moving playpos. A non-int start is 0, and a missing or non-int
    // end is length - 1.
    int64_t start = argv[0].a_type == A_LONG ? argv[0].a_w.w_long : 0;
    int64_t end = argc >= 2 && argv[1].a_type == A_LONG ? argv[1].a_w.w_long : (int64_t)x->length - 1;
    if (start < 0)
        start = 0;
    // end is limited to the block, not to length: "dump 0 100" on a 64-byte block sends all 64
    // bytes. A start past end sends nothing.
    if (end > (int64_t)x->size - 1)
        end = (int64_t)x->size - 1;
    for (int64_t i = start; i <= end; i++)
        outlet_int(x->dataoutlet, x->data[i]);
}

void cont(t_bin* x) { play(x); }

void peek(t_bin* x, t_symbol*, long argc, t_atom* argv)
{
    int64_t pos = argc >= 1 ? atom_getlong(argv) : 0;
    // With fewer than two arguments one byte is sent, from position 0 when no argument is given.
    if (argc < 2) {
        if (pos < 0 || pos >= x->size)
            out_of_range();
        else
            outlet_int(x->dataoutlet, x->data[pos]);
        return;
    }
    t_atom_long count = atom_getlong(argv + 1);
    // The clamped count is stored in peeklist even when the run is then refused.
    count = count < 0 ? 0 : count > x->box.maxlistsize ? x->box.maxlistsize : count;
    x->peeklist.count = count;
    // a run ending on the last byte is refused as well
    if (pos < 0 || pos + count >= x->size) {
        out_of_range();
        return;
    }
    for (t_atom_long i = 0; i < count; i++)
        x->peeklist.atoms[i] = lw::along(x->data[pos + i]);
    // For example, "peek 2 3" sends bytes 2, 3 and 4 as one list.
    outlet_list(x->dataoutlet, nullptr, count, x->peeklist.atoms);
}

void poke(t_bin* x, t_symbol*, long argc, t_atom* argv)
{
    if (argc < 1 || argv[0].a_type != A_LONG)
        return;
    int64_t pos = argv[0].a_w.w_long;
    // The position is one of the counted atoms, so at most maxlistsize - 1 bytes are written per
    // poke.
    long n = argc < x->box.maxlistsize ? argc : (long)x->box.maxlistsize;
    for (long i = 1; i < n; i++) {
        const t_atom& a = argv[i];
        if (a.a_type == A_LONG)
            x->pendingbyte = datafile::low8((int64_t)a.a_w.w_long);
        else if (a.a_type == A_FLOAT)
            x->pendingbyte = datafile::low8((double)a.a_w.w_float);
        else {
            // a symbol is no byte: its position is left as it is
            object_post(nullptr, "Invalid List Member in Qbytebin");
            continue;
        }
        x->pendingflag = 1;
        // Atom i goes to pos + i - 1: "poke 5 10 300" sets byte 5 to 10 and byte 6 to 44. Each
        // position outside the block is reported separately, and length is unchanged.
        store_at(x, pos + i - 1);
    }
}

void write_now(t_bin* x, t_symbol*, long argc, t_atom* argv)
{
    // By default write saves length bytes, the last recording or read.
    int64_t count = x->length;
    t_symbol* name = nullptr;
    datafile::write_args(argc, argv, &count, &name);
    count = count < 0 ? 0 : count > x->size ? x->size : count;
    // A named file is saved to the current pathid with no dialog. Cancelling the dialog returns
    // with name and path unchanged.
    if (name)
        x->filename = name;
    else {
        char chosen[MAX_FILENAME_CHARS];
        datafile::copy_name(chosen, x->filename->s_name);
        short path = x->pathid, bin = 0;
        if (saveas_dialog(chosen, &path, &bin) != 0)
            return;
        x->filename = gensym(chosen);
        x->pathid = path;
    }
    t_ptr_size n = (t_ptr_size)count;
    // The byte count is posted only when the file was written and also closed.
    if (datafile::save("Qbytebin", x->filename->s_name, x->pathid, x->data, &n) == datafile::Saved::Closed)
        object_post(nullptr, "Qbytebin: %ld bytes saved", (long)n);
}

void read_now(t_bin* x, t_symbol*, long argc, t_atom* argv)
{
    char name[MAX_FILENAME_CHARS];
    short path = x->pathid;
    bool named = argc >= 1 && argv[0].a_type == A_SYM;
    if (named) {
        datafile::copy_name(name, atom_getsym(argv)->s_name);
        // A name that cannot be located falls through to the open dialog.
        named = datafile::locate(name, &path);
    }
    if (!named && !datafile::ask_open(name, &path))
        return;
    // Name and path are kept before opening, so a file that then fails to open still becomes the
    // default for the next write.
    x->filename = gensym(name);
    x->pathid = path;
    object_post(nullptr, "Qbytebin: reading %s", name);
    t_filehandle f;
    if (!datafile::open_read(name, path, &f))
        return;
    t_ptr_size eof = datafile::length(f);
    t_ptr_size n = eof < (t_ptr_size)x->size ? eof : (t_ptr_size)x->size;
    // The file is read into spare and copied only on success. A failed read leaves the bytes
    // intact but sets length 0.
    if (sysfile_read(f, &n, x->spare) == 0)
        std::memcpy(x->data, x->spare, n);
    else
        n = 0;
    x->length = (t_atom_long)n;
    object_post(nullptr, "Qbytebin: %ld bytes read", (long)n);
    sysfile_close(f);
    outlet_int(x->sizeoutlet, x->length);
}

void write(t_bin* x, t_symbol* s, long argc, t_atom* argv) { defer_low(x, (method)write_now, s, argc, argv); }
void read(t_bin* x, t_symbol* s, long argc, t_atom* argv) { defer_low(x, (method)read_now, s, argc, argv); }

bool create(t_bin* x, lw::Args& a)
{
    // The first int argument gives the size, otherwise a.size; a negative size becomes 0.
    x->size = a.argc >= 1 && a.argv[0].a_type == A_LONG ? a.argv[0].a_w.w_long : a.size;
    if (x->size < 0)
        x->size = 0;
    x->data = (unsigned char*)sysmem_newptrclear((t_ptr_size)x->size);
    // spare is allocated only when data was. The failure of either leaves a block of size 0 with
    // zero-size allocations, so every position is out of range.
    x->spare = x->data ? (unsigned char*)sysmem_newptr((t_ptr_size)x->size) : nullptr;
    if (!x->spare) {
        object_post(nullptr, "Qbytebin %ld Failed: Allocate more memory to Max", (long)x->size);
        if (x->data)
            sysmem_freeptr(x->data);
        x->size = 0;
        x->data = (unsigned char*)sysmem_newptrclear(0);
        x->spare = (unsigned char*)sysmem_newptr(0);
    }
    x->peeklist.count = a.size > 0 ? 1 : 0;
    x->filename = gensym("untitled");
    x->pathid = defvolume();
    return true;
}

void destroy(t_bin* x)
{
    if (x->data)
        sysmem_freeptr(x->data);
    if (x->spare)
        sysmem_freeptr(x->spare);
}

} // namespace

// The first outlet sends played, dumped and peeked bytes; the second sends length after ready,
// done, clear and read.
LW_EXT_MAIN
{
    lw::Class<t_bin> c("qbytebin", "A block of bytes that records a stream between ready and done, plays it back, "
                                   "reads and writes single positions and saves and loads raw byte files.");
    c.inlet("Data and commands", "Bytes to record between ready and done, and the messages below.");
    c.inlets_past_default();
    c.outlet(&t_bin::dataoutlet, "data peeked or dumped");
    c.outlet(&t_bin::sizeoutlet, "size of data block");
    c.outlets_past_last();
    c.arg("size", "the block's size in bytes (the list size when left out)");
    c.listsize();
    c.buffer(&t_bin::peeklist, lw::along(0));
    c.create(create);
    c.destroy(destroy);
    c.message("int", in_int, "A byte, recorded between ready and done (ignored otherwise).");
    c.message("float", in_float, "As int, truncated.");
    c.message("ready", ready, "Starts recording at the start of the block.");
    c.message("done", done, "Stops recording and sends the length recorded.");
    c.message("dump", dump, "Plays the block back from the start, message by message.");
    c.message("continue", cont, "Plays on from where the dump stopped.");
    c.message("peek", peek, "Sends n bytes from an index on.");
    c.message("poke", poke, "Writes bytes from an index on.");
    c.message("clear", clear, "Sets every byte to 0.");
    datafile::declare_files(c, read, write);
    return c.finish();
}
