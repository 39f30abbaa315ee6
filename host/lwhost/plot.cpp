/*
 * Records each outlet message as numbers against logical time, one event list per box, and turns
 * the recording into a single SVG chart. plot_record appends events as they happen. plot_svg first
 * finds the latest time, because Canvas.tmax must be set before any x position is computed. It
 * then draws each box either as a piano roll, when notes_of recognises velocity-then-pitch pairs,
 * or as one track per outlet, with tracks stacked downward as Canvas.y grows. The time grid is
 * drawn last, once the final height is known, and plot_write saves the text to a file.
 */
#include "plot.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace lwscript {

// Looks the box up by name with a linear search and appends a new PlotBox when it is absent, so
// boxes keep the order in which they first sent. The selector is ignored and only int and float
// atoms are kept, so a message of symbols alone records an event with no values, which is later
// drawn as a tick.
void plot_record(Plot& p, const std::string& box, long outlet, t_symbol*, long argc, const t_atom* argv, double time)
{
    PlotBox* b = nullptr;
    for (PlotBox& x : p.boxes)
        if (x.name == box)
            b = &x;
    if (!b) {
        p.boxes.push_back(PlotBox{box, {}});
        b = &p.boxes.back();
    }
    PlotEvent e{time, outlet, {}};
    for (long i = 0; i < argc; i++)
        if (argv[i].a_type == A_LONG || argv[i].a_type == A_FLOAT)
            e.values.push_back(atom_getfloat(&argv[i]));
    b->events.push_back(std::move(e));
}

