/*
 * Interprets a line-based script that makes boxes, sends them messages, wires them and advances
 * logical time. run reads each line through next_line, either from the input or replayed from
 * repeat blocks, skips blank lines and # comments, tokenizes the rest and dispatches the first
 * word through commands() to a cmd_ function acting on the Session. Host callbacks for text,
 * outlet output and dialogs reach that session through g_session and print via emit, while script
 * mistakes go to stderr and make the run exit with 1. At the end, the remaining boxes are freed in
 * creation order, deferred work runs and the plot is written if one was asked for.
 */
#include "script.h"

#include "plot.h"

#include "object.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <unordered_map>

#ifdef LW_LINE_EDITING
#include LW_LINE_EDITING
#endif

namespace lwscript {

// to_chars gives the shortest text that reads back to the same float. ".0" is appended when that
// text has neither a point nor an exponent, so 3.0f prints as "3.0" and never reads as an int;
// "inf" and "1e+20" are left as they are.
std::string format_float(float f)
{
    if (std::isnan(f))
        return "nan";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    std::string s(buf, r.ptr);
    if (std::isinf(f))
        return s;
    if (s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

// Shortest round-trip text of the time: 1500.0 gives "1500" and 12.5 gives "12.5".
std::string format_time(double ms)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, ms);
    return std::string(buf, r.ptr);
}

namespace {

bool all_digits(const char* b, const char* e)
{
    // An empty run is not digits, so an exponent must have at least one digit and "1e" is
    // rejected.
    if (b == e)
        return false;
    for (const char* p = b; p != e; p++)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

// [sign] digits [. digits] [exponent], or [sign] . digits [exponent]
bool is_number(const std::string& s, bool* whole)
{
    // Accepts "-3" (whole), ".5", "5." and "1e3" (all not whole). Rejects "", ".", "e5", "1e+" and
    // "3x". *whole is written only when the result is true.
    const char* p = s.c_str();
    const char* end = p + s.size();
    if (p != end && (*p == '-' || *p == '+'))
        p++;
    const char* d0 = p;
    while (p != end && *p >= '0' && *p <= '9')
        p++;
    bool intdigits = p != d0;
    bool frac = false, fracdigits = false;
    if (p != end && *p == '.') {
        frac = true;
        p++;
        const char* f0 = p;
        while (p != end && *p >= '0' && *p <= '9')
            p++;
        fracdigits = p != f0;
    }
    if (!intdigits && !fracdigits)
        return false;
    bool exp = false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        exp = true;
        p++;
        if (p != end && (*p == '-' || *p == '+'))
            p++;
        if (!all_digits(p, end))
            return false;
        // all_digits has already checked everything that follows, so the scan can jump to the end.
        p = end;
    }
    if (p != end)
        return false;
    *whole = !frac && !exp;
    return true;
}

} // namespace

std::string format_symbol(const char* s)
{
    // Quotes a symbol that is empty, that reads as a number, or that holds a quote, a backslash or
    // whitespace, escaping quotes and backslashes. For example, 12 becomes "12" and a b becomes "a
    // b", so tokenize and parse_atom read it back as the same symbol.
    std::string t = s;
    bool whole;
    bool quote = t.empty() || is_number(t, &whole);
    for (char c : t)
        if (c == '"' || c == '\\' || std::isspace((unsigned char)c))
            quote = true;
    if (!quote)
        return t;
    std::string q = "\"";
    for (char c : t) {
        if (c == '"' || c == '\\')
            q += '\\';
        q += c;
    }
    return q + "\"";
}

static void append_atom(std::string& out, const t_atom& a)
{
    // Longs are written in decimal, floats through format_float (so they keep a point) and symbols
    // quoted where needed. Any other atom type prints as "?".
    switch (a.a_type) {
    case A_LONG:
        out += std::to_string(a.a_w.w_long);
        break;
    case A_FLOAT:
        out += format_float(a.a_w.w_float);
        break;
    case A_SYM:
        out += format_symbol(atom_getsym(&a)->s_name);
        break;
    default:
        out += "?";
    }
}

std::string format_message(t_symbol* sel, long argc, const t_atom* argv)
{
    // The selector always comes first, even "int", "float" or "list", as in "int 5" or "list 1 2".
    std::string out = format_symbol(sel->s_name);
    for (long i = 0; i < argc; i++) {
        out += ' ';
        append_atom(out, argv[i]);
    }
    return out;
}

bool tokenize(const std::string& line, std::vector<Token>& out, std::string* error)
{
    // A token starting with a double quote runs to the closing quote, with a backslash taking the
    // next character literally, and is marked quoted. A quote in mid-word is just part of the
    // word. For example, send a 0 "x y" 3 gives send, a, 0, x y (quoted) and 3.
    out.clear();
    size_t i = 0, n = line.size();
    while (i < n) {
        while (i < n && std::isspace((unsigned char)line[i]))
            i++;
        if (i >= n)
            break;
        if (line[i] == '"') {
            std::string t;
            i++;
            bool closed = false;
            while (i < n) {
                char c = line[i++];
                if (c == '\\' && i < n)
                    t += line[i++];
                else if (c == '"') {
                    closed = true;
                    break;
                } else
                    t += c;
            }
            // An unclosed quote fails the whole line; out keeps only the tokens read before it.
            if (!closed) {
                *error = "unterminated quoted symbol";
                return false;
            }
            out.push_back({t, true});
        } else {
            size_t b = i;
            while (i < n && !std::isspace((unsigned char)line[i]))
                i++;
            out.push_back({line.substr(b, i - b), false});
        }
    }
    return true;
}

t_atom parse_atom(const Token& t)
{
    t_atom a;
    bool whole;
    // Quoted tokens are always symbols, so "12" in quotes stays the symbol 12.
    if (!t.quoted && is_number(t.text, &whole)) {
        if (whole) {
            errno = 0;
            long long v = std::strtoll(t.text.c_str(), nullptr, 10);
            // Only whole numbers that fit in 32 bits become longs. 3000000000, or anything that
            // overflows strtoll, falls through and becomes a float.
            if (errno == 0 && v >= INT32_MIN && v <= INT32_MAX) {
                atom_setlong(&a, (t_atom_long)v);
                return a;
            }
        }
        atom_setfloat(&a, std::strtof(t.text.c_str(), nullptr));
        return a;
    }
    atom_setsym(&a, gensym(t.text.c_str()));
    return a;
}

namespace {

// A repeat block being run: its lines with their line numbers, the passes
// to make, where it is, and the name its pass number goes by ("" for none).
struct Block {
    // Each body line is kept with its own script line number, so mistakes made on a later pass
    // still cite where the line is written.
    std::vector<std::pair<long, std::string>> lines;
    long passes = 0;
    // pass counts from 0 (the text shows it as pass + 1), and at is the index of the next body
    // line.
    long pass = 0;
    size_t at = 0;
    // name is stored with its leading "$", ready to be searched for.
    std::string name;
};

struct Session {
    Options opt;
    // boxes maps names to objects, and order keeps the creation order that boxes, loadbang and the
    // final freeing follow.
    std::unordered_map<std::string, t_object*> boxes;
    std::vector<std::string> order;
    // boxes whose new failed: the line it was on
    std::unordered_map<std::string, long> unmade;
    // line is the number reported for the current command. For a replayed block line it is that
    // line's own number, while streamline counts only lines read from the input.
    long line = 0;
    bool failed = false;
    bool quit = false;
    Plot plot;
    std::istream* in = nullptr;
    long streamline = 0;       // lines read from the input so far
    std::vector<Block> blocks; // repeat blocks running, innermost last
};

// Lets the C callbacks, which are given no session, find the running one. It is null outside run.
Session* g_session = nullptr;

// Where the current command is: "tour.lw:3".
std::string place(const Session& s) { return s.opt.file + ":" + std::to_string(s.line); }

void emit(const std::string& text)
{
    std::string out;
    // While logical time is advancing, the output line is prefixed with the time, as in "@250 a 0:
    // int 1". The whole line is then written with one fwrite.
    if (lw_in_advance()) {
        out += '@';
        out += format_time(lw_now());
        out += ' ';
    }
    out += text;
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// The box and the line an error is about, after its text: " (box a, x.lw:3)",
// or " (x.lw:3)" when the text starts with the box's name already.
std::string about(const std::string& text, const std::string& box)
{
    // Adds nothing outside a session, and gives only the place when the text already starts with
    // "box: ".
    if (!g_session)
        return "";
    std::string where = place(*g_session);
    if (box.empty())
        return " (" + where + ")";
    if (text.compare(0, box.size() + 2, box + ": ") == 0)
        return " (" + where + ")";
    return " (box " + box + ", " + where + ")";
}

void on_text(lw_event kind, const char* text)
{
    const char* tag = kind == LW_POST ? "post: " : kind == LW_ALERT ? "alert: " : "error: ";
    std::string line = std::string(tag) + text;
    t_object* box = lw_text_box();
    // Only errors get a location, and only when the host names a box that has a nonempty label.
    if (kind == LW_ERROR && box && *lw_box_label(box))
        line += about(text, lw_box_label(box));
    emit(line);
}

void on_outlet(t_object* owner, long outlet, t_symbol* sel, long argc, const t_atom* argv)
{
    // Prints a line such as "a 0: int 5", and records the message for the plot only when a plot
    // file was asked for.
    emit(std::string(lw_box_label(owner)) + " " + std::to_string(outlet) + ": " + format_message(sel, argc, argv));
    if (g_session && !g_session->opt.plot.empty())
        plot_record(g_session->plot, lw_box_label(owner), outlet, sel, argc, argv, lw_now());
}

void mistake(Session& s, const std::string& what)
{
    // stdout is flushed first, so the mistake appears after any output printed before it when both
    // streams share a terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", place(s).c_str(), what.c_str());
    std::fflush(stderr);
    s.failed = true;
}

bool read_index(const Token& t, long* out)
{
    // Accepts only tokens that parse_atom turns into a long: "1.0", the quoted "1" and 5000000000
    // are all refused.
    t_atom a = parse_atom(t);
    if (a.a_type != A_LONG)
        return false;
    *out = a.a_w.w_long;
    return true;
}

t_object* find_box(Session& s, const Token& t)
{
    auto it = s.boxes.find(t.text);
    if (it == s.boxes.end()) {
        // A name whose creation failed gets a message citing the line of that failed new, instead
        // of a plain "no box".
        auto u = s.unmade.find(t.text);
        if (u != s.unmade.end())
            mistake(s, "no box named " + t.text + ": it was not made (line " + std::to_string(u->second) + ")");
        else
            mistake(s, "no box named " + t.text);
        return nullptr;
    }
    return it->second;
}

std::vector<t_atom> atoms_of(const std::vector<Token>& w, size_t from)
{
    std::vector<t_atom> v;
    for (size_t i = from; i < w.size(); i++)
        v.push_back(parse_atom(w[i]));
    return v;
}

void cmd_new(Session& s, const std::vector<Token>& w)
{
    // Arguments start at the fourth token. Only existing boxes block a name, so a name whose
    // creation failed may be used again.
    if (w.size() < 3)
        return mistake(s, "new needs a NAME and a CLASS");
    if (s.boxes.count(w[1].text))
        return mistake(s, "a box named " + w[1].text + " exists already");
    std::vector<t_atom> args = atoms_of(w, 3);
    const char* why = nullptr;
    t_object* x = lw_box_new(w[2].text.c_str(), (long)args.size(), args.data(), &why);
    // Read right after lw_box_new, while it still describes this creation.
    std::string reason = lw_box_why();
    std::string where = " (box " + w[1].text + ", " + place(s) + ")";
    if (!x) {
        on_text(LW_ERROR, (w[2].text + ": " + (why ? why : "could not create") + (reason.empty() ? "" : ": " + reason) +
                           where).c_str());
        if (s.opt.verbose) {
            std::fflush(stdout);
            // Lists each name the host tried, until lw_box_tried returns null.
            for (long i = 0; const char* t = lw_box_tried(i); i++)
                std::fprintf(stderr, "lwhost: tried %s\n", t);
        }
        s.failed = true;
        // Recorded so that later references to the name can explain why it is missing.
        s.unmade[w[1].text] = s.line;
        return;
    }
    s.unmade.erase(w[1].text);
    lw_box_setlabel(x, w[1].text.c_str());
    s.boxes[w[1].text] = x;
    s.order.push_back(w[1].text);
    // made, but without an expression it asked for
    if (!reason.empty()) {
        on_text(LW_ERROR, (w[2].text + ": expression refused: " + reason + where).c_str());
        s.failed = true;
    }
}

void cmd_send(Session& s, const std::vector<Token>& w)
{
    if (w.size() < 4)
        return mistake(s, "send needs a NAME, an INLET and a message");
    t_object* x = find_box(s, w[1]);
    if (!x)
        return;
    long inlet;
    if (!read_index(w[2], &inlet))
        return mistake(s, "inlet must be a number: " + w[2].text);
    if (inlet < 0 || inlet >= lw_box_inlets(x))
        return mistake(s, w[1].text + " has no inlet " + std::to_string(inlet));
    std::vector<t_atom> args = atoms_of(w, 3);
    t_symbol* sel;
    t_atom* argv = args.data();
    long argc = (long)args.size();
    // args is never empty here, since at least four tokens were required. A leading symbol becomes
    // the selector, one number becomes int or float carrying that number, and several atoms
    // starting with a number become a list: "send a 0 1 2" sends list 1 2, and "send a 0 bang"
    // sends bang with no arguments.
    if (args[0].a_type == A_SYM) {
        sel = atom_getsym(&args[0]);
        argv++;
        argc--;
    } else if (argc == 1)
        sel = gensym(args[0].a_type == A_LONG ? "int" : "float");
    else
        sel = gensym("list");
    // A message without arguments passes a null argv.
    lw_send(x, inlet, sel, argc, argc ? argv : nullptr);
}

void cmd_connect(Session& s, const std::vector<Token>& w)
{
    if (w.size() < 5)
        return mistake(s, "connect needs NAME OUTLET NAME INLET");
    t_object* a = find_box(s, w[1]);
    if (!a)
        return;
    // Both boxes are looked up before the indices are checked, so a missing box is reported ahead
    // of a bad outlet or inlet.
    t_object* b = find_box(s, w[3]);
    if (!b)
        return;
    long o, i;
    if (!read_index(w[2], &o) || o < 0 || o >= lw_box_outlets(a))
        return mistake(s, w[1].text + " has no outlet " + w[2].text);
    if (!read_index(w[4], &i) || i < 0 || i >= lw_box_inlets(b))
        return mistake(s, w[3].text + " has no inlet " + w[4].text);
    lw_connect(a, o, b, i);
}

void cmd_free(Session& s, const std::vector<Token>& w)
{
    if (w.size() < 2)
        return mistake(s, "free needs a NAME");
    t_object* x = find_box(s, w[1]);
    if (!x)
        return;
    // The name is taken out of boxes and order before the box is freed, so the final loop in run
    // does not free it again.
    s.boxes.erase(w[1].text);
    for (auto it = s.order.begin(); it != s.order.end(); ++it)
        if (*it == w[1].text) {
            s.order.erase(it);
            break;
        }
    lw_box_free(x);
}

void cmd_advance(Session& s, const std::vector<Token>& w)
{
    if (w.size() < 2)
        return mistake(s, "advance needs a time in ms");
    t_atom a = parse_atom(w[1]);
    // parse_atom only screens out symbols and negatives here. A float is then read again with
    // strtod, so a time like 0.1 keeps double precision rather than the float atom's.
    if (a.a_type == A_SYM || atom_getfloat(&a) < 0)
        return mistake(s, "advance needs a time of 0 ms or more: " + w[1].text);
    double ms = a.a_type == A_LONG ? (double)a.a_w.w_long : std::strtod(w[1].text.c_str(), nullptr);
    // Catches a value such as 1e400, which passes is_number but reads as infinity.
    if (!std::isfinite(ms) || ms < 0)
        return mistake(s, "advance needs a finite time of 0 ms or more: " + w[1].text);
    // integer time (gettime) is 32-bit: logical time stays within its range
    if (lw_now() + ms > 2147483647.0)
        return mistake(s, "advance would take the time past 2147483647 ms: " + w[1].text);
    lw_advance(ms);
}

void cmd_assist(Session& s, const std::vector<Token>& w)
{
    if (w.size() < 4)
        return mistake(s, "assist needs NAME in|out INDEX");
    t_object* x = find_box(s, w[1]);
    if (!x)
        return;
    // 0 stands for neither "in" nor "out".
    long kind = w[2].text == "in" ? ASSIST_INLET : w[2].text == "out" ? ASSIST_OUTLET : 0;
    if (!kind)
        return mistake(s, "assist takes in or out, not " + w[2].text);
    long index;
    if (!read_index(w[3], &index) || index < 0)
        return mistake(s, "assist needs an index: " + w[3].text);
    // An index past the box's inlets or outlets is asked all the same: the
    // object answers it (most with the text of the last, or "default").
    char text[512];
    if (!lw_assist(x, kind, index, text, sizeof text)) {
        on_text(LW_ERROR, (std::string(lw_box_classname(x)) + ": no assistance" + about("", w[1].text)).c_str());
        return;
    }
    emit(w[1].text + " " + w[2].text + " " + std::to_string(index) + ": " + text);
}

std::string attr_text(t_object* x, t_symbol* name, bool* known)
{
    // At most 16 atoms are read. A negative count means the box has no such attribute.
    t_atom v[16];
    long n = lw_attr_get(x, name, v, 16);
    *known = n >= 0;
    std::string out;
    // Each value is preceded by a space, so callers print "a size: 3", or "a size:" when there are
    // no values.
    for (long i = 0; i < n; i++) {
        out += ' ';
        append_atom(out, v[i]);
    }
    return out;
}

void cmd_attr(Session& s, const std::vector<Token>& w)
{
    if (w.size() < 3)
        return mistake(s, "attr needs NAME ATTRIBUTE");
    t_object* x = find_box(s, w[1]);
    if (!x)
        return;
    bool known;
    std::string value = attr_text(x, gensym(w[2].text.c_str()), &known);
    if (!known)
        return mistake(s, w[1].text + " has no attribute " + w[2].text);
    emit(w[1].text + " " + w[2].text + ":" + value);
}

// The answer of the next file dialog: a file name, or cancel.
void cmd_dialog(Session& s, const std::vector<Token>& w)
{
    if (w.size() < 2)
        return mistake(s, "dialog needs a FILE or cancel");
    // Only an unquoted cancel cancels, so a quoted "cancel" answers with a file of that name.
    bool cancel = w[1].text == "cancel" && !w[1].quoted;
    if (!lw_queue_dialog_answer(cancel ? nullptr : w[1].text.c_str()))
        mistake(s, "dialog needs a file name: " + w[1].text);
}

// What is known about a box: its class, then each inlet and outlet with its
// assistance text, then each attribute with its value. The one place a
// class's own description of its messages joins in.
void describe_messages(const std::string& name, const lw::Decl* d);

void describe_box(const std::string& name, t_object* x)
{
    long ins = lw_box_inlets(x), outs = lw_box_outlets(x);
    // The header is singular or plural by count, as in "a: metro, 2 inlets, 1 outlet".
    emit(name + ": " + lw_box_classname(x) + ", " + std::to_string(ins) + (ins == 1 ? " inlet, " : " inlets, ") +
         std::to_string(outs) + (outs == 1 ? " outlet" : " outlets"));
    char text[512];
    for (int k = 0; k < 2; k++) {
        long kind = k == 0 ? ASSIST_INLET : ASSIST_OUTLET;
        long n = k == 0 ? ins : outs;
        for (long i = 0; i < n; i++) {
            std::string line = name + (k == 0 ? " in " : " out ") + std::to_string(i);
            // An inlet or outlet is listed even when the object gives no assistance for it.
            if (lw_assist(x, kind, i, text, sizeof text))
                line += std::string(": ") + text;
            emit(line);
        }
    }
    // Attributes are listed until lw_box_attr_name returns null; each is printed whether or not
    // its value could be read.
    for (long i = 0; const char* a = lw_box_attr_name(x, i); i++) {
        bool known;
        std::string value = attr_text(x, gensym(a), &known);
        emit(name + " " + a + ":" + value);
    }
    if (auto d = (const lw::Decl*)lw_class_declaration(lw_box_classname(x)))
        describe_messages(name, d);
}

// The messages a class declares, each with its arguments and one line.
void describe_messages(const std::string& name, const lw::Decl* d)
{
    for (int i = 0; i < d->nmessages; i++) {
        const lw::MessageDecl& m = d->messages[i];
        // Argument text is shown only when it is nonempty and differs from the selector itself.
        bool own = m.args && *m.args && std::strcmp(m.args, m.selector) != 0;
        emit(name + " message " + m.selector + (own ? std::string(" ") + m.args : "") + ": " + (m.doc ? m.doc : ""));
    }
}

// What a class declares about itself: its one line, creation arguments,
// inlets, outlets and messages. False for a class that declares nothing.
bool describe_class(const std::string& name)
{
    // A class counts as describing itself only when it has a declaration with a name.
    auto d = (const lw::Decl*)lw_class_declaration(name.c_str());
    if (!d || !d->name)
        return false;
    emit(name + ": " + (d->description ? d->description : ""));
    for (int i = 0; i < d->nargs; i++)
        emit(name + " argument " + d->args[i].name + ": " + (d->args[i].doc ? d->args[i].doc : ""));
    for (int k = 0; k < 2; k++) {
        const lw::IoDecl* io = k == 0 ? d->inlets : d->outlets;
        int n = k == 0 ? d->ninlets : d->noutlets;
        for (int i = 0; i < n; i++)
            emit(name + (k == 0 ? " in " : " out ") + std::to_string(i) + ": " + io[i].assist +
                 (io[i].doc ? std::string(" - ") + io[i].doc : ""));
        // An extra line is printed when the declaration gives text about varying inlet or outlet
        // counts.
        const char* vary = k == 0 ? d->inletsvary : d->outletsvary;
        if (vary)
            emit(name + (k == 0 ? " inlets: " : " outlets: ") + vary);
    }
    describe_messages(name, d);
    return true;
}

void cmd_box(Session& s, const std::vector<Token>& w)
{
    if (w.size() < 2)
        return mistake(s, "box needs a NAME");
    if (t_object* x = find_box(s, w[1]))
        describe_box(w[1].text, x);
}

void cmd_boxes(Session& s, const std::vector<Token>&)
{
    // Lists in creation order, one "name: class" line per box.
    for (const std::string& name : s.order)
        emit(name + ": " + lw_box_classname(s.boxes[name]));
}

void cmd_objects(Session&, const std::vector<Token>&)
{
    std::vector<std::string> names;
    // The callback has no captures, so the vector is passed through the void pointer.
    lw_classes([](const char* n, void* v) { ((std::vector<std::string>*)v)->push_back(n); }, &names);
    std::string line;
    for (const std::string& n : names) {
        // A name that would push the line past 72 characters starts a new line; a single name
        // longer than that stands alone.
        if (!line.empty() && line.size() + 1 + n.size() > 72) {
            emit(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + n;
    }
    if (!line.empty())
        emit(line);
}

void cmd_help(Session& s, const std::vector<Token>& w)
{
    if (w.size() > 1) {
        // With a class name, the command describes that class instead of listing the commands.
        if (!describe_class(w[1].text))
            mistake(s, "no class " + w[1].text + " that describes itself");
        return;
    }
    static const char* const lines[] = {
        "new NAME CLASS [ARG...]          make a box labelled NAME",
        "send NAME INLET MESSAGE...       send a message to an inlet (0 is the leftmost)",
        "connect NAME OUTLET NAME INLET   a patch cord",
        "free NAME                        delete a box",
        "advance MS                       let MS milliseconds of logical time pass",
        "assist NAME in|out INDEX         the assistance text of an inlet or outlet",
        "attr NAME ATTRIBUTE              an attribute's value",
        "dialog FILE | dialog cancel      answer the next file dialog",
        "objects                          the classes that can be made",
        "boxes                            the boxes made, in order",
        "box NAME                         a box's class, inlets, outlets and attributes",
        "repeat N [NAME] ... end          run the lines up to end N times ($NAME: the pass, 1 to N)",
        "loadbang                         send loadbang to every box that understands it, in creation order",
        "help                             this list",
        "help CLASS                       what a class is: its arguments, inlets, outlets and messages",
        "quit                             end the run (end of input does too)",
    };
    for (const char* l : lines)
        emit(l);
}

// Takes effect at run's loop test, before the next line is read.
void cmd_quit(Session& s, const std::vector<Token>&) { s.quit = true; }

// As a patcher does once it has loaded: "loadbang" to every box that
// understands it, in the order the boxes were made.
void cmd_loadbang(Session& s, const std::vector<Token>&)
{
    // Iterates over a copy, and re-checks each name in boxes, so a box freed during loadbang is
    // skipped.
    std::vector<std::string> order = s.order; // a box may free another meanwhile
    for (const std::string& name : order) {
        auto it = s.boxes.find(name);
        if (it != s.boxes.end() && lw_box_understands(it->second, "loadbang"))
            lw_send(it->second, 0, gensym("loadbang"), 0, nullptr);
    }
}

bool next_line(Session& s, std::istream& in, std::string& line);

// The next line of the innermost block's pass, or of the input when no block
// runs; false at the end of either.
bool take_line(Session& s, std::string& line, long* no)
{
    // Used only while a repeat body is being collected. Inside a block it takes the raw,
    // unsubstituted lines of the innermost block's current pass without advancing the pass, and
    // returns false at the end of that pass.
    if (!s.blocks.empty()) {
        Block& b = s.blocks.back();
        if (b.at == b.lines.size())
            return false;
        *no = b.lines[b.at].first;
        line = b.lines[b.at++].second;
        return true;
    }
    // With no block running, next_line reads from the input and updates s.line.
    if (!next_line(s, *s.in, line))
        return false;
    *no = s.line;
    return true;
}

// repeat N [NAME] ... end: the lines up to the matching end run N times;
// $NAME in them stands for the pass, 1 to N.
void cmd_repeat(Session& s, const std::vector<Token>& w)
{
    // The body runs to the end that matches the nesting: a repeat at the start of a line adds a
    // level, and an end removes one. Lines that fail to tokenize or start with a quoted word are
    // kept as body without counting. A nested repeat...end is stored as text and handled again
    // when it is replayed.
    long at = s.line;
    Block b;
    int depth = 1;
    std::string line, error;
    std::vector<Token> t;
    long no;
    while (take_line(s, line, &no)) {
        if (tokenize(line, t, &error) && !t.empty() && !t[0].quoted) {
            if (t[0].text == "repeat")
                depth++;
            else if (t[0].text == "end" && --depth == 0)
                break;
        }
        b.lines.push_back({no, line});
    }
    // Errors are reported against the repeat line itself, then s.line returns to the last line
    // read.
    long end = s.line;
    s.line = at;
    long n = -1;
    // Checks come after collecting, so a bad count still consumes the whole body, and a missing
    // end consumes everything that remains.
    if (depth != 0)
        mistake(s, "repeat without end");
    else if (w.size() < 2 || !read_index(w[1], &n) || n < 0)
        mistake(s, "repeat needs a count of 0 or more" + (w.size() < 2 ? std::string() : ": " + w[1].text));
    else if (w.size() > 3)
        mistake(s, "repeat takes a count and at most a name");
    else if (n > 0 && !b.lines.empty()) {
        b.passes = n;
        b.name = w.size() > 2 ? "$" + w[2].text : "";
        s.blocks.push_back(std::move(b));
    }
    s.line = end;
}

// Reached only by an end that no repeat consumed.
void cmd_end(Session& s, const std::vector<Token>&) { mistake(s, "end without repeat"); }

void on_dialog(const char* text) { emit(std::string("dialog: ") + text); }

using Command = void (*)(Session&, const std::vector<Token>&);

const std::unordered_map<std::string, Command>& commands()
{
    // The table is built once, on the first call.
    static const std::unordered_map<std::string, Command> c = {
        {"new", cmd_new},         {"send", cmd_send},       {"connect", cmd_connect}, {"free", cmd_free},
        {"advance", cmd_advance}, {"assist", cmd_assist},   {"attr", cmd_attr},       {"dialog", cmd_dialog},
        {"box", cmd_box},         {"boxes", cmd_boxes},     {"objects", cmd_objects}, {"help", cmd_help},
        {"quit", cmd_quit},       {"repeat", cmd_repeat},   {"end", cmd_end},         {"loadbang", cmd_loadbang},
    };
    return c;
}

// The next line: typed with line editing and history when the input is a
// terminal and the build has them, otherwise read as it comes.
// A line of a running repeat block, with $NAME of every block around it
// replaced by that block's pass.
std::string block_line(const Session& s, const std::string& text)
{
    // Replaces whole words only, innermost block first. With a block named i on its second pass,
    // "send a 0 $i" becomes "send a 0 2", while "$ix" and "x$i" are left alone.
    std::string line = text;
    for (auto b = s.blocks.rbegin(); b != s.blocks.rend(); ++b) {
        if (b->name.empty())
            continue;
        std::string pass = std::to_string(b->pass + 1);
        for (size_t i = line.find(b->name); i != std::string::npos; i = line.find(b->name, i)) {
            size_t e = i + b->name.size();
            bool whole = (i == 0 || std::isspace((unsigned char)line[i - 1])) &&
                         (e == line.size() || std::isspace((unsigned char)line[e]));
            if (whole) {
                line.replace(i, b->name.size(), pass);
                // Skips past the inserted number so the scan continues after it.
                i += pass.size();
            } else
                i = e;
        }
    }
    return line;
}

bool next_line(Session& s, std::istream& in, std::string& line)
{
    // When a pass ends, the block rewinds and counts the pass. After its last pass it is popped,
    // and the enclosing block continues from after the nested end.
    while (!s.blocks.empty()) {
        Block& b = s.blocks.back();
        if (b.at == b.lines.size()) {
            b.at = 0;
            if (++b.pass >= b.passes) {
                s.blocks.pop_back();
                continue;
            }
        }
        // The recorded line number, so mistakes cite where the line is written in the script.
        s.line = b.lines[b.at].first;
        line = block_line(s, b.lines[b.at++].second);
        return true;
    }
    // An input line gets the next input line number, even though block lines may have been
    // reported in between.
    s.line = ++s.streamline;
#ifdef LW_LINE_EDITING
    if (s.opt.prompt) {
        char* l = readline("lw> ");
        // End of input, or end of file at the prompt, ends the run.
        if (!l)
            return false;
        line = l;
        // Only lines that are not blank are added to the history.
        if (line.find_first_not_of(" \t") != std::string::npos)
            add_history(l);
        std::free(l);
        return true;
    }
#endif
    if (s.opt.prompt) {
        std::fputs("lw> ", stdout);
        std::fflush(stdout);
    }
    // The plain path: the prompt is written only when asked for, and the next line is read from
    // the stream as it comes.
    return (bool)std::getline(in, line);
}

} // namespace

int run(std::istream& in, bool prompt)
{
    Options o;
    o.prompt = prompt;
    return run(in, o);
}

int run(std::istream& in, const Options& opt)
{
    Session s;
    s.opt = opt;
    g_session = &s;
    // The handlers are installed before any command runs, so the output of the very first box is
    // routed through emit.
    lw_set_text_handler(on_text);
    lw_set_outlet_handler(on_outlet);
    lw_set_dialog_handler(on_dialog);
    lw_observe_new_outlets(true);
    std::string line;
    std::vector<Token> words;
    s.in = &in;
    while (!s.quit && next_line(s, in, line)) {
        std::string error;
        size_t first = line.find_first_not_of(" \t\r");
        if (s.opt.echo) {
            // With echo on, blank lines print as empty lines, comments print without the prompt,
            // and commands print after "lw> ", trimmed of spaces, tabs and carriage returns at
            // both ends.
            if (first == std::string::npos)
                emit("");
            else
                emit((line[first] == '#' ? "" : "lw> ") + line.substr(first, line.find_last_not_of(" \t\r") + 1 - first));
        }
        if (first == std::string::npos || line[first] == '#')
            continue;
        if (!tokenize(line, words, &error)) {
            mistake(s, error);
            continue;
        }
        auto it = commands().find(words[0].text);
        // A quoted first word is never taken as a command.
        if (it == commands().end() || words[0].quoted)
            mistake(s, "unknown command " + words[0].text + (s.opt.prompt ? " (help lists the commands)" : ""));
        else
            it->second(s, words);
        // Work a command deferred runs before the next line is read.
        lw_run_deferred();
        if (s.opt.prompt)
            std::fflush(stdout);
    }
    // the patcher closes: every box is freed
    for (const std::string& name : s.order)
        lw_box_free(s.boxes[name]);
    // Runs any work the freeing deferred, before output is flushed and the plot is written.
    lw_run_deferred();
    std::fflush(stdout);
    if (!s.opt.plot.empty()) {
        std::string why;
        // Failing to write the plot makes the exit code 1, just as a script mistake does.
        if (!plot_write(s.plot, s.opt.plot, &why)) {
            std::fprintf(stderr, "lwhost: cannot write %s: %s\n", s.opt.plot.c_str(), why.c_str());
            s.failed = true;
        }
    }
    g_session = nullptr;
    return s.failed ? 1 : 0;
}

} // namespace lwscript
