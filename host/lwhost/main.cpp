// lwhost: runs Listwerk patch scripts in the stand-in host.
#include "script.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

// Under the sanitizers an allocation that cannot be met must come back as a
// null pointer, as it does in the real host, not abort the run.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    // Options are separated by colons, and detect_leaks=1 also reports blocks still held when the
    // run ends.
    return "allocator_may_return_null=1:detect_leaks=1";
}

static std::string own_folder()
{
    char buf[4096];
    // readlink writes no terminating zero, so the string is built from the length n and one byte
    // of the buffer is held back; any failure falls back to the working folder.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    std::string p(buf, (size_t)n);
    size_t slash = p.find_last_of('/');
    // The folder is the path up to the last slash, e.g. /opt/lw/bin/lwhost gives /opt/lw/bin.
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

static const char* const kUsage = "usage: lwhost [--path DIR]... [--volume DIR] [SCRIPT] [--echo] [--verbose] [--plot FILE.svg]\n";

static int usage()
{
    std::fputs(kUsage, stderr);
    // Status 2 is the "cannot start" exit the help text promises.
    return 2;
}

static int refuse(const std::string& why)
{
    std::fprintf(stderr, "lwhost: %s\n", why.c_str());
    return usage();
}

static void help()
{
    std::fputs(kUsage, stdout);
    std::fputs("\n"
               "Runs a Listwerk patch script (SCRIPT, or the commands typed on standard\n"
               "input; \"-\" names standard input too) in the stand-in host.\n"
               "\n"
               "  --path DIR        a folder of externals to search, and of files to read\n"
               "  --volume DIR      the default volume, where objects write their files\n"
               "  --echo            print each script line before what it causes\n"
               "  --verbose         when a box cannot be made, list every library path tried\n"
               "  --plot FILE.svg   draw every number the outlets send against logical time\n"
               "  -h, --help        this text\n"
               "\n"
               "Commands: new, send, connect, free, advance, assist, attr, dialog, objects,\n"
               "boxes, box, help, quit; \"help\" in a session lists them with their words.\n"
               "Exit status: 0, 1 after a mistake in the script, 2 when lwhost cannot start.\n",
               stdout);
}

static bool isdir(const char* p)
{
    struct stat st;
    return stat(p, &st) == 0 && S_ISDIR(st.st_mode);
}

int main(int argc, char** argv)
{
    // The executable's own folder is added before any --path folder, so externals built beside
    // lwhost can be found without options.
    lw_add_search_path(own_folder().c_str());
    const char* script = nullptr;
    lwscript::Options opt;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--path" || a == "--volume" || a == "--plot") {
            // Each of these three options consumes the next argument, and a missing one stops the
            // run with status 2.
            if (++i >= argc)
                return refuse(a + " needs an argument");
            if (a == "--path") {
                if (!isdir(argv[i]))
                    return refuse(std::string("no folder ") + argv[i]);
                // A --path folder is used both for loading externals and for finding files to
                // read.
                lw_add_search_path(argv[i]);
                lw_add_file_path(argv[i]);
            } else if (a == "--volume") {
                if (!lw_set_volume(argv[i])) {
                    std::fprintf(stderr, "lwhost: no folder %s\n", argv[i]);
                    return 2;
                }
            } else {
                // said now rather than after the whole run
                std::FILE* f = std::fopen(argv[i], "w");
                if (!f)
                    return refuse(std::string("cannot write ") + argv[i] + ": " + std::strerror(errno));
                // Opening with "w" creates or truncates the file, and only its name is kept in
                // opt.plot.
                std::fclose(f);
                opt.plot = argv[i];
            }
        } else if (a == "--echo")
            opt.echo = true;
        else if (a == "--verbose")
            opt.verbose = true;
        else if (a == "--help" || a == "-h") {
            help();
            return 0;
        } else if (a.size() > 1 && a[0] == '-')
            return refuse("unknown option " + a);
        else if (script)
            return refuse("one script only: " + a);
        else
            script = argv[i];
    }
    if (!script || std::strcmp(script, "-") == 0) {
        // opt.prompt is set only when standard input is a terminal, not for piped commands.
        opt.prompt = isatty(0) != 0;
        return lwscript::run(std::cin, opt);
    }
    if (isdir(script)) {
        std::fprintf(stderr, "lwhost: %s is a folder, not a script\n", script);
        return 2;
    }
    std::ifstream in(script);
    std::string folder = script;
    size_t slash = folder.find_last_of('/');
    // The script's folder is searched for files after the default volume: "p.txt" gives ".",
    // "/p.txt" gives "/", and "dir/p.txt" gives "dir".
    lw_set_script_folder(slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash).c_str());
    if (!in) {
        std::fprintf(stderr, "lwhost: cannot open %s\n", script);
        return 2;
    }
    opt.file = script;
    // The result of run becomes the exit status, which the help text gives as 0, or 1 after a
    // mistake in the script.
    return lwscript::run(in, opt);
}
