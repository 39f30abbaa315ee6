// lwref: the reference pages, docs/reference/CLASS.md and docs/reference/README.md,
// written from what each built external declares about itself and from its
// example script (SUBSYSTEM/CLASS/tests/example.lw and example.out).
//
//   lwref --package BUILD --source TREE --write          writes every page
//   lwref --package BUILD --source TREE --check CLASS    compares one page
//   lwref --package BUILD --source TREE --check-index    compares the index
//
// The classes are the modules in BUILD/externals. The output depends on
// nothing else (no dates, no paths), so a page differs only when a declaration
// or an example does.
#include "lwhost.h"
#include "object.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Appended to every --check and --check-index failure message, so each failure says how to bring
// the pages back in line.
const char* const kRegenerate = "regenerate the pages with `make reference` "
                                "(or `cmake --build BUILD --target reference`) and commit docs/reference";

// The subsystems in the order the index lists them.
struct Subsystem {
    const char* folder;
    const char* title;
};
// Sets the index order of the known subsystems. index_page lists other folders after these in map
// order, where the empty name, titled Elsewhere, comes first.
const Subsystem kSubsystems[] = {
    {"arithmetic", "List arithmetic"},   {"lists", "List building and editing"},
    {"analysis", "Search and analysis"}, {"expressions", "Expressions and logic"},
    {"storage", "Storage and files"},    {"motion", "Time and motion"},
    {"midi", "MIDI performance"},        {"conversion", "Bits, conversion and routing"},
};

struct Options {
    // package is the build folder that holds externals/ and goes on the search path; source is the
    // tree with the subsystem folders, init/ and docs/reference.
    fs::path package, source;
};

// Reads the whole file in binary, with no newline translation; *ok tells whether the file could be
// opened.
std::string read_file(const fs::path& p, bool* ok = nullptr)
{
    std::ifstream f(p, std::ios::binary);
    if (ok)
        *ok = (bool)f;
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The classes built: one module per class in externals/.
std::vector<std::string> built_classes(const Options& o)
{
    // Collects the stems of the .so files in externals, sorted; a missing folder yields an empty
    // list, because the error code absorbs the failure.
    std::vector<std::string> v;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(o.package / "externals", ec))
        if (e.is_regular_file() && e.path().extension() == ".so")
            v.push_back(e.path().stem().string());
    std::sort(v.begin(), v.end());
    return v;
}

// SUBSYSTEM of SUBSYSTEM/CLASS/CLASS.cpp, or "".
std::string subsystem_of(const Options& o, const std::string& cls)
{
    // Every folder holding CLASS/CLASS.cpp is collected and sorted, so a class present in two
    // subsystems always maps to the alphabetically first; none gives the empty name.
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(o.source, ec)) {
        if (!e.is_directory())
            continue;
        if (fs::is_regular_file(e.path() / cls / (cls + ".cpp")))
            found.push_back(e.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found.empty() ? std::string() : found.front();
}

// Aliases from the object mappings: "max objectfile ALIAS CLASS;".
std::map<std::string, std::vector<std::string>> read_aliases(const Options& o)
{
    // Lines with fewer than four words, or whose first two words are not max objectfile, are
    // skipped. A semicolon glued to the class word is dropped, so "max objectfile aa bb;" adds aa
    // under bb. Files are read in sorted order, so the alias order on a page is stable.
    std::map<std::string, std::vector<std::string>> m;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(o.source / "init", ec))
        if (e.is_regular_file() && e.path().extension() == ".txt")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        std::istringstream in(read_file(f));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream w(line);
            std::string max, objectfile, alias, cls;
            if (!(w >> max >> objectfile >> alias >> cls) || max != "max" || objectfile != "objectfile")
                continue;
            if (!cls.empty() && cls.back() == ';')
                cls.pop_back();
            m[cls].push_back(alias);
        }
    }
    return m;
}

