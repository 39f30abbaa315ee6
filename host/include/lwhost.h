// The embedding side of the stand-in host: what lwhost, the tests and the
// benchmark use to load classes, make boxes, pass messages and run time.
// Externals never include this.
#pragma once

// The build marks every external's sources with LW_EXTERNAL: an external talks
// to the host through maxapi.h alone, as it would to the real one.
#ifdef LW_EXTERNAL
#error "lwhost.h is the host's embedding side, private to lwhost, the tests and the benchmark; an external includes maxapi.h"
#endif

#include "maxapi.h"

#include <cstdint>

// What the host reports back to whoever embeds it.
enum lw_event { LW_POST, LW_ALERT, LW_ERROR };
typedef void (*lw_text_fn)(lw_event kind, const char* text);
// Called for every message an observed outlet sends, before delivery.
typedef void (*lw_outlet_fn)(t_object* owner, long outlet, t_symbol* sel, long argc, const t_atom* argv);

LW_API void lw_set_text_handler(lw_text_fn fn);
// While the text handler runs: the box the text is about (an error it
// caused), or null.
LW_API t_object* lw_text_box(void);
LW_API void lw_set_outlet_handler(lw_outlet_fn fn);
// Outlets created after this call are observed (on) or not (off).
LW_API void lw_observe_new_outlets(bool on);

// Loading: folders holding external libraries; init folders with mappings.
LW_API void lw_add_search_path(const char* dir);
// Externals loaded from now on bind to this library's functions before any of
// the same name the process already has (a host with its own gensym,
// outlet_new, ...). Not for processes under AddressSanitizer.
LW_API void lw_isolate_externals(bool on);
// Creates an instance of CLASS with creation arguments. On failure returns
// null and sets *why to "No such object" or "could not create".
LW_API t_object* lw_box_new(const char* classname, long argc, t_atom* argv, const char** why);
// Why the last lw_box_new failed: the loader's own text, or why the
// expression the object asked for was refused. After one that made its box:
// why any expression it asked for was refused, or "".
LW_API const char* lw_box_why(void);
// The library paths the last lw_box_new tried, each with what happened
// ("PATH: no such file", "PATH: loaded", "PATH: <loader text>"); null past
// the last.
LW_API const char* lw_box_tried(long i);
// Every class name that can be made from the folders searched (libraries
// found and their aliases), sorted, whether loaded yet or not.
LW_API void lw_classes(void (*fn)(const char* name, void* ctx), void* ctx);
LW_API void lw_box_free(t_object* x);
// The class named CLASSNAME (or an alias), its library loaded when needed;
// null when there is none.
LW_API t_class* lw_class_load(const char* classname);
// What the class declares about itself (an lw::Decl of the object frame), or
// null for a class that declares nothing.
LW_API const void* lw_class_declaration(const char* classname);
LW_API void lw_box_setlabel(t_object* x, const char* label);
LW_API const char* lw_box_label(t_object* x);
LW_API long lw_box_inlets(t_object* x);
LW_API long lw_box_outlets(t_object* x);
LW_API const char* lw_box_classname(t_object* x);

// Messages
// True when the box's class has a method for the selector (its "anything"
// method aside).
LW_API bool lw_box_understands(t_object* x, const char* selector);
LW_API void lw_send(t_object* x, long inlet, t_symbol* sel, long argc, t_atom* argv);
LW_API bool lw_connect(t_object* from, long outlet, t_object* to, long inlet);
// Copies the assistance text; false when the class has none.
LW_API bool lw_assist(t_object* x, long kind, long index, char* text, long size);
// Reads an attribute's value into atoms; returns the count, -1 when unknown.
LW_API long lw_attr_get(t_object* x, t_symbol* name, t_atom* out, long maxcount);
// The name of the box's attribute number i, in the order the class added
// them; null past the last.
LW_API const char* lw_box_attr_name(t_object* x, long i);

// Logical time
LW_API double lw_now(void);
// Runs every clock due up to now + ms, in time order, then settles at now + ms
// (a negative or non-finite ms counts as 0). A clock that runs more than 1000
// times at one instant is stopped with an error. Messages nested more than
// 1000 deep are dropped, with one "NAME: stack overflow" error, until the
// outermost delivery returns.
LW_API void lw_advance(double ms);
// Runs queued deferred routines and queue elements until none are left.
LW_API void lw_run_deferred(void);
LW_API bool lw_in_advance(void);
// The logical time at which the earliest armed clock is due; false when no
// clock is armed. For an embedder that runs the clocks on its own timeline.
LW_API bool lw_next_due(double* when);

// Memory counters (sysmem calls)
struct lw_memstats {
    uint64_t allocations; // new blocks and resizes
    uint64_t frees;
    int64_t live;         // blocks currently held
};
LW_API lw_memstats lw_memory(void);

// Files and dialogs
// The folder defvolume() names; null goes back to the working folder. False
// when DIR is not a folder.
LW_API bool lw_set_volume(const char* dir);
// Folders locatefile_extended searches after the default volume, in order.
LW_API void lw_set_script_folder(const char* dir);
LW_API void lw_add_file_path(const char* dir);
// Queues the answer of the next dialog: a file name relative to the default
// volume (or absolute), or null for a cancel. False when FILE names no file.
LW_API bool lw_queue_dialog_answer(const char* file);
// Told "open" or "save NAME" (the proposed name) whenever a dialog opens; with
// no answer queued the dialog is cancelled.
typedef void (*lw_dialog_fn)(const char* text);
LW_API void lw_set_dialog_handler(lw_dialog_fn fn);
// Forgets the volume, the folders searched and the queued answers.
LW_API void lw_files_reset(void);
