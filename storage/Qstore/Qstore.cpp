// Qstore: a fixed-length array of doubles, integers or bytes. A value waits at
// the right inlet for the index that next arrives at the left; an index alone
// outputs its element. The array is saved and loaded as its raw memory image.
#include "../datafile.h"

#include <bit>
#include <cstring>

// Elements and files are handled as raw bytes through memcpy and whole-block reads and writes. A
// saved file therefore has the byte order of the machine that wrote it, and this assertion refuses
// any build that is not little-endian.
static_assert(std::endian::native == std::endian::little, "data files are the little-endian memory image");

namespace {

// mode_of maps the creation argument onto these values. The mode fixes the element width (8, 4 or
// 1 bytes) for the object's whole life.
enum Mode : t_atom_long { FloatMode = 0, IntMode = 1, ByteMode = 2 };
// A longer list is cut to its first 256 values when staged, and get sends at most 256 elements.
constexpr long kRun = 256; // staged values and elements of one "get"
constexpr const char* kUntitled = "untitled.mxb";

// pendingflag is 1 while a value waits for an index, and listflag then says whether it is the
// staged list (1) or the single number. That number is kept in pendingfloat, pendingint and
// pendingbyte at once, so at_index can take the form the mode needs. index is the last valid index
// and where the next get starts; data is a handle whose *data is the block of datasize bytes.
struct t_store {
    lw::Box box;
    t_atom stagelist[kRun];
    t_atom_long stagecount;
    t_atom_long size;
    t_atom_long datasize;
    t_atom_long index;
    t_atom getlist[kRun];
    t_atom_long getcount;
    double pendingfloat;
    t_atom_long pendingint;
    uint16_t pendingbyte;
    t_atom_long pendingflag;
    t_atom_long listflag;
    char** data;
    void* outlet;
    t_atom_long mode;
    char filename[MAX_FILENAME_CHARS];
    short pathid;
};

// Bytes of the block for n elements: -1 when no 32-bit size can hold it.
int64_t block_size(int64_t n, t_atom_long mode)
{
    if (n < 0)
        return -1;
    // Byte mode rounds down to whole 16-bit words and adds one word: 5 elements give 4 + 2 = 6
    // bytes, 4 elements also give 6, and 0 gives 2.
    int64_t bytes = mode == FloatMode ? 8 * n : mode == IntMode ? 4 * n : n / 2 * 2 + 2;
    // For example, 300,000,000 floats need 2,400,000,000 bytes, which is over INT32_MAX, so
    // creation gets -1 and allocates nothing.
    return bytes > INT32_MAX ? -1 : bytes;
}

int64_t element_bytes(t_atom_long mode) { return mode == FloatMode ? 8 : mode == IntMode ? 4 : 1; }

double get_double(const t_store* x, int64_t i)
{
    double d;
    // The copy at offset 8 * i reads the element whatever the block's alignment; callers check i
    // against size first.
    std::memcpy(&d, *x->data + 8 * i, 8);
    return d;
}
void set_double(t_store* x, int64_t i, double d) { std::memcpy(*x->data + 8 * i, &d, 8); }
t_atom_long get_int(const t_store* x, int64_t i)
{
    t_atom_long v;
    std::memcpy(&v, *x->data + 4 * i, 4);
    return v;
}
// With the little-endian layout the first 4 bytes of v are its low 32 bits, so only those are
// kept.
void set_int(t_store* x, int64_t i, t_atom_long v) { std::memcpy(*x->data + 4 * i, &v, 4); }
// The cast to uint8_t makes an element come out as 0 to 255, never negative as a plain char may
// be.
uint8_t get_byte(const t_store* x, int64_t i) { return (uint8_t)(*x->data)[i]; }
void set_byte(t_store* x, int64_t i, uint8_t b) { (*x->data)[i] = (char)b; }

void out_of_range() { object_post(nullptr, "Qstore: index value out of range"); }

// A staged value as an atom of the mode's type; a symbol leaves its position
// untouched when the list is stored.
t_atom stage_atom(const t_store* x, const t_atom& a)
{
    // In float mode an int becomes a float. In int and byte mode it stays an int, and byte mode
    // keeps its low 8 bits only when the list is stored.
    if (a.a_type == A_LONG)
        return x->mode == FloatMode ? lw::afloat((double)a.a_w.w_long) : a;
    // A float is kept in float mode and truncated toward zero otherwise; in byte mode 300.7
    // becomes 300 and then 44.
    if (a.a_type == A_FLOAT) {
        if (x->mode == FloatMode)
            return a;
        // a byte keeps the low 8 bits of the whole value, as a single value does
        return lw::along(x->mode == ByteMode ? datafile::low8((double)a.a_w.w_float)
                                             : lw::trunc_long(a.a_w.w_float));
    }
    // The symbol is reported and staged as an empty atom, which store_staged skips.
    object_post(nullptr, "Invalid List Member");
    return lw::anothing();
}

void stage(t_store* x, long argc, const t_atom* argv)
{
    // stagecount replaces the old count, so values left from an earlier, longer list are never
    // stored.
    long n = argc < kRun ? argc : kRun;
    for (long i = 0; i < n; i++)
        x->stagelist[i] = stage_atom(x, argv[i]);
    x->stagecount = n;
    // Setting both flags makes the next index store this list instead of any single number that
    // was waiting.
    x->pendingflag = 1;
    x->listflag = 1;
}

void store_staged(t_store* x, int64_t pos, const t_atom& a)
{
    if (a.a_type == A_NOTHING)
        return;
    if (x->mode == FloatMode)
        set_double(x, pos, a.a_w.w_float);
    else if (x->mode == IntMode)
        set_int(x, pos, a.a_w.w_long);
    else
        set_byte(x, pos, datafile::low8((int64_t)a.a_w.w_long));
}

void output_element(t_store* x, int64_t i)
{
    if (x->mode == FloatMode)
        outlet_float(x->outlet, get_double(x, i));
    else if (x->mode == IntMode)
        outlet_int(x->outlet, get_int(x, i));
    else
        outlet_int(x->outlet, get_byte(x, i));
}

// Stores what waits at index i, or outputs element i when nothing waits.
void at_index(t_store* x, t_atom_long i)
{
    // read_now fills the block on the main thread inside the same critical region, so an index
    // never sees a half-read block.
    critical_enter(nullptr);
    // This also refuses every index when allocation failed and size is 0. The waiting value is not
    // cleared and still waits for a valid index.
    if (i < 0 || i >= x->size) {
        out_of_range();
        critical_exit(nullptr);
        return;
    }
    x->index = i;
    if (x->pendingflag != 1)
        output_element(x, i);
    else if (x->listflag == 1) {
        // The run stops at the last element: with size 10, index 8 and 5 staged values, positions
        // 8 and 9 are written and the other 3 are dropped.
        for (t_atom_long j = 0; j < x->stagecount && (int64_t)i + j < x->size; j++)
            store_staged(x, (int64_t)i + j, x->stagelist[j]);
        x->pendingflag = 0;
        x->listflag = 0;
    } else {
        if (x->mode == FloatMode)
            set_double(x, i, x->pendingfloat);
        else if (x->mode == IntMode)
            set_int(x, i, x->pendingint);
        else
            set_byte(x, i, (uint8_t)x->pendingbyte);
        // Clearing the flag makes the next bare index output its element again.
        x->pendingflag = 0;
    }
    critical_exit(nullptr);
}

void wait_value(t_store* x)
{
    x->pendingflag = 1;
    // listflag 0 means a number at the right inlet replaces a staged list as the waiting value.
    x->listflag = 0;
}

void in_int(t_store* x, t_atom_long n) { at_index(x, n); }
// The float is truncated toward zero, so 3.9 addresses 3 and -0.5 addresses 0.
void in_float(t_store* x, double f) { at_index(x, lw::trunc_long(f)); }

void in_list(t_store* x, t_symbol*, long argc, t_atom* argv)
{
    // Only a list starting with an int index is taken; its other values, at most 255, are staged
    // and stored from that index at once.
    if (argc < 1 || argv[0].a_type != A_LONG)
        return;
    stage(x, argc - 1 < kRun - 1 ? argc - 1 : kRun - 1, argv + 1);
    at_index(x, argv[0].a_w.w_long);
    // Both flags are cleared even when the index was refused, so a list at the left inlet never
    // leaves a value waiting and discards any that waited before. A list holding only the index
    // stages nothing and so outputs nothing.
    x->pendingflag = 0;
    x->listflag = 0;
}

// The right inlet: a number waits for the next index, a list is staged.
void pend(t_store* x, long, double v)
{
    // The number is kept in all three forms: -1.5 gives pendingint -1 and pendingbyte 255.
    x->pendingfloat = v;
    x->pendingint = lw::trunc_long(v);
    x->pendingbyte = datafile::low8(v);
    wait_value(x);
}

void stage_list(t_store* x, long, long argc, t_atom* argv) { stage(x, argc, argv); }

void get(t_store* x, t_symbol*, long argc, t_atom* argv)
{
    // The second argument sets the start and the first the count, clamped to 0 through 256. Both
    // persist, so a bare get repeats the last count from where the last run ended.
    if (argc >= 2)
        x->index = atom_getlong(argv + 1);
    if (argc >= 1) {
        t_atom_long n = atom_getlong(argv);
        x->getcount = n < 0 ? 0 : n > kRun ? kRun : n;
    }
    int64_t start = x->index, count = x->getcount;
    // a run ending on the last element is refused as well
    if (start < 0 || start + count >= x->size) {
        out_of_range();
        // After a refusal the next get starts again at element 0.
        x->index = 0;
        return;
    }
    for (int64_t j = 0; j < count; j++) {
        if (x->mode == FloatMode)
            x->getlist[j] = lw::afloat(get_double(x, start + j));
        else if (x->mode == IntMode)
            x->getlist[j] = lw::along(get_int(x, start + j));
        else
            x->getlist[j] = lw::along(get_byte(x, start + j));
    }
    outlet_list(x->outlet, nullptr, (long)count, x->getlist);
    // index moves past the run, so repeated gets walk the array. With size 10 and count 3 they
    // send 0-2, 3-5 and 6-8; then 9 + 3 >= 10 is refused and index returns to 0. A count of 0
    // sends an empty list.
    x->index = (t_atom_long)(start + count);
}

void clear(t_store* x)
{
    // Without a block nothing is reset, not even the waiting value or index.
    if (!x->data)
        return;
    // datasize also covers byte mode's extra word, and the steps below discard any waiting value.
    std::memset(*x->data, 0, (size_t)x->datasize);
    x->index = 0;
    x->pendingflag = 0;
    x->listflag = 0;
}

// --- files (run later on the main thread) ------------------------------------------

// How many elements of the mode's type `n` bytes held, as saved or read.
void report(const t_store* x, t_ptr_size n, const char* done)
{
    // Only whole elements are reported: 13 bytes read in int mode report 3 ints.
    if (x->mode == FloatMode)
        object_post(nullptr, "Qstore: %ld floats %s", (long)(n / 8), done);
    else if (x->mode == IntMode)
        object_post(nullptr, "Qstore: %ld ints %s", (long)(n / 4), done);
    else
        object_post(nullptr, "Qstore: %ld bytes %s", (long)n, done);
}

void write_now(t_store* x, t_symbol*, long argc, t_atom* argv)
{
    if (!x->data)
        return;
    int64_t count = x->size;
    t_symbol* name = nullptr;
    // count defaults to the whole array; an int among the first two arguments replaces it.
    datafile::write_args(argc, argv, &count, &name);
    // A named file is saved to the current pathid with no dialog. Cancelling the dialog returns
    // before filename or pathid change.
    if (name)
        datafile::copy_name(x->filename, name->s_name);
    else {
        char chosen[MAX_FILENAME_CHARS];
        datafile::copy_name(chosen, x->filename);
        short path = x->pathid;
        t_fourcc types = TYPE_MAXB, type = TYPE_MAXB;
        if (saveasdialog_extended(chosen, &path, &type, &types, 1) != 0)
            return;
        datafile::copy_name(x->filename, chosen);
        x->pathid = path;
    }
    // "write 1000" on a 256-element array writes 256 elements, and a negative count writes
    // nothing.
    count = count < 0 ? 0 : count > x->size ? x->size : count;
    int64_t bytes = count * element_bytes(x->mode);
    // whole 16-bit words: an odd count, or the odd last element, takes its word
    if (x->mode == ByteMode)
        bytes = count / 2 * 2 + ((x->size % 2 || count % 2) ? 2 : 0);
    // With size 9 and every element, 8 + 2 = 10 bytes are written, the whole block; with size 10
    // and count 5, 4 + 2 = 6 bytes.
    t_ptr_size n = (t_ptr_size)bytes;
    // The count is reported whenever the file was created, even if writing or closing failed; n is
    // then the number of bytes the write call reports.
    if (datafile::save("Qstore", x->filename, x->pathid, *x->data, &n) != datafile::Saved::NotCreated)
        report(x, n, "saved");
}

void read_now(t_store* x, t_symbol*, long argc, t_atom* argv)
{
    if (!x->data)
        return;
    char name[MAX_FILENAME_CHARS];
    short path = x->pathid;
    // A name argument is looked up where the host keeps files. When it is not found, filename
    // falls back to kUntitled and the open dialog is shown instead.
    bool named = argc >= 1 && argv[0].a_type == A_SYM;
    if (named) {
        datafile::copy_name(x->filename, atom_getsym(argv)->s_name);
        datafile::copy_name(name, x->filename);
        if (datafile::locate(name, &path)) {
            datafile::copy_name(x->filename, name);
            x->pathid = path;
        } else {
            datafile::copy_name(x->filename, kUntitled);
            named = false;
        }
    }
    if (!named) {
        // Cancelling returns without reading, though filename may already hold the fallback name.
        if (!datafile::ask_open(name, &path))
            return;
        datafile::copy_name(x->filename, name);
        x->pathid = path;
    }
    object_post(nullptr, "Qstore: reading %s", x->filename);
    t_filehandle f;
    if (!datafile::open_read(x->filename, x->pathid, &f))
        return;
    // When the host cannot tell the length, eof is 0 and nothing is read.
    t_ptr_size eof = datafile::length(f);
    critical_enter(nullptr);
    // raw bytes: a file that ends inside an element replaces only its leading bytes
    t_ptr_size n = eof < (t_ptr_size)x->datasize ? eof : (t_ptr_size)x->datasize;
    sysfile_read(f, &n, *x->data);
    sysfile_close(f);
    critical_exit(nullptr);
    report(x, n, "read");
}

// defer_low queues the work for the main thread, where the dialogs and file calls run.
void write(t_store* x, t_symbol* s, long argc, t_atom* argv) { defer_low(x, (method)write_now, s, argc, argv); }
void read(t_store* x, t_symbol* s, long argc, t_atom* argv) { defer_low(x, (method)read_now, s, argc, argv); }

t_atom_long mode_of(t_symbol* s)
{
    // Only the first character counts: "bytes" gives byte mode, "long" int mode, and any other
    // name, "float" among them, float mode.
    switch (s->s_name[0]) {
    case 'B':
    case 'b':
        return ByteMode;
    case 'I':
    case 'i':
    case 'L':
    case 'l':
        return IntMode;
    case 'T':
    case 't':
        object_post(nullptr, "text mode no longer supported");
        return ByteMode;
    default:
        return FloatMode;
    }
}

bool create(t_store* x, lw::Args& a)
{
    long argc = a.argc;
    t_atom* argv = a.argv;
    x->pathid = defvolume();
    datafile::copy_name(x->filename, kUntitled);
    x->index = 0;
    x->pendingflag = 0;
    x->listflag = 0;
    x->getcount = 1;
    x->mode = FloatMode;
    x->size = 256;
    // A non-int first argument leaves the default of 256 elements.
    if (argc >= 1 && argv[0].a_type == A_LONG)
        x->size = argv[0].a_w.w_long;
    if (argc >= 2 && argv[1].a_type == A_SYM)
        x->mode = mode_of(atom_getsym(&argv[1]));
    // A negative size or a block over INT32_MAX bytes gives -1, so nothing is allocated.
    int64_t bytes = block_size(x->size, x->mode);
    x->data = bytes < 0 ? nullptr : sysmem_newhandle((t_ptr_size)bytes);
    if (!x->data) {
        ouchstring("The amount of memory requested by Qstore is not available");
        object_post(nullptr, "Qstore %ld Failed: Allocate more memory to Max", (long)x->size);
        // With size and datasize 0 every index and get is out of range, and write, read and clear
        // return at once; create still returns true, so the object exists but is empty.
        x->size = 0;
        x->datasize = 0;
    } else {
        x->datasize = (t_atom_long)bytes;
        std::memset(*x->data, 0, (size_t)bytes);
    }
    // The staged and get lists start as zeros of the mode's atom type.
    t_atom zero = x->mode == FloatMode ? lw::afloat(0) : lw::along(0);
    for (long i = 0; i < kRun; i++) {
        x->stagelist[i] = zero;
        x->getlist[i] = zero;
    }
    x->stagecount = 0;
    return true;
}

void destroy(t_store* x)
{
    if (x->data)
        sysmem_freehandle(x->data);
}

} // namespace

// The right inlet sends a number to pend and a list to stage_list; get, clear, read and write are
// accepted at every inlet.
LW_EXT_MAIN
{
    lw::Class<t_store> c("Qstore", "A fixed-length array of doubles, integers or bytes, saved to and loaded from "
                                   "a raw data file.");
    c.inlet("Address to reference", "An index: the waiting value is stored there, or its element goes out; a list "
                                    "index value... stores a run from the index.");
    c.number_inlet("Data to Store", pend, stage_list,
                   "A value (or a list of values) that waits for the next index at the left inlet.");
    c.outlet(&t_store::outlet, "Data out");
    c.arg("size", "the number of elements (256)");
    c.arg("mode", "float (the default), int (or long) or byte");
    c.create(create);
    c.destroy(destroy);
    c.inputs(in_int, in_float, in_list, "Stores the waiting value at the index, or sends the element there.");
    c.message("get", get, "Sends n elements from an index on as a list.", lw::at_every_inlet);
    c.message("clear", clear, "Sets every element to 0.", lw::at_every_inlet);
    datafile::declare_files(c, read, write);
    return c.finish();
}