namespace {

// A note from a velocity (outlet 1) and then its pitch (outlet 0) at one
// instant, as the MIDI objects send them.
struct Note {
    double time;
    int pitch;
    int velocity;
};

// True for a value a MIDI byte holds, a whole number from 0 to 127: 60 passes, while 60.5, -1 and
// 128 fail.
bool midi(double v) { return v >= 0 && v <= 127 && v == std::floor(v); }

// The notes of a box when it plays notes: it sends from two outlets only,
// and every message out of the left one is a pitch that follows its velocity
// out of the right one; at least one note sounds.
bool notes_of(const PlotBox& b, std::vector<Note>& out)
{
    out.clear();
    bool sounds = false;
    // Outlet 1 events are checked only as the predecessor of an outlet 0 event, so a trailing
    // velocity with no pitch is accepted. Any other outlet, or any malformed pair, rejects the
    // whole box. For example, [out1 100 @0, out0 60 @0, out1 0 @500, out0 60 @500] yields the
    // notes (0, 60, 100) and (500, 60, 0).
    for (size_t i = 0; i < b.events.size(); i++) {
        const PlotEvent& e = b.events[i];
        if (e.outlet == 1)
            continue;
        const PlotEvent* v = i > 0 ? &b.events[i - 1] : nullptr;
        if (e.outlet != 0 || e.values.size() != 1 || !midi(e.values[0]) || !v || v->outlet != 1 ||
            v->time != e.time || v->values.size() != 1 || !midi(v->values[0]))
            return false;
        out.push_back(Note{e.time, (int)e.values[0], (int)v->values[0]});
        // A box whose velocities are all 0, or that sent only from outlet 1, stays false and is
        // plotted as plain values instead.
        sounds = sounds || v->values[0] > 0;
    }
    return sounds;
}

// Six significant digits keeps the markup short: 1234567 becomes "1.23457e+06" and 12.5 stays
// "12.5".
std::string num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// Escapes the four characters that have meaning in XML text and in double-quoted attributes, so a
// box name such as a<b cannot break the markup.
std::string esc(const std::string& s)
{
    std::string o;
    for (char c : s) {
        if (c == '<')
            o += "&lt;";
        else if (c == '>')
            o += "&gt;";
        else if (c == '&')
            o += "&amp;";
        else if (c == '"')
            o += "&quot;";
        else
            o += c;
    }
    return o;
}

// Layout in SVG user units: the label margin at the left, the plot width, the right margin, the
// height of a full track, the gap between tracks and the top of the first track.
constexpr double kLeft = 150, kWidth = 760, kRight = 30, kTrack = 56, kGap = 10, kTop = 30;

// Collects the SVG elements in body. y is the top of the next track, and x() maps 0..tmax onto
// kLeft..kLeft+kWidth; with tmax 1000, t 500 lands at 150 + 380 = 530.
struct Canvas {
    std::string body;
    double y = kTop;
    double tmax;
    double x(double t) const { return kLeft + t / tmax * kWidth; }
    // Writes the name right-aligned 8 units left of the plot area, vertically centred (+4
    // approximates the baseline), followed by the grey track rectangle.
    void label(const std::string& name, double h)
    {
        body += "<text x=\"" + num(kLeft - 8) + "\" y=\"" + num(y + h / 2 + 4) +
                "\" text-anchor=\"end\" class=\"name\">" + esc(name) + "</text>\n";
        body += "<rect x=\"" + num(kLeft) + "\" y=\"" + num(y) + "\" width=\"" + num(kWidth) + "\" height=\"" +
                num(h) + "\" class=\"track\"/>\n";
    }
    // Writes hi near the top of the track (baseline y+9) and lo at its bottom, just right of the
    // plot area.
    void range(double lo, double hi, double h)
    {
        body += "<text x=\"" + num(kLeft + kWidth + 4) + "\" y=\"" + num(y + 9) + "\" class=\"scale\">" + num(hi) +
                "</text>\n";
        body += "<text x=\"" + num(kLeft + kWidth + 4) + "\" y=\"" + num(y + h) + "\" class=\"scale\">" + num(lo) +
                "</text>\n";
    }
};

// One outlet's numbers: a step line where each message is one number, dots
// for the members of lists (and for all the numbers of an outlet that sent at
// one instant only), a tick for a message without numbers.
void draw_values(Canvas& c, const std::string& name, const std::vector<const PlotEvent*>& ev)
{
    // Only finite values set the scale, so NaN and infinities neither stretch it nor get drawn.
    double lo = INFINITY, hi = -INFINITY;
    for (const PlotEvent* e : ev)
        for (double v : e->values)
            if (std::isfinite(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
    // Still true when no finite value was seen (lo remains +infinity), in which case the scale
    // falls back to 0..1.
    if (!(lo <= hi))
        lo = 0, hi = 1;
    // A single distinct value v gets the range v-1..v+1, which keeps hi-lo nonzero for the mapping
    // below.
    if (lo == hi)
        lo -= 1, hi += 1;
    // an outlet that sent at one instant only needs no height to show it
    bool instant = true;
    // ev is never empty here, because plot_svg builds it only for outlets that sent something, so
    // ev[0] exists.
    for (const PlotEvent* e : ev)
        instant = instant && e->time == ev[0]->time;
    double h = instant ? kTrack / 2 : kTrack;
    c.label(name, h);
    c.range(lo, hi, h);
    // Maps hi to 3 units below the track top and lo to 3 units above its bottom; with h 56, lo 0,
    // hi 10, the value 5 lands at c.y + 3 + 0.5*50 = c.y + 28.
    auto y = [&](double v) { return c.y + 3 + (hi - v) / (hi - lo) * (h - 6); };
    std::string line;
    double lasty = 0;
    bool have = false;
    for (const PlotEvent* e : ev) {
        double x = c.x(e->time);
        if (e->values.empty()) {
            // A message with no numbers, such as a bang, becomes a short mark in the bottom 8
            // units of the track.
            c.body += "<line x1=\"" + num(x) + "\" y1=\"" + num(c.y + h - 8) + "\" x2=\"" + num(x) + "\" y2=\"" +
                      num(c.y + h) + "\" class=\"tick\"/>\n";
            continue;
        }
        if (!instant && e->values.size() == 1 && std::isfinite(e->values[0])) {
            double yy = y(e->values[0]);
            // Adds a horizontal segment at the previous level before the point itself, which turns
            // the polyline into steps: a 2 at x 200 followed by a 5 at x 300 gives "200,y2 300,y2
            // 300,y5".
            if (have)
                line += " " + num(x) + "," + num(lasty);
            line += (line.empty() ? "" : " ") + num(x) + "," + num(yy);
            lasty = yy;
            have = true;
            continue;
        }
        for (double v : e->values)
            if (std::isfinite(v))
                c.body += "<circle cx=\"" + num(x) + "\" cy=\"" + num(y(v)) + "\" r=\"1.8\" class=\"dot\"/>\n";
    }
    if (have) {
        // Holds the last level out to the right edge (tmax), so the final value stays visible.
        line += " " + num(c.x(c.tmax)) + "," + num(lasty);
        c.body += "<polyline points=\"" + line + "\" class=\"step\"/>\n";
    }
    // The next track starts below this one, after the gap.
    c.y += h + kGap;
}

// A piano roll: a bar per note from its note-on to the note-off of its pitch
// (or the end), darker for louder.
void draw_notes(Canvas& c, const std::string& name, const std::vector<Note>& notes)
{
    // notes always holds at least one note here, since notes_of only succeeds when something
    // sounds, so lo <= hi.
    int lo = 127, hi = 0;
    for (const Note& n : notes) {
        lo = std::min(lo, n.pitch);
        hi = std::max(hi, n.pitch);
    }
    // Divides about 160 units among the pitches in use, clamped to 3..10 per row: pitches 60..64
    // give 32, clamped to 10 (height 50), while 0..127 gives 1.25, raised to 3 (height 384).
    double row = std::clamp(160.0 / (hi - lo + 1), 3.0, 10.0);
    double h = row * (hi - lo + 1);
    c.label(name, h);
    c.range(lo, hi, h);
    // Maps each pitch to its currently sounding note. The pointers refer to elements of notes,
    // which is not modified while they are held.
    std::map<int, const Note*> on;
    auto bar = [&](const Note& n, double end) {
        // Every bar is at least 2 units wide, so a note ended at its own start time still shows.
        // Opacity runs from 0.3 to 1.0: velocity 127 gives 1 and velocity 64 gives about 0.65.
        double x0 = c.x(n.time), x1 = std::max(c.x(end), x0 + 2);
        double op = 0.3 + 0.7 * n.velocity / 127.0;
        // The highest pitch takes the top row, and a height of row-1 leaves a one-unit gap between
        // rows.
        c.body += "<rect x=\"" + num(x0) + "\" y=\"" + num(c.y + (hi - n.pitch) * row) + "\" width=\"" + num(x1 - x0) +
                  "\" height=\"" + num(row - 1) + "\" class=\"note\" fill-opacity=\"" + num(op) + "\"/>\n";
    };
    // Any later event on a pitch, whether a note-off or a repeated note-on, ends that pitch's bar;
    // only a nonzero velocity then starts a new one.
    for (const Note& n : notes) {
        auto it = on.find(n.pitch);
        if (it != on.end()) {
            bar(*it->second, n.time);
            on.erase(it);
        }
        if (n.velocity > 0)
            on[n.pitch] = &n;
    }
    // Notes still sounding when the recording ends run to tmax.
    for (const auto& [pitch, n] : on)
        bar(*n, c.tmax);
    c.y += h + kGap;
}

} // namespace

std::string plot_svg(const Plot& p)
{
    Canvas c;
    double end = 0;
    for (const PlotBox& b : p.boxes)
        for (const PlotEvent& e : b.events)
            end = std::max(end, e.time);
    // When every event is at time 0, or nothing was recorded, tmax becomes 1 so that x() never
    // divides by zero.
    c.tmax = end > 0 ? end : 1;
    std::vector<Note> notes;
    for (const PlotBox& b : p.boxes) {
        // notes is a reused buffer, and notes_of clears it on each call.
        if (notes_of(b, notes)) {
            draw_notes(c, b.name + " notes", notes);
            continue;
        }
        // The ordered map draws outlets in ascending order, each labelled with the box name and
        // the outlet number.
        std::map<long, std::vector<const PlotEvent*>> outlets;
        for (const PlotEvent& e : b.events)
            outlets[e.outlet].push_back(&e);
        for (const auto& [o, ev] : outlets)
            draw_values(c, b.name + " " + std::to_string(o), ev);
    }
    // the time axis
    double step = 1;
    // Grows the grid step by 10, 5 or 2 until there are at most 10 intervals: tmax 1000 goes
    // 1→10→100 (lines every 100 ms), and tmax 30 goes 1→5 (lines every 5 ms).
    while (c.tmax / step > 10)
        step *= c.tmax / step > 50 ? 10 : (c.tmax / step > 20 ? 5 : 2);
    std::string axis;
    // The 1e-9 slack keeps the line at tmax despite accumulated rounding. The grid runs down to
    // c.y, which is only final after every track has been drawn.
    for (double t = 0; t <= c.tmax + 1e-9; t += step) {
        axis += "<line x1=\"" + num(c.x(t)) + "\" y1=\"" + num(kTop - 6) + "\" x2=\"" + num(c.x(t)) + "\" y2=\"" +
                num(c.y) + "\" class=\"grid\"/>\n";
        axis += "<text x=\"" + num(c.x(t)) + "\" y=\"" + num(c.y + 12) + "\" text-anchor=\"middle\" class=\"scale\">" +
                num(t) + "</text>\n";
    }
    // Leaves room below the last track for the time labels (at c.y+12) and the "ms" unit (at
    // c.y+28).
    double height = c.y + 36;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(kLeft + kWidth + kRight + 40) +
                      "\" height=\"" + num(height) + "\" font-family=\"sans-serif\" font-size=\"11\">\n";
    svg += "<style>.track{fill:#f7f7f7;stroke:#ccc}.grid{stroke:#e4e4e4}.name{fill:#222}"
           ".scale{fill:#777;font-size:9px}.step{fill:none;stroke:#1f6fb4;stroke-width:1.3}"
           ".dot{fill:#c2561a}.tick{stroke:#555}.note{fill:#2a8a3e}</style>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + num(kLeft) + "\" y=\"16\" class=\"name\">logical time (ms)</text>\n";
    // The axis goes before body so that the grid lines are painted under the tracks.
    svg += axis + c.body;
    svg += "<text x=\"" + num(kLeft + kWidth) + "\" y=\"" + num(c.y + 28) +
           "\" text-anchor=\"end\" class=\"scale\">ms</text>\n";
    svg += "</svg>\n";
    return svg;
}

bool plot_write(const Plot& p, const std::string& file, std::string* why)
{
    // Mode "w" creates or truncates the file. On failure, *why gets the system's reason.
    std::FILE* f = std::fopen(file.c_str(), "w");
    if (!f) {
        *why = std::strerror(errno);
        return false;
    }
    std::string svg = plot_svg(p);
    bool ok = std::fwrite(svg.data(), 1, svg.size(), f) == svg.size();
    // fclose is evaluated before ok, so the file is closed even after a short write; a failure of
    // either the write or the close reports "write failed".
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        *why = "write failed";
    return ok;
}

} // namespace lwscript
