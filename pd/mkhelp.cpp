// Writes CLASS-help.pd for every class of the package: the object from its
// example with a message box per message the example sends, a [print] per
// outlet, its description, and a reference section from its declaration.
//
//   lwpdhelp --package DIR --source DIR --out DIR
#include "lwhost.h"
#include "object.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Text as Pd saves it: commas, semicolons and dollars escaped.
std::string pd_escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        // A comma or semicolon gets a space and a backslash before it, so "a, b;" becomes "a \, b
        // \;"; a newline turns into a space so the item stays on one line of the file.
        if (c == ',' || c == ';')
            out += std::string(" \\") + c;
        else if (c == '$')
            out += "\\$";
        else if (c == '\n' || c == '\r')
            out += ' ';
        else
            out += c;
    }
    return out;
}

// A script's words as Pd atoms: a quoted symbol keeps its spaces escaped.
std::string pd_words(const std::string& line)
{
    std::string out;
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace((unsigned char)line[i])) {
            i++;
            continue;
        }
        std::string word;
        if (line[i] == '"') {
            for (i++; i < line.size() && line[i] != '"'; i++) {
                // A backslash inside quotes takes the next character as it is, so \" adds a quote
                // without ending the word.
                if (line[i] == '\\' && i + 1 < line.size())
                    i++;
                word += line[i] == ' ' ? std::string("\\ ") : std::string(1, line[i]);
            }
            // Steps past the closing quote; with no closing quote the word runs to the end of the
            // line and i passes the end, which ends the loop.
            i++;
        } else {
            while (i < line.size() && !std::isspace((unsigned char)line[i]))
                word += line[i++];
        }
        if (!out.empty())
            out += ' ';
        // Each word is escaped afterwards, so a comma inside a quoted word still gets its
        // backslash.
        out += pd_escape(word);
    }
    return out;
}

// A patch as three lists written in this order; a box's index in items is the number the connect
// lines use, so each box goes through add and head holds no boxes.
struct Patch {
    std::vector<std::string> head; // the canvas and its declare, not boxes
    std::vector<std::string> items;
    std::vector<std::string> cords;
    // a box, numbered as the cords count them
    int add(const std::string& item)
    {
        items.push_back(item);
        return (int)items.size() - 1;
    }
    // Adds a comment box at (x, y) and moves y down 22 per line, so calls stack downward; LINES
    // reserves room for longer text.
    void text(int x, int& y, const std::string& t, int lines = 1)
    {
        add("#X text " + std::to_string(x) + " " + std::to_string(y) + " " + pd_escape(t) + ";");
        y += 22 * lines;
    }
};

// Looks one level down, in SOURCE/S/CLASS/tests for each subfolder S, and takes the first match
// the iteration meets; an empty path means none.
fs::path find_example(const fs::path& source, const std::string& cls)
{
    for (const auto& sub : fs::directory_iterator(source)) {
        fs::path p = sub.path() / cls / "tests" / "example.lw";
        if (fs::exists(p))
            return p;
    }
    return {};
}

