// The lwhost script runner: reads commands, drives the host, prints events.
#pragma once

#include "lwhost.h"

#include <istream>
#include <string>
#include <vector>

namespace lwscript {

// Text of a float: the shortest form that reads back as the same 32-bit
// float, always with a '.' or an exponent.
std::string format_float(float f);
// Text of a logical time in ms, shortest form.
std::string format_time(double ms);
// A symbol as it must be written to read back as the same symbol.
std::string format_symbol(const char* s);
// One message as lwhost prints it: "int 5", "list 1 2", "foo a 3".
std::string format_message(t_symbol* sel, long argc, const t_atom* argv);

struct Token {
    std::string text;
    bool quoted;
};
// Splits a line into words; false (with *error set) on an unterminated quote.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string* error);
// A word as an atom: int, float or symbol by the script rules.
t_atom parse_atom(const Token& t);

struct Options {
    std::string file = "stdin"; // the script's name, as mistakes and errors give it
    bool prompt = false;        // a terminal: prompt, line editing and history
    bool echo = false;          // print each line before what it causes
    bool verbose = false;       // say every library path tried when a box cannot be made
    std::string plot;           // an SVG file to draw the outlets' numbers into, or ""
};

// Runs commands from `in`; returns the exit status (0, or 1 after a mistake).
// With `prompt`, writes "lw> " before each line.
int run(std::istream& in, bool prompt);
int run(std::istream& in, const Options& opt);

} // namespace lwscript