// Produces the shortest text that reads back as the same float, with .0 added when it has neither
// a point nor an exponent: 3 gives 3.0, while 0.5 and 1e+20 stay as they are. Infinities keep
// their text, and NaN always prints as nan.
std::string float_text(float f)
{
    if (std::isnan(f))
        return "nan";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    std::string s(buf, r.ptr);
    if (!std::isinf(f) && s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

// Phrases used in the sentence about stored lists; any type other than int, float or symbol reads
// as an empty atom.
std::string atom_text(const t_atom& a)
{
    switch (a.a_type) {
    case A_LONG:
        return "the int " + std::to_string(a.a_w.w_long);
    case A_FLOAT:
        return "the float " + float_text(a.a_w.w_float);
    case A_SYM:
        return std::string("the symbol `") + atom_getsym(&a)->s_name + "`";
    default:
        return "an empty atom that matches nothing";
    }
}

// Table cells may not hold a bar or a line break.
std::string cell(const char* s)
{
    // Null becomes an empty cell. Example: a|b split over two lines becomes a, backslash, bar, b,
    // space and the second line, all on one line.
    std::string t = s ? s : "";
    std::string out;
    for (char c : t) {
        if (c == '|')
            out += "\\|";
        else if (c == '\n')
            out += ' ';
        else
            out += c;
    }
    return out;
}

// A declared phrase ended as a sentence.
std::string sentence(const char* s)
{
    // Adds a full stop unless the phrase already ends with one; an empty or null phrase stays
    // empty.
    std::string t = s ? s : "";
    if (!t.empty() && t.back() != '.')
        t += '.';
    return t;
}

// Example: the optional args "start end" give [start] [end]; non-optional text is shown as
// declared.
std::string args_text(const lw::MessageDecl& m)
{
    std::string a = m.args ? m.args : "";
    if (a.empty())
        return "none";
    if (a == "list")
        return "any atoms";
    if (!m.optional)
        return a;
    std::string out, w;
    std::istringstream in(a);
    while (in >> w)
        out += (out.empty() ? "[" : " [") + w + "]";
    return out;
}

// inlets is a bit mask with bit i for inlet i; inlet 63 and above are matched only through
// kEveryInlet.
bool taken_at(const lw::MessageDecl& m, int inlet)
{
    if (m.inlets & lw::kEveryInlet)
        return true;
    return inlet < 63 && (m.inlets & (1ull << inlet));
}

// The three selectors that an inlet's routing rule speaks for.
bool is_input(const char* sel)
{
    return !std::strcmp(sel, "int") || !std::strcmp(sel, "float") || !std::strcmp(sel, "list");
}

// Builds the sentence for a routed inlet, quoting size as the attribute name. Own gives empty
// text, and page never asks for it.
std::string rule_text(lw::RuleKind r, const std::string& size)
{
    switch (r) {
    case lw::RuleKind::StoreCopy:
        return "An `int`, `float` or `list` here is stored as it comes (a list cut to its first `" + size +
               "` members) and sends nothing.";
    case lw::RuleKind::StoreFill:
        return "An `int` or `float` here fills every slot of the stored list; a `list` sets its first members and "
               "the list's fill the slots after them (a list cut to its first `" +
               size + "` members). Nothing is sent.";
    case lw::RuleKind::SetLong:
        return "An `int` here sets the number, a `float` sets it truncated toward zero, a `list` sets it from its "
               "first member. Nothing is sent.";
    case lw::RuleKind::SetDouble:
        return "An `int` or `float` here, or a `list`'s first member, sets the number. Nothing is sent.";
    case lw::RuleKind::Call:
        return "The object handles an `int`, `float` or `list` here as described above.";
    case lw::RuleKind::Own:
        break;
    }
    return "";
}

// Writes one row per message the inlet takes. On a routed inlet, int, float and list declared for
// particular inlets are left out because the rule sentence covers them; those declared at every
// inlet stay. With no rows there is no table and no header.
std::string message_table(const lw::Decl& d, int inlet, bool routed)
{
    std::string t;
    for (int i = 0; i < d.nmessages; i++) {
        const lw::MessageDecl& m = d.messages[i];
        if (!taken_at(m, inlet) || (routed && is_input(m.selector) && !(m.inlets & lw::kEveryInlet)))
            continue;
        t += "| `" + cell(m.selector) + "` | " + cell(args_text(m).c_str()) + " | " + cell(m.doc) + " |\n";
    }
    if (t.empty())
        return "";
    return "| message | arguments | what it does |\n|---|---|---|\n" + t;
}

// Builds one class page with a fixed section order, so the same declaration and example give the
// same text. aliases is taken by value because the declaration's own names are appended to it.
std::string page(const lw::Decl& d, const std::string& cls, const std::string& sub,
                 std::vector<std::string> aliases, const Options& o, bool* hasexample)
{
    // Used in the rule sentences and the attribute text; maxlistsize is shown when the class
    // declares no size.
    std::string size = d.size.present ? d.size.name : "maxlistsize";
    // the mappings name the library to load; the declaration registers the names
    for (int i = 0; i < d.naliases; i++)
        if (d.aliases[i] && std::find(aliases.begin(), aliases.end(), d.aliases[i]) == aliases.end())
            aliases.push_back(d.aliases[i]);
    std::ostringstream p;
    p << "# " << cls << "\n\n" << (d.description ? d.description : "") << "\n\n";
    // Links to the subsystem's heading in the index, whose text is the folder name.
    p << "Subsystem: [" << sub << "](README.md#" << sub << ").";
    if (!aliases.empty()) {
        p << " Also answers to";
        for (size_t i = 0; i < aliases.size(); i++)
            p << (i ? ", `" : " `") << aliases[i] << "`";
        p << ".";
    }
    p << "\n\n";

    p << "## Creation arguments\n\n";
    // The argument table also appears for a class that has only the size attribute; its @ pair
    // gets its own row.
    if (d.nargs == 0 && !d.size.present)
        p << "None.\n\n";
    else {
        p << "| argument | meaning |\n|---|---|\n";
        for (int i = 0; i < d.nargs; i++)
            p << "| `" << cell(d.args[i].name) << "` | " << cell(d.args[i].doc) << " |\n";
        if (d.size.present) {
            p << "| `@" << size << " N` | the list size (see [Attributes](#attributes)); the pair may stand anywhere ";
            if (d.size.scanlimit > 0)
                p << "among the first " << d.size.scanlimit << " arguments";
            else
                p << "among the arguments";
            p << " and is not one of them |\n";
        }
        p << "\n";
    }
    // Only the first buffer filled from arguments is described; any later ones add nothing.
    for (int i = 0; i < d.nbuffers; i++) {
        if (!d.buffers[i].fromargs)
            continue;
        p << "The arguments set the stored list: none leaves every slot " << atom_text(d.buffers[i].fill)
          << ", counted as one member; one value fills every slot; several are kept in order, followed by "
          << atom_text(d.buffers[i].fill) << ".\n\n";
        break;
    }

    p << "## Inlets\n\n";
    if (d.inletsvary)
        p << "The number of inlets: " << sentence(d.inletsvary) << " The last inlet described here stands for "
          << "every inlet to its right.\n\n";
    for (int i = 0; i < d.ninlets; i++) {
        const lw::IoDecl& in = d.inlets[i];
        p << "### Inlet " << i << (i == 0 ? " (left)" : "") << "\n\n";
        p << "Assistance: \"" << (in.assist ? in.assist : "") << "\"\n\n";
        if (in.doc)
            p << in.doc << "\n\n";
        if ((lw::InletKind)in.kind == lw::InletKind::Typed)
            p << "An integer inlet.\n\n";
        // The left inlet is never routed. Another inlet is routed unless it declares Own, in which
        // case its messages are listed as at the left.
        bool routed = i > 0 && in.rule != lw::RuleKind::Own;
        if (routed)
            p << rule_text(in.rule, size) << "\n\n";
        std::string t = message_table(d, i, routed);
        if (!t.empty())
            p << t << "\n";
    }
    if (d.ninlets == 0)
        p << "None declared.\n\n";

    p << "## Outlets\n\n";
    if (d.outletsvary)
        p << "The number of outlets: " << sentence(d.outletsvary) << "\n\n";
    if (d.noutlets == 0)
        p << "None.\n\n";
    else {
        // The "what for" column appears only when at least one outlet has a doc text; otherwise
        // rows have three cells.
        bool docs = false;
        for (int i = 0; i < d.noutlets; i++)
            docs = docs || d.outlets[i].doc;
        p << "| outlet | assistance | sends |" << (docs ? " what for |\n|---|---|---|---|\n" : "\n|---|---|---|\n");
        for (int i = 0; i < d.noutlets; i++) {
            const lw::IoDecl& out = d.outlets[i];
            // The Int and Bang kinds are named; any other kind is listed as "any message".
            const char* kind = (lw::OutletKind)out.kind == lw::OutletKind::Int    ? "int"
                               : (lw::OutletKind)out.kind == lw::OutletKind::Bang ? "bang"
                                                                                  : "any message";
            p << "| " << i << " | " << cell(out.assist) << " | " << kind << " |";
            if (docs)
                p << " " << cell(out.doc) << " |";
            p << "\n";
        }
        p << "\n";
    }

    p << "## Attributes\n\n";
    if (!d.size.present)
        p << "None.\n\n";
    else {
        p << "`" << size << "` (int, saved with the patcher): how many atoms each list the object keeps can hold; "
          << "longer lists are cut to their first `" << size << "` members. Default: " << d.size.base;
        // The default sentence changes only with the sizing rule; the upper limit is printed from
        // lw::kLargestListSize either way.
        if (d.size.rule == lw::SizeDefault::GrowWithCount)
            p << ", or the number of creation arguments when that is larger (the `@" << size
              << "` pair counted)";
        else
            p << ", whatever the number of creation arguments";
        p << ". Set by the arguments `@" << size << " N` (a negative N keeps the default) or by the message `"
          << size << " N` at any time (a negative N changes nothing); a size above " << lw::kLargestListSize
          << " is refused with a line in the Max window.\n\n";
    }

    // Notes come in a fixed order, and the section is left out when none applies.
    std::vector<std::string> notes;
    if (!d.banner)
        notes.push_back("Posts no package banner when it loads.");
    if (d.findercategory)
        notes.push_back(std::string("Listed in the host's object finder under \"") + d.findercategory + "\".");
    if (d.assist && d.assistfn)
        notes.push_back("It answers assistance itself (its texts may depend on the box); the texts above are the "
                        "declared ones.");
    // The note about outlets past the last one is given only when the class answers assistance at
    // all.
    if (!d.assist)
        notes.push_back("Answers no assistance.");
    else if (d.pastoutlets == lw::Past::Last && d.noutlets > 0)
        notes.push_back("Assistance for an outlet past the last one described answers the last text.");
    if (!d.inletinfo)
        notes.push_back("Does not tell the host which inlets only store.");
    if (!notes.empty()) {
        p << "## Notes\n\n";
        for (const std::string& n : notes)
            p << "- " << n << "\n";
        p << "\n";
    }

    // Both example files must open: a script without its .out gives no example section and sets
    // hasexample false.
    fs::path tests = o.source / sub / cls / "tests";
    bool oklw = false, okout = false;
    std::string lw = read_file(tests / "example.lw", &oklw);
    std::string out = read_file(tests / "example.out", &okout);
    *hasexample = oklw && okout;
    if (*hasexample) {
        // A newline is added when the text lacks one, so the closing fence stays on its own line.
        p << "## Example\n\n```\n" << lw << (lw.empty() || lw.back() == '\n' ? "" : "\n") << "```\n\n";
        p << "prints\n\n```\n" << out << (out.empty() || out.back() == '\n' ? "" : "\n") << "```\n\n";
    }
    p << "---\nGenerated from `" << sub << "/" << cls << "/" << cls << ".cpp`"
      << (*hasexample ? " and its `tests/example.lw`" : "") << " by `make reference`.\n";
    return p.str();
}

// Returns null when the class has no declaration; callers treat that as "declares nothing yet".
const lw::Decl* declaration(const std::string& cls) { return (const lw::Decl*)lw_class_declaration(cls.c_str()); }

std::string index_page(const Options& o, const std::vector<std::string>& classes)
{
    // Groups classes by subsystem_of; a class whose source is in no folder goes under the empty
    // name.
    std::map<std::string, std::vector<std::string>> bysub;
    for (const std::string& c : classes)
        bysub[subsystem_of(o, c)].push_back(c);
    std::vector<std::pair<std::string, std::string>> order;
    for (const Subsystem& s : kSubsystems)
        order.push_back({s.folder, s.title});
    // Appends subsystems missing from kSubsystems after the known ones, in map order; only the
    // empty name gets the title Elsewhere.
    for (const auto& [sub, v] : bysub) {
        bool known = false;
        for (const Subsystem& s : kSubsystems)
            known = known || sub == s.folder;
        if (!known)
            order.push_back({sub, sub.empty() ? "Elsewhere" : sub});
    }
    std::ostringstream p;
    p << "# Listwerk reference\n\n"
      << "One page per object: what it does, its creation arguments, inlets and the messages each takes, "
      << "outlets, attributes, aliases and a short example with its exact output. The pages are generated from "
      << "the objects' declarations and examples; `make reference` writes them again.\n\n";
    for (const auto& [sub, title] : order) {
        auto it = bysub.find(sub);
        if (it == bysub.end())
            continue;
        p << "## " << sub << "\n\n" << title << " (`" << sub << "/`).\n\n";
        p << "| object | what it does |\n|---|---|\n";
        std::vector<std::string> v = it->second;
        // Sorts case-insensitively with an exact comparison as the tie-break, so Abc and abc
        // always come out Abc first, since uppercase sorts lower.
        std::sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) {
            std::string la = a, lb = b;
            std::transform(la.begin(), la.end(), la.begin(), ::tolower);
            std::transform(lb.begin(), lb.end(), lb.begin(), ::tolower);
            return la != lb ? la < lb : a < b;
        });
        for (const std::string& c : v) {
            const lw::Decl* d = declaration(c);
            // A built class without a declaration is still listed, without a link, since it gets
            // no page.
            if (d)
                p << "| [" << c << "](" << c << ".md) | " << cell(d->description) << " |\n";
            else
                p << "| " << c << " | (not declared yet) |\n";
        }
        p << "\n";
    }
    return p.str();
}

