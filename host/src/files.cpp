// Files and dialogs: folders named by path identifiers, real files through the
// system's calls, and dialogs whose answers the embedder queues beforehand.
#include "internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>

namespace host {
namespace {

constexpr const char* kMaxbExtension = ".mxb";

// What a t_filehandle points to: a heap FileRef holding the descriptor. path_opensysfile or
// path_createsysfile makes it, and sysfile_close deletes it.
struct FileRef {
    int fd;
};

// Used when the embedder installs no handler: writes the dialog's text to stderr.
void default_dialog(const char* text) { std::fprintf(stderr, "dialog: %s\n", text); }

struct Files {
    std::vector<std::string> folders; // path identifier i + 1 names folders[i]
    std::string volume;               // empty: the working folder
    // Searched second by locatefile_extended when set.
    std::string scriptfolder;
    // Searched after the script folder, in the order the folders were added.
    std::vector<std::string> searchpath;
    std::deque<std::optional<std::string>> answers; // nullopt: cancel
    lw_dialog_fn dialog = default_dialog;
};

Files& files()
{
    // Created on first use and shared by every function here.
    static Files* f = new Files;
    return *f;
}

// When the folder exists, realpath resolves it, so the same folder always yields the same text.
// Otherwise an absolute path stays as given, and a relative one is joined to the working folder.
std::string absolute(const std::string& dir)
{
    char buf[PATH_MAX];
    if (realpath(dir.c_str(), buf))
        return buf;
    if (!dir.empty() && dir[0] == '/')
        return dir;
    if (getcwd(buf, sizeof buf))
        return std::string(buf) + "/" + dir;
    return dir;
}

bool isdir(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isfile(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string join(const std::string& folder, const char* name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

const std::string& volume()
{
    Files& f = files();
    // An empty volume is resolved here at use, so after a clear it follows the working folder at
    // that moment.
    if (f.volume.empty())
        f.volume = absolute(".");
    return f.volume;
}

// Interns a folder: the same text always gets the same identifier, and new text is appended.
// Returns 0 once SHRT_MAX folders exist. lw_files_reset leaves this list alone, so identifiers
// already handed out stay valid.
short folder_id(const std::string& dir)
{
    Files& f = files();
    for (size_t i = 0; i < f.folders.size(); i++)
        if (f.folders[i] == dir)
            return (short)(i + 1);
    if (f.folders.size() >= (size_t)SHRT_MAX)
        return 0;
    f.folders.push_back(dir);
    return (short)f.folders.size();
}

const std::string* folder_of(short id)
{
    Files& f = files();
    // Gives null for 0 and for identifiers never handed out.
    if (id < 1 || (size_t)id > f.folders.size())
        return nullptr;
    return &f.folders[(size_t)id - 1];
}

bool has_type(const t_fourcc* list, short n, t_fourcc type)
{
    for (short i = 0; list && i < n; i++)
        if (list[i] == type)
            return true;
    return false;
}

bool has_extension(const char* name)
{
    // Only the last path component counts: "a.b/c" has no extension.
    const char* slash = std::strrchr(name, '/');
    return std::strchr(slash ? slash + 1 : name, '.') != nullptr;
}

t_fourcc type_of(const char* name)
{
    size_t n = std::strlen(name), e = std::strlen(kMaxbExtension);
    return n >= e && std::strcmp(name + n - e, kMaxbExtension) == 0 ? TYPE_MAXB : 0;
}

// Shows a dialog to the embedder and takes the next queued answer: the folder
// and the file name, or false when cancelled.
bool answer(const std::string& text, std::string* dir, std::string* leaf)
{
    Files& f = files();
    f.dialog(text.c_str());
    // The dialog is shown even when nothing is queued; an empty queue reads as cancel.
    if (f.answers.empty())
        return false;
    std::optional<std::string> a = std::move(f.answers.front());
    f.answers.pop_front();
    if (!a)
        return false;
    // Relative answers are taken from the volume folder. lw_queue_dialog_answer refuses empty
    // answers, so [0] exists.
    std::string full = (*a)[0] == '/' ? *a : join(volume(), a->c_str());
    size_t slash = full.find_last_of('/');
    *leaf = full.substr(slash + 1);
    // A file directly under the root, as in "/x", splits into folder "/" and leaf "x".
    std::string d = slash == 0 ? std::string("/") : full.substr(0, slash);
    *dir = isdir(d) ? absolute(d) : d;
    return true;
}

} // namespace
} // namespace host

using namespace host;

LW_API bool lw_set_volume(const char* dir)
{
    if (!dir) {
        files().volume.clear();
        return true;
    }
    // A path that is not a folder is refused and the volume stays unchanged. Null returns to the
    // working folder.
    if (!isdir(dir))
        return false;
    files().volume = absolute(dir);
    return true;
}

LW_API void lw_set_script_folder(const char* dir) { files().scriptfolder = dir ? absolute(dir) : std::string(); }

LW_API void lw_add_file_path(const char* dir)
{
    if (dir)
        files().searchpath.push_back(absolute(dir));
}

LW_API bool lw_queue_dialog_answer(const char* file)
{
    if (!file) {
        files().answers.emplace_back(std::nullopt);
        return true;
    }
    size_t n = std::strlen(file);
    const char* slash = std::strrchr(file, '/');
    size_t leaf = slash ? n - (size_t)(slash + 1 - file) : n;
    // The leaf must have 1 to MAX_FILENAME_CHARS - 1 characters so it fits the dialogs' name
    // buffers with its terminator. "/tmp/" is refused.
    if (leaf == 0 || leaf >= MAX_FILENAME_CHARS)
        return false;
    files().answers.emplace_back(std::string(file));
    return true;
}

LW_API void lw_set_dialog_handler(lw_dialog_fn fn) { files().dialog = fn ? fn : default_dialog; }

// Leaves the dialog handler and the folder identifiers as they are.
LW_API void lw_files_reset(void)
{
    Files& f = files();
    f.volume.clear();
    f.scriptfolder.clear();
    f.searchpath.clear();
    f.answers.clear();
}

LW_API short defvolume(void) { return folder_id(volume()); }

// Returns 1 on cancel. Otherwise returns 0 after writing the leaf into name and, when asked, its
// folder identifier and its type from the extension.
LW_API short open_dialog(char* name, short* volptr, t_fourcc* typeptr, t_fourcc*, short)
{
    std::string dir, leaf;
    if (!answer("open", &dir, &leaf))
        return 1;
    std::snprintf(name, MAX_FILENAME_CHARS, "%s", leaf.c_str());
    if (volptr)
        *volptr = folder_id(dir);
    if (typeptr)
        *typeptr = type_of(name);
    return 0;
}

LW_API short saveas_dialog(char* filename, short* path, short* binptr)
{
    std::string dir, leaf;
    if (!answer(std::string("save ") + filename, &dir, &leaf))
        return 1;
    std::snprintf(filename, MAX_FILENAME_CHARS, "%s", leaf.c_str());
    if (path)
        *path = folder_id(dir);
    if (binptr)
        *binptr = 0;
    return 0;
}

LW_API short saveasdialog_extended(char* name, short* vol, t_fourcc* type, t_fourcc* typelist, short numtypes)
{
    std::string dir, leaf;
    if (!answer(std::string("save ") + name, &dir, &leaf))
        return 1;
    std::snprintf(name, MAX_FILENAME_CHARS, "%s", leaf.c_str());
    if (vol)
        *vol = folder_id(dir);
    if (type)
        *type = type_of(name) ? type_of(name) : typelist && numtypes > 0 ? typelist[0] : 0;
    return 0;
}

LW_API short locatefile_extended(char* name, short* outvol, t_fourcc* outtype, const t_fourcc* filetypelist,
                                 short numtypes)
{
    if (!name || !*name)
        return 1;
    Files& f = files();
    // Folders are tried in order: volume, script folder, then the search path. The first folder
    // holding the file wins.
    std::vector<std::string> where{volume()};
    if (!f.scriptfolder.empty())
        where.push_back(f.scriptfolder);
    where.insert(where.end(), f.searchpath.begin(), f.searchpath.end());
    std::string withext = std::string(name) + kMaxbExtension;
    // The second pass, with ".mxb" appended, runs only for a name without an extension, when
    // TYPE_MAXB is asked for and the longer name fits. "foo" may then be found as "foo.mxb", and
    // name is rewritten to match.
    bool tryext =
        !has_extension(name) && has_type(filetypelist, numtypes, TYPE_MAXB) && withext.size() < MAX_FILENAME_CHARS;
    for (int pass = 0; pass < (tryext ? 2 : 1); pass++) {
        const char* n = pass == 0 ? name : withext.c_str();
        for (const std::string& dir : where) {
            if (!isfile(join(dir, n)))
                continue;
            if (pass == 1)
                std::strcpy(name, withext.c_str());
            if (outvol)
                *outvol = folder_id(dir);
            if (outtype)
                *outtype = type_of(name);
            return 0;
        }
    }
    return 1;
}

LW_API short path_opensysfile(const char* name, short path, t_filehandle* ref, short perm)
{
    const std::string* dir = folder_of(path);
    // Errors are errno values; an unknown path identifier gives ENOENT.
    if (!dir || !name || !ref)
        return ENOENT;
    // Any other perm opens the file read-only.
    int flags = perm == WRITE_PERM ? O_WRONLY : perm == READ_WRITE_PERM ? O_RDWR : O_RDONLY;
    int fd = open(join(*dir, name).c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return (short)errno;
    struct stat st;
    // Opening a folder read-only succeeds, so folders are refused here with EISDIR and the
    // descriptor is closed.
    int err = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (err) {
        close(fd);
        return (short)err;
    }
    *ref = new FileRef{fd};
    return 0;
}

LW_API short path_createsysfile(const char* name, short path, t_fourcc, t_filehandle* ref)
{
    const std::string* dir = folder_of(path);
    if (!dir || !name || !ref)
        return ENOENT;
    // An existing file is truncated. The process umask further limits the mode.
    int fd = open(join(*dir, name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return (short)errno;
    *ref = new FileRef{fd};
    return 0;
}

LW_API t_max_err sysfile_geteof(t_filehandle f, t_ptr_size* logeof)
{
    if (!f || !logeof)
        return EBADF;
    struct stat st;
    if (fstat(((FileRef*)f)->fd, &st) != 0)
        return errno;
    *logeof = (t_ptr_size)st.st_size;
    return 0;
}

LW_API t_max_err sysfile_read(t_filehandle f, t_ptr_size* count, void* bufptr)
{
    if (!f || !count)
        return EBADF;
    char* p = (char*)bufptr;
    t_ptr_size want = *count, done = 0;
    while (done < want) {
        ssize_t n = read(((FileRef*)f)->fd, p + done, want - done);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        // On end of file or error, count reports what was read. Reaching the end early gives
        // MAX_ERR_GENERIC.
        if (n <= 0) {
            *count = done;
            return n < 0 ? errno : MAX_ERR_GENERIC; // the file ended first
        }
        done += (t_ptr_size)n;
    }
    *count = done;
    return 0;
}

LW_API t_max_err sysfile_write(t_filehandle f, t_ptr_size* count, const void* bufptr)
{
    if (!f || !count)
        return EBADF;
    const char* p = (const char*)bufptr;
    t_ptr_size want = *count, done = 0;
    while (done < want) {
        ssize_t n = write(((FileRef*)f)->fd, p + done, want - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *count = done;
            // A write that accepts nothing is reported as ENOSPC.
            return n < 0 ? errno : ENOSPC;
        }
        done += (t_ptr_size)n;
    }
    *count = done;
    return 0;
}

LW_API t_max_err sysfile_close(t_filehandle f)
{
    if (!f)
        return EBADF;
    FileRef* r = (FileRef*)f;
    // The FileRef is deleted even when close fails, so the handle must not be used again either
    // way.
    int err = close(r->fd) == 0 ? 0 : errno;
    delete r;
    return err;
}
