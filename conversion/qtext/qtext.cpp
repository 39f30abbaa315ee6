// qtext: character codes to text: one character, or a list cut at spaces
// into symbols and numbers.
#include "object.h"

#include <cstring>

namespace {

struct t_qtext {
    lw::Box box;
    // Sized in create and resized; in_list writes at most maxlistsize characters, so the final
    // zero always fits.
    char* text; // maxlistsize characters and a final zero
    t_atom_long length;
    lw::Buffer out;
    t_atom_long breakatspace;
    t_atom_long numeralsasints;
    // Sent as a one-member list for the empty-symbol list and for any unknown message.
    t_atom blank; // the empty symbol
    void* outlet;
};

bool make_text(t_qtext* x, t_atom_long size)
{
    // One byte more than asked leaves room for the final zero; on failure text stays null and
    // false is returned.
    x->text = (char*)sysmem_newptr((t_ptr_size)size + 1);
    x->length = 0;
    if (x->text)
        x->text[0] = 0;
    return x->text != nullptr;
}

void free_text(t_qtext* x)
{
    if (x->text)
        sysmem_freeptr(x->text);
    // Nulling the pointer makes a second call free nothing.
    x->text = nullptr;
}

// A minus sign or point anywhere in the piece passes, so read_whole decides what mixed pieces such
// as "1-2" mean: that one reads 2, then stops at the minus and gives -2.
bool numeral(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Digits read from the last backwards; a minus sign ends the reading and
// makes the value negative. Wraps at 32 bits rather than overflowing.
t_atom_long read_whole(const char* s, long n)
{
    // Place grows by ten for each digit from the right; "-42" gives 2, then 42, then -42 at the
    // minus, and points or other characters are skipped.
    uint32_t v = 0, place = 1;
    for (long i = n - 1; i >= 0; i--) {
        if (s[i] == '-')
            return (t_atom_long)(0u - v);
        if (s[i] >= '0' && s[i] <= '9') {
            v += (uint32_t)(s[i] - '0') * place;
            place *= 10u;
        }
    }
    return (t_atom_long)v;
}

t_atom piece_atom(t_qtext* x, char* s, long n)
{
    // A piece becomes a number only while numeralsasints is on and every character is a digit,
    // minus or point; anything else becomes a symbol.
    bool number = x->numeralsasints != 0;
    for (long i = 0; i < n && number; i++)
        number = numeral(s[i]);
    if (!number) {
        // The piece is cut off in place for gensym, and the overwritten character, a space or the
        // final zero, is put back afterwards.
        char saved = s[n];
        s[n] = 0;
        t_atom a = lw::asym(gensym(s));
        s[n] = saved;
        return a;
    }
    const char* point = (const char*)std::memchr(s, '.', (size_t)n);
    // A piece without a point is an int.
    if (!point)
        return lw::along(read_whole(s, n));
    long whole = point - s;
    // The sign is looked for only in the whole part and then applied to every decimal digit:
    // "-1.25" gives -1, then -1.2, then -1.25, and "-.5" gives -0.5.
    bool negative = std::memchr(s, '-', (size_t)whole) != nullptr;
    double v = (double)read_whole(s, whole);
    double place = 0.1;
    for (long i = whole + 1; i < n; i++) {
        if (s[i] < '0' || s[i] > '9')
            continue;
        v += (negative ? -1 : 1) * (s[i] - '0') * place;
        place /= 10;
    }
    return lw::afloat(v);
}

void send(t_qtext* x, t_atom_long k)
{
    // The count is recorded in the buffer; zero pieces send nothing, one goes out alone and more
    // go out as a list.
    x->out.count = k;
    if (k == 1)
        lw::out_atom(x->outlet, x->out.atoms[0]);
    else if (k > 1)
        outlet_list(x->outlet, nullptr, k, x->out.atoms);
}

void character(t_qtext* x, t_atom_long c)
{
    // With numerals on, a digit's code becomes its number: 55, the code of '7', goes out as 7.
    if (x->numeralsasints && c >= '0' && c <= '9') {
        outlet_int(x->outlet, c - '0');
        return;
    }
    // Any other code is cut to its low 8 bits and sent as a one-character selector.
    char s[2] = {(char)(uint8_t)c, 0};
    outlet_anything(x->outlet, gensym(s), 0, nullptr);
}

void in_int(t_qtext* x, t_atom_long c) { character(x, c); }
void in_float(t_qtext* x, double f) { character(x, lw::trunc_long(f)); }

void in_list(t_qtext* x, t_symbol*, long argc, t_atom* argv)
{
    // A list holding only the empty symbol is answered with the empty symbol as a one-member list.
    if (argc == 1 && argv[0].a_type == A_SYM && atom_getsym(&argv[0])->s_name[0] == 0) {
        outlet_list(x->outlet, nullptr, 1, &x->blank);
        return;
    }
    t_atom_long n = 0;
    // Non-number members are skipped; no more than maxlistsize characters are kept.
    for (long i = 0; i < argc && n < x->box.maxlistsize; i++) {
        if (!lw::isnum(argv[i]))
            continue;
        // a code whose character would be 0 is skipped too: it would end the text
        char c = (char)(uint8_t)atom_getlong(&argv[i]);
        if (c != 0)
            x->text[n++] = c;
    }
    x->text[n] = 0;
    x->length = n;
    // With breakatspace off the whole text goes out as one selector, and empty text sends nothing.
    if (!x->breakatspace) {
        if (n > 0)
            outlet_anything(x->outlet, gensym(x->text), 0, nullptr);
        return;
    }
    t_atom_long k = 0;
    // Runs of spaces are skipped, so "a  b" gives two pieces and leading or trailing spaces give
    // none.
    for (t_atom_long i = 0; i < n;) {
        if (x->text[i] == ' ') {
            i++;
            continue;
        }
        t_atom_long j = i;
        while (j < n && x->text[j] != ' ')
            j++;
        x->out.atoms[k++] = piece_atom(x, x->text + i, j - i);
        i = j;
    }
    send(x, k);
}

// Every unknown message gets the same answer, whatever its selector and arguments.
void in_anything(t_qtext* x, t_symbol*, long, t_atom*) { outlet_list(x->outlet, nullptr, 1, &x->blank); }
void breakatspace(t_qtext* x, t_atom_long n) { x->breakatspace = n; }
void numeralsasints(t_qtext* x, t_atom_long n) { x->numeralsasints = n; }

void clear(t_qtext* x)
{
    x->length = 0;
    // Relies on text being allocated, which create and resized keep to.
    x->text[0] = 0;
}

bool create(t_qtext* x, lw::Args& a)
{
    x->breakatspace = 1;
    x->numeralsasints = 1;
    x->blank = lw::asym(gensym(""));
    // Creation fails when the text cannot be allocated.
    return make_text(x, a.size);
}

void destroy(t_qtext* x) { free_text(x); }

void resized(t_qtext* x, t_atom_long, t_atom_long newsize)
{
    // The old text is not kept: after a resize the text is empty.
    free_text(x);
    if (!make_text(x, newsize))
        make_text(x, 0); // the text keeps a final zero whatever happens
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qtext> c("qtext", "Character codes to text: a character, or a list cut at spaces into symbols and numbers.");
    c.inlet("Ascii in", "Character codes: one as an int, or a list of them.");
    c.outlet(&t_qtext::outlet, "t_symbols out");
    c.listsize();
    c.buffer(&t_qtext::out, lw::along(0));
    c.message("int", in_int, "One character: a digit as its number (numerals on), any other as a one-character symbol.");
    c.message("float", in_float, "Truncated, then as int.");
    c.message("list", in_list,
              "The codes as text (0 and symbols skipped), cut at spaces into symbols, ints and floats; one atom goes "
              "out alone, several as a list.");
    c.message("anything", in_anything, "Sends the empty symbol as a one-member list.");
    c.message("breakatspace", breakatspace, "Nonzero cuts the text at spaces; 0 sends it as one symbol.", lw::optional);
    c.message("numeralsasints", numeralsasints, "Nonzero reads pieces of digits, - and . as numbers.", lw::optional);
    c.message("clear", clear, "Empties the text.");
    c.create(create);
    c.destroy(destroy);
    c.resized(resized);
    return c.finish();
}