// Builds the page top to bottom with y as the running position: title, the example's comments and
// message boxes, then its objects with their prints, then the reference. Cords are made once all
// boxes have numbers; the result is false only when the file cannot be written.
bool write_help(const std::string& cls, const lw::Decl* d, const fs::path& example, const fs::path& out)
{
    Patch p;
    int y = 20;
    p.head = {"#N canvas 60 60 900 760 12;", "#X declare -lib listwerk;"};
    // The declare object is box 0 and the title box 1, so the example's boxes number from 2.
    p.add("#X obj 700 20 declare -lib listwerk;");
    p.text(20, y, "[" + cls + "] - " + std::string(d && d->description ? d->description : ""));
    y += 10;

    // the example: its comments, its boxes with a message box per send
    std::ifstream in(example);
    std::string line;
    // Example name to box index, -1 until the object is placed below the messages.
    std::map<std::string, int> boxes;
    std::map<std::string, long> outlets;
    int ytop = y;
    int xmsg = 20;
    std::vector<std::pair<std::string, std::string>> sends; // box, "inlet text"
    std::vector<std::string> order;
    // An empty example path opens nothing, so the page then holds only the title and reference.
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::string cmd, name, rest;
        w >> cmd;
        if (cmd.empty())
            continue;
        // The comment's leading '#' and spaces are stripped; a line of only those gives an empty
        // text.
        if (cmd[0] == '#') {
            p.text(xmsg, y, line.substr(line.find_first_not_of("# ") == std::string::npos ? line.size()
                                                                                              : line.find_first_not_of("# ")));
            continue;
        }
        // Only remembered here, so that every object lands below all the message boxes.
        if (cmd == "new") {
            std::string c;
            w >> name >> c;
            std::getline(w, rest);
            boxes[name] = -1;
            order.push_back(name + " " + c + rest);
        } else if (cmd == "send") {
            std::string inlet;
            w >> name >> inlet;
            std::getline(w, rest);
            // The message box gets its number now and its cord later, once the target has one:
            // send w 0 int 1 makes a box "int 1" bound for inlet 0 of w.
            int m = p.add("#X msg " + std::to_string(xmsg) + " " + std::to_string(y) + " " + pd_words(rest) + ";");
            sends.push_back({name, std::to_string(m) + " " + inlet});
            y += 30;
        } else if (cmd == "advance") {
            w >> rest;
            p.text(xmsg, y, "... then " + rest + " ms later:");
        }
    }
    (void)ytop;
    // the boxes below the messages, each outlet into a [print]
    y += 20;
    for (const std::string& o : order) {
        std::istringstream w(o);
        std::string name, c, rest;
        w >> name >> c;
        std::getline(w, rest);
        int b = p.add("#X obj 20 " + std::to_string(y) + " " + c + " " + pd_words(rest) + ";");
        boxes[name] = b;
        // the real count: the arguments may set it
        std::vector<t_atom> args;
        std::istringstream words(rest);
        std::string word;
        while (words >> word) {
            t_atom a;
            char* end = nullptr;
            long v = std::strtol(word.c_str(), &end, 10);
            double f = std::strtod(word.c_str(), nullptr);
            // A word that parses whole as a base-10 number within 32 bits is an int; a word of
            // digits, signs, dots and exponents with a digit is a float; anything else is a
            // symbol. So 3 is an int, 1e3 the float 1000, ramp a symbol.
            if (*end == 0 && v >= INT32_MIN && v <= INT32_MAX)
                atom_setlong(&a, (t_atom_long)v);
            else if (std::strspn(word.c_str(), "+-0123456789.eE") == word.size() && word.find_first_of("0123456789") != std::string::npos)
                atom_setfloat(&a, f);
            else
                atom_setsym(&a, gensym(word.c_str()));
            args.push_back(a);
        }
        const char* why = nullptr;
        t_object* x = lw_box_new(c.c_str(), (long)args.size(), args.data(), &why);
        // The box exists only to count its outlets; when it cannot be made, the declared count is
        // used, or 1 without a declaration.
        long nout = x ? lw_box_outlets(x) : d ? d->noutlets : 1;
        if (x)
            lw_box_free(x);
        y += 40;
        outlets[name] = nout;
        // Prints sit 140 apart, each named after the box and outlet, so outlet 1 of w prints as "w
        // 1".
        for (long k = 0; k < nout; k++) {
            int pr = p.add("#X obj " + std::to_string(20 + 140 * k) + " " + std::to_string(y) + " print " + name + " " +
                           std::to_string(k) + ";");
            p.cords.push_back("#X connect " + std::to_string(b) + " " + std::to_string(k) + " " + std::to_string(pr) +
                              " 0;");
        }
        y += 40;
    }
    for (const auto& [box, target] : sends) {
        std::istringstream w(target);
        int m;
        long inlet;
        w >> m >> inlet;
        // A send to a name the example never creates gets no cord, leaving its message box
        // unconnected.
        if (boxes.count(box) && boxes[box] >= 0)
            p.cords.push_back("#X connect " + std::to_string(m) + " 0 " + std::to_string(boxes[box]) + " " +
                              std::to_string(inlet) + ";");
    }

    // the reference
    y += 10;
    p.text(20, y, "Reference");
    // Without a declaration the reference holds only its heading and the closing note.
    if (d) {
        for (int i = 0; i < d->ninlets; i++)
            p.text(20, y, "inlet " + std::to_string(i) + ": " + d->inlets[i].assist +
                              (d->inlets[i].doc && *d->inlets[i].doc ? std::string(" - ") + d->inlets[i].doc : ""));
        if (d->inletsvary)
            p.text(20, y, std::string("inlets: ") + d->inletsvary);
        for (int i = 0; i < d->noutlets; i++)
            p.text(20, y, "outlet " + std::to_string(i) + ": " + d->outlets[i].assist +
                              (d->outlets[i].doc && *d->outlets[i].doc ? std::string(" - ") + d->outlets[i].doc : ""));
        if (d->outletsvary)
            p.text(20, y, std::string("outlets: ") + d->outletsvary);
        for (int i = 0; i < d->nmessages; i++) {
            const lw::MessageDecl& m = d->messages[i];
            p.text(20, y, std::string("message ") + m.selector + (m.args && *m.args ? std::string(" (") + m.args + ")" : "") +
                              (m.doc && *m.doc ? std::string(": ") + m.doc : ""));
        }
        for (int i = 0; i < d->nargs; i++)
            p.text(20, y, std::string("argument ") + d->args[i].name +
                              (d->args[i].doc && *d->args[i].doc ? std::string(": ") + d->args[i].doc : ""));
        if (d->size.present)
            p.text(20, y, std::string("attribute ") + d->size.name + ": the list size (creation argument @" +
                              d->size.name + " N, or the message " + d->size.name + " N)");
        for (int i = 0; i < d->naliases; i++)
            p.text(20, y, std::string("also answers to [") + d->aliases[i] + "]");
    }
    // Restates the conversions the Pd library makes, and is added whatever the declaration.
    p.text(20, y, "In Pd a whole number within 32 bits reaches the object as an int and every number leaves as a Pd "
                  "float. A file dialog takes the answer sent to \"listwerk\" before it: dialog FILE or dialog cancel.");

    // Header, boxes, then cords, so every connect comes after the boxes it numbers.
    std::ofstream f(out);
    for (const std::string& i : p.head)
        f << i << "\n";
    for (const std::string& i : p.items)
        f << i << "\n";
    for (const std::string& c : p.cords)
        f << c << "\n";
    // False when the file could not be opened or a write failed.
    return bool(f);
}

} // namespace

