// qconveyor against the register shifted one place per item, as the items
// come: long random runs of pushes, lengths, stored registers, clear and
// bang, with maxlistsize changing on the way. Every message out of either
// outlet must match, in order.
#include "longlists.h"

#include <algorithm>

namespace {

using longlists::Message;
using longlists::num;

// This is the reference: `reg` is the register, `size` the maxlistsize, and `out` the messages
// expected from the current step.
struct Model {
    long size;
    std::vector<t_atom> reg;
    std::vector<Message> out;

    // One member goes out as an int or a float on outlet 0, and a symbol sends nothing; any other
    // length goes out as a list.
    void send_register()
    {
        if (reg.size() == 1) {
            if (reg[0].a_type != A_SYM)
                out.push_back(Message{0, gensym(reg[0].a_type == A_LONG ? "int" : "float"), reg});
        } else
            out.push_back(Message{0, gensym("list"), reg});
    }
    void push(const std::vector<t_atom>& in)
    {
        // Only as many members as the size allows are pushed.
        long n = std::min<long>((long)in.size(), size);
        for (long i = 0; i < n; i++) {
            t_atom fall = in[i];
            // With an empty register each item falls straight through. Otherwise the last item
            // falls, the rest rotate right and the new item takes the front: [0,0,0] pushed 5
            // gives fall 0 and [5,0,0].
            if (!reg.empty()) {
                fall = reg.back();
                std::rotate(reg.rbegin(), reg.rbegin() + 1, reg.rend());
                reg[0] = in[i];
            }
            // A fallen symbol is expected on outlet 1 as its own selector with no arguments.
            if (fall.a_type == A_SYM)
                out.push_back(Message{1, atom_getsym(&fall), {}});
            else
                out.push_back(Message{1, gensym(fall.a_type == A_LONG ? "int" : "float"), {fall}});
        }
        send_register();
    }
};

t_atom random_atom(std::mt19937& rng)
{
    static t_symbol* syms[] = {gensym("a"), gensym("b")};
    // k from 0 to 2 gives the ints -3, 4 and 11; 3 and 4 give the floats 0.75 and 1.0; 5 gives a
    // symbol.
    long k = std::uniform_int_distribution<long>(0, 5)(rng);
    t_atom a;
    if (k < 3)
        atom_setlong(&a, k * 7 - 3);
    else if (k < 5)
        atom_setfloat(&a, k * 0.25);
    else
        atom_setsym(&a, syms[k & 1]);
    return a;
}

TEST(Qconveyor, AgainstOneShiftPerItem)
{
    std::mt19937 rng(2024);
    auto pick = [&](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng); };
    // The object has maxlistsize 8 and length 3, matching the model's three 0s.
    t_object* x = longlists::make("qconveyor", 8, {num(3)});
    ASSERT_NE(x, nullptr);
    Model m{8, std::vector<t_atom>(3, num(0)), {}};
    for (int step = 0; step < 20000; step++) {
        std::vector<t_atom> list((size_t)pick(0, 12));
        for (t_atom& a : list)
            a = random_atom(rng);
        if (!list.empty() && list[0].a_type == A_SYM)
            list[0] = num(1);
        // Only the messages of this step are compared.
        m.out.clear();
        longlists::Sent s;
        switch (pick(0, 9)) {
        case 0: { // the length, all 0s
            // A range from -2 to 10 takes in negatives, which give length 0, and lengths past the
            // size of 8, which are cut to it.
            long n = pick(-2, 10);
            s = longlists::send(x, 1, {num(n)}, "int");
            m.reg.assign((size_t)std::clamp(n, 0L, m.size), num(0));
            break;
        }
        case 1: // a stored register
            s = longlists::send(x, 1, list);
            m.reg.assign(list.begin(), list.begin() + std::min<long>((long)list.size(), m.size));
            break;
        case 2:
            // Clear and bang go to either inlet at random, since both inlets are expected to act
            // the same.
            s = longlists::send(x, pick(0, 1), {}, "clear");
            std::fill(m.reg.begin(), m.reg.end(), num(0));
            break;
        case 3:
            s = longlists::send(x, pick(0, 1), {}, "bang");
            m.send_register();
            break;
        case 4: { // a new size cuts the register
            // A new size from 0 to 10 shortens a longer register, as the object's resize does.
            m.size = pick(0, 10);
            s = longlists::send(x, 0, {num(m.size)}, "maxlistsize");
            if ((long)m.reg.size() > m.size)
                m.reg.resize((size_t)m.size);
            break;
        }
        default:
            s = longlists::send(x, 0, list);
            m.push(list);
        }
        // The count must match first; then each message's outlet, selector and atoms are checked
        // in order.
        ASSERT_EQ(s.all.size(), m.out.size()) << "step " << step;
        for (size_t i = 0; i < m.out.size(); i++) {
            EXPECT_EQ(s.all[i].outlet, m.out[i].outlet) << "step " << step << " message " << i;
            EXPECT_EQ(s.all[i].sel, m.out[i].sel) << "step " << step << " message " << i;
            longlists::expect_atoms(s.all[i].atoms, m.out[i].atoms);
        }
    }
    lw_box_free(x);
}

} // namespace
