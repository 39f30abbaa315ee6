// qvoices: allocates notes to numbered voices, stealing a voice (of the two
// oldest notes, the higher) when all are busy.
#include "object.h"

#include <cstdint>

namespace {

// Gives each incoming pitch the lowest free voice and reports every start and end as voice, pitch
// and velocity, velocity 0 meaning the voice is freed. A voice is busy while pitch[k] is nonzero,
// with start[k] its start time; active counts busy voices so that a full set triggers a steal
// before the new note takes a slot. A pitch already sounding is ended first, so it is retriggered
// or, at velocity 0, released.
constexpr t_atom_long kMaxVoices = 128;

struct t_qvoices {
    lw::Box box;
    t_atom_long pitch[kMaxVoices]; // 0: free
    t_atom_long start[kMaxVoices];
    t_atom_long velocity;
    int16_t nvoices;
    int16_t offset;
    int16_t offsetmode;
    int16_t active;
    t_atom out[3];
    void* listoutlet;
    void* voiceoutlet; // only with a second argument
};

// In offset mode the voice number leaves its own outlet first, so it arrives before the pitch and
// velocity list.
void event(t_qvoices* x, t_atom_long voice, t_atom_long pitch, t_atom_long velocity)
{
    if (x->offsetmode) {
        outlet_int(x->voiceoutlet, voice + x->offset);
        x->out[0] = lw::along(pitch);
        x->out[1] = lw::along(velocity);
        outlet_list(x->listoutlet, nullptr, 2, x->out);
        return;
    }
    x->out[0] = lw::along(voice);
    x->out[1] = lw::along(pitch);
    x->out[2] = lw::along(velocity);
    outlet_list(x->listoutlet, nullptr, 3, x->out);
}

void free_voice(t_qvoices* x, t_atom_long k)
{
    t_atom_long p = x->pitch[k];
    x->pitch[k] = 0;
    x->active--;
    event(x, k, p, 0);
}

// Of the two oldest notes the higher is cut, keeping the lower.
void steal(t_qvoices* x)
{
    t_atom_long oldest = -1, second = -1;
    for (t_atom_long k = 0; k < x->nvoices; k++) {
        if (x->pitch[k] == 0)
            continue;
        if (oldest < 0 || x->start[k] < x->start[oldest]) {
            second = oldest;
            oldest = k;
        } else if (second < 0 || x->start[k] < x->start[second])
            second = k;
    }
    if (oldest < 0)
        return;
    // With one busy voice that voice is freed. Example: voice 0 pitch 60 started at 10 ms, voice 1
    // pitch 72 at 20, voice 2 pitch 50 at 30: the two oldest are 0 and 1, and 72 is cut.
    free_voice(x, second >= 0 && x->pitch[oldest] < x->pitch[second] ? second : oldest);
}

void in_int(t_qvoices* x, t_atom_long p)
{
    // 0 marks a free voice, so pitch 0 is no note
    if (x->nvoices == 0 || p == 0)
        return;
    for (t_atom_long k = 0; k < x->nvoices; k++) {
        // Ending a sounding copy of the pitch first is also the note-off when velocity is 0.
        if (x->pitch[k] == p) {
            free_voice(x, k);
            break;
        }
    }
    if (x->velocity == 0)
        return;
    if (x->active >= x->nvoices)
        steal(x);
    for (t_atom_long k = 0; k < x->nvoices; k++) {
        if (x->pitch[k] == 0) {
            event(x, k, p, x->velocity);
            x->pitch[k] = p;
            x->start[k] = gettime();
            x->active++;
            return;
        }
    }
}

void alloff(t_qvoices* x)
{
    // Scans all 128 slots, not only nvoices, then zeroes active.
    for (t_atom_long k = 0; k < kMaxVoices; k++)
        if (x->pitch[k] != 0)
            free_voice(x, k);
    x->active = 0;
}

// Negative velocities are ignored, as every setting out of its range is.
void set_velocity(t_qvoices* x, long, const t_atom& a)
{
    if (atom_getlong(&a) >= 0)
        x->velocity = atom_getlong(&a);
}

void set_voices(t_qvoices* x, long, const t_atom& a)
{
    alloff(x);
    t_atom_long n = atom_getlong(&a);
    // Every voice has ended first, so no busy slot lies past the new count; 0 voices makes every
    // int do nothing.
    x->nvoices = (int16_t)(n < 0 ? 0 : n > kMaxVoices ? kMaxVoices : n);
}

bool create(t_qvoices* x, lw::Args& a)
{
    // The argument is cut to 16 bits: 70000 becomes 4464 and is capped at 128, while -1 stays -1
    // and falls back to 2; 0 gives no voices.
    int16_t n = a.argc > 0 ? (int16_t)(uint16_t)(uint32_t)atom_getlong(&a.argv[0]) : 2;
    x->nvoices = n < 0 ? 2 : n > kMaxVoices ? (int16_t)kMaxVoices : n;
    if (a.argc > 1) {
        x->offset = (int16_t)atom_getlong(&a.argv[1]);
        // Only an int turns offset mode on; a float second argument still creates the outlet, but
        // events stay three-member lists.
        x->offsetmode = a.argv[1].a_type == A_LONG;
        x->voiceoutlet = outlet_new(x, nullptr);
    }
    x->listoutlet = outlet_new(x, nullptr);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qvoices> c("qvoices", "Allocates notes to numbered voices, stealing one when all are busy.");
    c.inlet("Pitch; bang for alloff", "A pitch: a note-on (or its note-off when the velocity is 0) on a voice.");
    c.call_inlet("Velocity", set_velocity, nullptr, "The velocity of the pitches that follow.");
    c.call_inlet("Number of voices", set_voices, nullptr, "Ends every voice, then sets their number (0 to 128).");
    c.outlet_text("List: voice#, pitch, velocity ", "voice pitch velocity; with an offset, pitch velocity.");
    c.outlet_text("List: voice#, pitch, velocity ", "With a second argument: the voice number plus the offset, first.");
    c.outlets_past_last();
    c.outlets_vary("the right outlet only with a second argument");
    c.arg("voices", "the number of voices (default 2; at most 128)");
    c.arg("offset", "an int added to the voice numbers sent from the right outlet");
    c.message("int", in_int, "A pitch: ends its voice if it sounds, then takes the lowest free voice (velocity not 0).");
    c.message("bang", alloff, "Ends every voice.");
    c.create(create);
    return c.finish();
}
