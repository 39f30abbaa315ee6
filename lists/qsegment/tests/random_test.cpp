// Long random runs of qsegment against a plain model of its rules: items,
// marks, wrap, lengths at the right inlet and list sizes set and cut, with
// every chunk compared as it goes out.
#include "harness.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Chunks the object sent during one step, filled by on_output and cleared once the step's
// comparison is done.
std::vector<std::vector<t_atom>> sent;

// Receives every output of the object under test; each must be a "list" message, and its members
// are kept as one chunk.
void on_output(t_object*, long, t_symbol* sel, long argc, const t_atom* argv)
{
    EXPECT_STREQ(sel->s_name, "list");
    sent.emplace_back(argv, argv + argc);
}

// Two atoms count as the same when their types agree and the first four bytes of their values
// agree.
bool same(const t_atom& a, const t_atom& b)
{
    return a.a_type == b.a_type && std::memcmp(&a.a_w, &b.a_w, 4) == 0;
}

// The rules as plain steps on a vector.
struct Model {
    // The model starts with maxlistsize and chunk length both at 256; split is the count just
    // after the latest mark, used only with wrap on.
    std::vector<t_atom> items;
    long size = 256, length = 256, split = 0;
    bool wrap = false, marking = false;
    t_atom mark{};
    std::vector<std::vector<t_atom>> out;

    // Example: wrap on, items 1 2 3 4 5, split 2: k is 2, so 1 2 go out, 3 4 5 stay, and split
    // returns to 0.
    void send()
    {
        long k = wrap && split > 0 && split <= (long)items.size() ? split : (long)items.size();
        out.emplace_back(items.begin(), items.begin() + k);
        items.erase(items.begin(), items.begin() + k);
        split = 0;
    }
    void add(const t_atom& a)
    {
        // With maxlistsize 0 the length is 0 too, so every item is dropped here.
        if ((long)items.size() >= length)
            return;
        items.push_back(a);
        // The length is checked before the mark, so an item that both fills the chunk and matches
        // the mark sends the whole chunk.
        if ((long)items.size() == length)
            send();
        else if (marking && same(a, mark)) {
            if (wrap)
                split = (long)items.size();
            else
                send();
        }
    }
    void list(const std::vector<t_atom>& l)
    {
        for (const t_atom& a : l)
            add(a);
        // Runs even for an empty list, so an empty list without wrap flushes what is gathered.
        if (!wrap && !items.empty())
            send();
    }
    void settle()
    {
        // The emptiness check stops the loop when the length is 0; with wrap, send may take only
        // the part before the split, so it can run more than once.
        while (!items.empty() && (long)items.size() >= length)
            send();
    }
    void set_length(long n)
    {
        // Example with size 8: n of -2 or 9 gives length 8, n of 5 gives 5.
        length = n <= 0 || n > size ? size : n;
        settle();
    }
    // Example: size 8, length 5, four items, set_size 3: the items are cut to three, the length
    // becomes 3 and settle sends them.
    void set_size(long n)
    {
        size = n;
        if ((long)items.size() > n)
            items.resize((size_t)n);
        length = length <= 0 || length > n ? n : length;
        settle();
    }
};

// Half ints 0 to 3, a quarter floats 0.5 or 1.0, a quarter the symbols a or b, so marks match
// often.
t_atom random_item(std::mt19937& rng)
{
    t_atom a;
    switch (rng() % 4) {
    case 0:
    case 1:
        atom_setlong(&a, (t_atom_long)(rng() % 4));
        break;
    case 2:
        atom_setfloat(&a, rng() % 2 ? 0.5 : 1.0);
        break;
    default:
        atom_setsym(&a, gensym(rng() % 2 ? "a" : "b"));
    }
    return a;
}

void run(unsigned seed, long steps)
{
    std::mt19937 rng(seed);
    lwtest::observe(on_output);
    t_object* x = lwtest::make("qsegment");
    ASSERT_NE(x, nullptr);
    Model m;
    sent.clear();
    for (long step = 0; step < steps; step++) {
        // Drawn every step, but used only by messages that work at either inlet.
        long inlet = (long)(rng() % 2);
        // Twelve cases: single items take three, lists two, each other action one, so items
        // outnumber the changes to the rules.
        switch (rng() % 12) {
        case 0:
        case 1:
        case 2: {
            t_atom a = random_item(rng);
            if (a.a_type == A_SYM)
                lwtest::send(x, 0, "symbol", {a});
            else
                lwtest::send(x, 0, a.a_type == A_LONG ? "int" : "float", {a});
            m.add(a);
            break;
        }
        case 3:
        case 4: {
            // Zero to eight members; an empty list still tests the flush of the rest.
            std::vector<t_atom> l((size_t)(rng() % 9));
            for (t_atom& a : l)
                a = random_item(rng);
            lwtest::send(x, 0, "list", l);
            m.list(l);
            break;
        }
        case 5: {
            // From -2 to 7, so zero and negative lengths exercise the fallback to maxlistsize.
            t_atom_long n = (t_atom_long)(rng() % 10) - 2;
            lwtest::send(x, 1, "int", {lwtest::num(n)});
            m.set_length(n);
            break;
        }
        case 6:
            lwtest::send(x, inlet, rng() % 2 ? "bang" : "dump");
            m.send();
            break;
        case 7: {
            t_atom a = random_item(rng);
            lwtest::send(x, inlet, "markon", {a});
            m.mark = a;
            m.marking = true;
            break;
        }
        case 8:
            if (rng() % 2) {
                lwtest::send(x, inlet, "markoff");
                m.marking = false;
            } else {
                lwtest::send(x, inlet, "markon");
                m.marking = m.mark.a_type != A_NOTHING;
            }
            break;
        case 9: {
            bool w = rng() % 2;
            lwtest::send(x, inlet, "wrap", {lwtest::num(w ? 1 : 0)});
            m.wrap = w;
            break;
        }
        case 10:
            // Only one turn in eight clears, so gathered items build up between clears.
            if (rng() % 8 == 0) {
                lwtest::send(x, inlet, "clear");
                m.items.clear();
                m.split = 0;
            }
            break;
        default:
            // A new maxlistsize of 0 to 8 on one turn in four, so lists are often cut and size 0
            // comes up.
            if (rng() % 4 == 0) {
                long n = (long)(rng() % 9);
                lwtest::send(x, 0, "maxlistsize", {lwtest::num((double)n)});
                m.set_size(n);
            }
        }
        // Outputs are compared and cleared after every step, so a mismatch is tied to the step
        // that caused it.
        ASSERT_EQ(sent.size(), m.out.size()) << "seed " << seed << ", step " << step;
        for (size_t i = 0; i < sent.size(); i++) {
            ASSERT_EQ(sent[i].size(), m.out[i].size()) << "seed " << seed << ", step " << step;
            for (size_t j = 0; j < sent[i].size(); j++)
                ASSERT_TRUE(same(sent[i][j], m.out[i][j])) << "seed " << seed << ", step " << step;
        }
        sent.clear();
        m.out.clear();
    }
    lw_box_free(x);
}

TEST(Qsegment, RandomRunsAgainstTheRules)
{
    // Eight seeds of 20000 steps; mt19937 repeats a seed's run exactly.
    for (unsigned seed = 1; seed <= 8; seed++)
        run(seed, 20000);
}

} // namespace
