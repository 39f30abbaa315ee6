// lwhost: runs Listwerk patch scripts in the stand-in host.
#include "script.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

// Under the sanitizers an allocation that cannot be met must come back as a
// null pointer, as it does in the real host, not abort the run.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "allocator_may_return_null=1:detect_leaks=1";
}

static std::string own_folder()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    std::string p(buf, (size_t)n);
    size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

static int usage()
{
    std::fprintf(stderr, "usage: lwhost [--path DIR]... [--volume DIR] [SCRIPT]\n");
    return 2;
}

int main(int argc, char** argv)
{
    lw_add_search_path(own_folder().c_str());
    const char* script = nullptr;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--path") == 0) {
            if (++i >= argc)
                return usage();
            lw_add_search_path(argv[i]);
            lw_add_file_path(argv[i]);
        } else if (std::strcmp(argv[i], "--volume") == 0) {
            if (++i >= argc)
                return usage();
            if (!lw_set_volume(argv[i])) {
                std::fprintf(stderr, "lwhost: no folder %s\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage();
            return 0;
        } else if (argv[i][0] == '-' && argv[i][1] != 0)
            return usage();
        else if (script)
            return usage();
        else
            script = argv[i];
    }
    if (!script || std::strcmp(script, "-") == 0)
        return lwscript::run(std::cin, isatty(0) != 0);
    std::ifstream in(script);
    std::string folder = script;
    size_t slash = folder.find_last_of('/');
    lw_set_script_folder(slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash).c_str());
    if (!in) {
        std::fprintf(stderr, "lwhost: cannot open %s\n", script);
        return 2;
    }
    return lwscript::run(in, false);
}
