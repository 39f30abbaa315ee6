// --plot: every number the outlets send, drawn against logical time as SVG.
#pragma once

#include "lwhost.h"

#include <string>
#include <vector>

namespace lwscript {

struct PlotEvent {
    double time;
    long outlet;
    std::vector<double> values; // the numbers of the message (none for a bang)
};

// Everything one box sent, in order.
struct PlotBox {
    std::string name;
    std::vector<PlotEvent> events;
};

struct Plot {
    std::vector<PlotBox> boxes; // in the order they first sent
};

void plot_record(Plot& p, const std::string& box, long outlet, t_symbol* sel, long argc, const t_atom* argv,
                 double time);
// Writes the SVG; false (with *why) when the file cannot be written.
bool plot_write(const Plot& p, const std::string& file, std::string* why);
// The SVG text.
std::string plot_svg(const Plot& p);

} // namespace lwscript