// The first line where two texts part, for the failure message.
std::string first_difference(const std::string& want, const std::string& have)
{
    std::istringstream a(want), b(have);
    std::string la, lb;
    for (int n = 1;; n++) {
        bool ga = (bool)std::getline(a, la), gb = (bool)std::getline(b, lb);
        if (!ga && !gb)
            return "they differ in line endings";
        if (!ga || !gb || la != lb)
            return "line " + std::to_string(n) + ": the declarations give\n    " + (ga ? la : "(end)") +
                   "\n  the checked-in page has\n    " + (gb ? lb : "(end)");
    }
}

// Leaves an identical file untouched and returns true both then and after a successful write; a
// file that cannot be read is always rewritten.
bool write_if_changed(const fs::path& p, const std::string& text)
{
    bool ok;
    if (read_file(p, &ok) == text && ok)
        return true;
    std::ofstream f(p, std::ios::binary);
    f << text;
    return (bool)f;
}

int usage()
{
    // Bad arguments exit with status 2, which keeps them apart from the status 1 of a failed
    // check.
    std::fprintf(stderr, "usage: lwref --package BUILD --source TREE (--write | --check CLASS | --check-index)\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    std::string mode, cls;
    // An unknown word, or an option without its value, ends with usage; when several modes are
    // given, the last one wins.
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--package" && i + 1 < argc)
            o.package = argv[++i];
        else if (a == "--source" && i + 1 < argc)
            o.source = argv[++i];
        else if (a == "--write" || a == "--check-index")
            mode = a;
        else if (a == "--check" && i + 1 < argc) {
            mode = a;
            cls = argv[++i];
        } else
            return usage();
    }
    if (o.package.empty() || o.source.empty() || mode.empty())
        return usage();
    // Host text output is dropped, so loading the modules prints nothing over the tool's own
    // report.
    lw_set_text_handler([](lw_event, const char*) {});
    // The build folder goes on the search path before any declaration is looked up.
    lw_add_search_path(o.package.c_str());
    fs::path out = o.source / "docs" / "reference";
    std::vector<std::string> classes = built_classes(o);
    std::map<std::string, std::vector<std::string>> aliases = read_aliases(o);

    if (mode == "--check-index") {
        bool ok;
        std::string want = index_page(o, classes), have = read_file(out / "README.md", &ok);
        if (!ok) {
            std::printf("docs/reference/README.md is missing: %s\n", kRegenerate);
            return 1;
        }
        // An index mismatch and stale pages are both reported before returning, and each sets
        // status 1.
        int status = 0;
        if (want != have) {
            std::printf("docs/reference/README.md differs from the objects built: %s\n%s\n", kRegenerate,
                        first_difference(want, have).c_str());
            status = 1;
        }
        // a page whose object is gone
        std::vector<std::string> pages;
        std::error_code ec;
        // Every .md file other than README.md counts as a class page.
        for (const auto& e : fs::directory_iterator(out, ec))
            if (e.path().extension() == ".md" && e.path().filename() != "README.md")
                pages.push_back(e.path().stem().string());
        std::sort(pages.begin(), pages.end());
        for (const std::string& c : pages)
            if (std::find(classes.begin(), classes.end(), c) == classes.end()) {
                std::printf("docs/reference/%s.md: no such object in the build; remove the page or build the object\n",
                            c.c_str());
                status = 1;
            }
        return status;
    }

    if (mode == "--check") {
        // A class that is not built has no declaration to compare against, so the check stops
        // here.
        if (std::find(classes.begin(), classes.end(), cls) == classes.end()) {
            std::printf("%s is not in %s: build it first\n", cls.c_str(), (o.package / "externals").c_str());
            return 1;
        }
        std::string sub = subsystem_of(o, cls);
        const lw::Decl* d = declaration(cls);
        if (!d) {
            std::printf("%s declares nothing yet: declare it with lw::Class in %s/%s/%s.cpp, then %s\n",
                        cls.c_str(), sub.c_str(), cls.c_str(), cls.c_str(), kRegenerate);
            return 1;
        }
        bool hasexample, ok;
        std::string want = page(*d, cls, sub, aliases[cls], o, &hasexample);
        std::string have = read_file(out / (cls + ".md"), &ok);
        int status = 0;
        // A missing example fails the check, but the page is still compared, so both messages can
        // appear.
        if (!hasexample) {
            std::printf("%s has no example: write %s/%s/tests/example.lw and example.out\n", cls.c_str(),
                        sub.c_str(), cls.c_str());
            status = 1;
        }
        if (!ok) {
            std::printf("docs/reference/%s.md is missing: %s\n", cls.c_str(), kRegenerate);
            return 1;
        }
        if (want != have) {
            std::printf("docs/reference/%s.md differs from the declaration and the example: %s\n%s\n",
                        cls.c_str(), kRegenerate, first_difference(want, have).c_str());
            return 1;
        }
        return status;
    }

    // --write
    std::error_code ec;
    // An error here is not reported; a folder that could not be made shows up as a failed write
    // below.
    fs::create_directories(out, ec);
    int written = 0;
    for (const std::string& c : classes) {
        const lw::Decl* d = declaration(c);
        // An undeclared class is skipped with a message and does not fail the run; neither does a
        // missing example.
        if (!d) {
            std::fprintf(stderr, "lwref: %s declares nothing yet: no page\n", c.c_str());
            continue;
        }
        bool hasexample;
        std::string sub = subsystem_of(o, c);
        if (!write_if_changed(out / (c + ".md"), page(*d, c, sub, aliases[c], o, &hasexample))) {
            std::fprintf(stderr, "lwref: cannot write %s\n", (out / (c + ".md")).c_str());
            return 1;
        }
        if (!hasexample)
            std::fprintf(stderr, "lwref: %s has no example (%s/%s/tests/example.lw)\n", c.c_str(), sub.c_str(),
                         c.c_str());
        written++;
    }
    // The index is written after all the pages, and only when every page write succeeded.
    if (!write_if_changed(out / "README.md", index_page(o, classes))) {
        std::fprintf(stderr, "lwref: cannot write %s\n", (out / "README.md").c_str());
        return 1;
    }
    // written counts the pages produced, whether or not their files changed.
    std::printf("lwref: %d pages and the index in %s\n", written, out.c_str());
    return 0;
}