int main(int argc, char** argv)
{
    std::string package, source, out;
    // Options come in pairs: an unknown option is skipped with its value, and a last unpaired
    // argument is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--package"))
            package = argv[i + 1];
        else if (!std::strcmp(argv[i], "--source"))
            source = argv[i + 1];
        else if (!std::strcmp(argv[i], "--out"))
            out = argv[i + 1];
    }
    if (package.empty() || source.empty() || out.empty()) {
        std::fprintf(stderr, "usage: lwpdhelp --package DIR --source DIR --out DIR\n");
        return 2;
    }
    // Host text is discarded so loading the classes prints nothing.
    lw_set_text_handler([](lw_event, const char*) {});
    lw_add_search_path(package.c_str());
    std::vector<std::string> names;
    lw_classes([](const char* n, void* ctx) { ((std::vector<std::string>*)ctx)->push_back(n); }, &names);
    int status = 0;
    for (const std::string& n : names) {
        t_class* c = lw_class_load(n.c_str());
        // Only a name that is its own class's name gets a page; a class that fails to load is
        // skipped too.
        if (!c || n != class_nameget(c)->s_name)
            continue; // an alias: its class's help serves it
        const lw::Decl* d = (const lw::Decl*)lw_class_declaration(n.c_str());
        fs::path ex = find_example(source, n);
        // A failed write sets the exit status to 1, but the remaining classes are still written.
        if (!write_help(n, d, ex, fs::path(out) / (n + "-help.pd"))) {
            std::fprintf(stderr, "lwpdhelp: cannot write %s-help.pd\n", n.c_str());
            status = 1;
        }
    }
    return status;
}
