// Between the Pd library and the host library. The two sides cannot share a
// header (each names its own t_atom, t_symbol, gensym, ...), so they meet in
// plain C types only.
#pragma once

#include <stdint.h>

extern "C" {

enum lwg_kind { LWG_INT, LWG_FLOAT, LWG_SYM };

struct lwg_atom {
    int kind;
    int32_t i;
    float f;
    const char* s;
};

enum lwg_text { LWG_POST, LWG_ALERT, LWG_ERROR };

struct lwg_callbacks {
    // a message an outlet of the box made for OWNER sends
    void (*outlet)(void* owner, int outlet, const char* sel, int argc, const lwg_atom* argv);
    // a line for the console; OWNER is the box's owner when the line is about one
    void (*text)(int kind, const char* text, void* owner);
    // a file dialog opens: "open" or "save NAME"
    void (*dialog)(const char* text);
};

struct lwg_api {
    // PACKAGE holds externals/ and init/
    void (*start)(const char* package, const lwg_callbacks* cb);
    void (*classes)(void (*fn)(const char* name, void* ctx), void* ctx);
    // the class's own name (an alias names another) and its one-line
    // description, loading it; false when there is no such class
    bool (*describe)(const char* cls, const char** name, const char** description);
    void* (*box_new)(const char* cls, int argc, const lwg_atom* argv, void* owner, const char** why);
    int (*box_inlets)(void* box);
    int (*box_outlets)(void* box);
    void (*box_free)(void* box);
    void (*send)(void* box, int inlet, const char* sel, int argc, const lwg_atom* argv);
    double (*now)(void);
    bool (*next_due)(double* when);
    // runs every clock due up to T and settles there
    void (*advance_to)(double t);
    void (*run_deferred)(void);
    void (*add_file_path)(const char* dir);
    bool (*set_volume)(const char* dir);
    // the next dialog's answer; null cancels it
    bool (*queue_dialog)(const char* file);
    bool (*assist)(void* box, int kind, int index, char* text, int size);
};

__attribute__((visibility("default"))) const lwg_api* lwg_get(void);
}
