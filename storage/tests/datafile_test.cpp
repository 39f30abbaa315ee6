// The stores' file helpers and the host's file and dialog calls beneath them,
// on real files in a fresh folder.
#include "datafile.h"
#include "lwhost.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Holds every post, alert and dialog line the host hands to the handlers, in arrival order; SetUp
// empties it, so each test sees only its own lines.
std::vector<std::string> g_lines;

// Prefixes the kind so the expected vectors can tell an alert from a post.
void keep_text(lw_event kind, const char* text)
{
    g_lines.push_back(std::string(kind == LW_ALERT ? "alert: " : "post: ") + text);
}
void keep_dialog(const char* text) { g_lines.push_back(std::string("dialog: ") + text); }

// Each test gets a fresh temporary folder with vol (the volume), script and search subfolders;
// TearDown removes it and detaches the handlers.
class Files : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        char tmpl[] = "/tmp/lwfilesXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directory(dir / "vol");
        fs::create_directory(dir / "script");
        fs::create_directory(dir / "search");
        // Host file state is reset before the volume is set, so nothing from an earlier test
        // carries over into path identifiers.
        lw_files_reset();
        ASSERT_TRUE(lw_set_volume((dir / "vol").c_str()));
        lw_set_text_handler(keep_text);
        lw_set_dialog_handler(keep_dialog);
        g_lines.clear();
    }
    void TearDown() override
    {
        lw_files_reset();
        lw_set_text_handler(nullptr);
        lw_set_dialog_handler(nullptr);
        fs::remove_all(dir);
    }
    void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
};

// Out-of-range doubles saturate: NaN gives 0, and infinities and huge values give the type's
// limits. low8 keeps the low byte of the truncated value: 1000.7 becomes 1000, and 1000 - 3*256 =
// 232; -1.5 becomes -1, which is 255; 3e9 is 11718750*256, so 0.
TEST(Numbers, TruncationIsDefinedEverywhere)
{
    EXPECT_EQ(datafile::trunc64(-2.9), -2);
    EXPECT_EQ(datafile::trunc64(NAN), 0);
    EXPECT_EQ(datafile::trunc64(INFINITY), INT64_MAX);
    EXPECT_EQ(datafile::trunc64(-1e300), INT64_MIN);
    EXPECT_EQ(lw::trunc_long(1e10), INT32_MAX);
    EXPECT_EQ(lw::trunc_long(-1e10), INT32_MIN);
    EXPECT_EQ(lw::trunc_long(-0.5), 0);
    EXPECT_EQ(datafile::low8(1000.7), 232);
    EXPECT_EQ(datafile::low8(-1.5), 255);
    EXPECT_EQ(datafile::low8(3e9), 0);
    EXPECT_EQ(datafile::low8((int64_t)-2), 254);
}

// A short read both returns an error and reports how much it moved: 8 are asked for, 2 are left,
// and n becomes 2.
TEST_F(Files, ReadsMoveExactlyWhatIsThereAndSayWhenTheFileEndsFirst)
{
    put(dir / "vol" / "five.mxb", "abcde");
    short vol = defvolume();
    t_filehandle f = nullptr;
    ASSERT_EQ(path_opensysfile("five.mxb", vol, &f, READ_PERM), 0);
    t_ptr_size eof = 0;
    ASSERT_EQ(sysfile_geteof(f, &eof), 0);
    EXPECT_EQ(eof, 5u);
    char buf[8] = {};
    t_ptr_size n = 3;
    EXPECT_EQ(sysfile_read(f, &n, buf), 0);
    EXPECT_EQ(n, 3u);
    n = 8;
    EXPECT_NE(sysfile_read(f, &n, buf + 3), 0);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(std::string(buf, 5), "abcde");
    EXPECT_EQ(sysfile_close(f), 0);
}

// Failures come back as errno values. A missing name, a missing parent folder, path 0 and the
// unknown path identifier 30000 give ENOENT, and a folder opened as a file gives EISDIR.
TEST_F(Files, OpeningAndCreatingReportTheSystemsCodes)
{
    short vol = defvolume();
    t_filehandle f = nullptr;
    EXPECT_EQ(path_opensysfile("absent", vol, &f, READ_PERM), ENOENT);
    EXPECT_EQ(path_opensysfile(".", vol, &f, READ_PERM), EISDIR);
    EXPECT_EQ(path_createsysfile("no/such", vol, TYPE_MAXB, &f), ENOENT);
    EXPECT_EQ(path_createsysfile("x", 0, TYPE_MAXB, &f), ENOENT);
    EXPECT_EQ(path_opensysfile("x", 30000, &f, READ_PERM), ENOENT);
}

// A folder keeps its identifier across volume changes, and a failed lw_set_volume leaves the
// volume where it was.
TEST_F(Files, PathIdentifiersStayWithTheirFolders)
{
    short vol = defvolume();
    EXPECT_EQ(defvolume(), vol);
    ASSERT_TRUE(lw_set_volume((dir / "search").c_str()));
    short other = defvolume();
    EXPECT_NE(other, vol);
    ASSERT_TRUE(lw_set_volume((dir / "vol").c_str()));
    EXPECT_EQ(defvolume(), vol);
    EXPECT_FALSE(lw_set_volume((dir / "none").c_str()));
    EXPECT_EQ(defvolume(), vol);
}

// a.mxb in both script and search resolves to script; once a copy is also in the volume, the
// volume wins. The matched type comes back in type.
TEST_F(Files, LocateSearchesVolumeThenScriptFolderThenSearchPath)
{
    lw_set_script_folder((dir / "script").c_str());
    lw_add_file_path((dir / "search").c_str());
    put(dir / "search" / "a.mxb", "s");
    put(dir / "script" / "a.mxb", "p");
    put(dir / "search" / "b", "s");
    t_fourcc types = TYPE_MAXB, type = 0;
    short vol = 0;
    char name[MAX_FILENAME_CHARS] = "a.mxb";
    ASSERT_EQ(locatefile_extended(name, &vol, &type, &types, 1), 0);
    EXPECT_EQ(type, TYPE_MAXB);
    lw_set_volume((dir / "script").c_str());
    short script = defvolume();
    lw_set_volume((dir / "vol").c_str());
    EXPECT_EQ(vol, script);
    put(dir / "vol" / "a.mxb", "v");
    ASSERT_EQ(locatefile_extended(name, &vol, &type, &types, 1), 0);
    EXPECT_EQ(vol, defvolume());
    // the extension is tried only when the exact name is nowhere
    std::strcpy(name, "b");
    ASSERT_EQ(locatefile_extended(name, &vol, &type, &types, 1), 0);
    EXPECT_STREQ(name, "b");
    std::strcpy(name, "a");
    ASSERT_EQ(locatefile_extended(name, &vol, &type, &types, 1), 0);
    EXPECT_STREQ(name, "a.mxb");
    EXPECT_EQ(vol, defvolume());
    // no extension for other types, and folders are not files
    std::strcpy(name, "a");
    EXPECT_NE(locatefile_extended(name, &vol, &type, nullptr, 0), 0);
    fs::create_directory(dir / "vol" / "sub");
    std::strcpy(name, "sub");
    EXPECT_NE(locatefile_extended(name, &vol, &type, &types, 1), 0);
}

// Empty names, names ending in a slash and a 300-character name are refused, while nullptr queues
// a cancel, which open_dialog reports as 1. Each dialog posts a line, save dialogs with the
// proposed name. The answer /dev/full comes back as its last component, with bin 0.
TEST_F(Files, DialogsTakeTheQueuedAnswersInOrder)
{
    EXPECT_FALSE(lw_queue_dialog_answer(""));
    EXPECT_FALSE(lw_queue_dialog_answer("folder/"));
    EXPECT_FALSE(lw_queue_dialog_answer(std::string(300, 'n').c_str()));
    ASSERT_TRUE(lw_queue_dialog_answer("sub/one.mxb"));
    ASSERT_TRUE(lw_queue_dialog_answer(nullptr));
    ASSERT_TRUE(lw_queue_dialog_answer("/dev/full"));
    char name[MAX_FILENAME_CHARS] = "proposed";
    short path = 0, bin = 1;
    t_fourcc types = TYPE_MAXB, type = 0;
    ASSERT_EQ(saveasdialog_extended(name, &path, &type, &types, 1), 0);
    EXPECT_STREQ(name, "one.mxb");
    EXPECT_EQ(type, TYPE_MAXB);
    EXPECT_EQ(open_dialog(name, &path, &type, &types, 1), 1);
    ASSERT_EQ(saveas_dialog(name, &path, &bin), 0);
    EXPECT_STREQ(name, "full");
    EXPECT_EQ(bin, 0);
    // nothing queued: cancelled
    EXPECT_NE(open_dialog(name, &path, &type, &types, 1), 0);
    std::vector<std::string> want{"dialog: save proposed", "dialog: open", "dialog: save one.mxb", "dialog: open"};
    EXPECT_EQ(g_lines, want);
}

// save reports Closed even when writing failed, with n the bytes written (here 0); a failed create
// gives NotCreated. The posted codes are errno values: 2 for the missing folder and 28 for
// /dev/full having no space.
TEST_F(Files, SavingReportsEveryStep)
{
    short vol = defvolume();
    const char bytes[] = "0123456789";
    t_ptr_size n = 10;
    EXPECT_EQ(datafile::save("Qx", "ten.mxb", vol, bytes, &n), datafile::Saved::Closed);
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(fs::file_size(dir / "vol" / "ten.mxb"), 10u);
    n = 4;
    EXPECT_EQ(datafile::save("Qx", "no/four.mxb", vol, bytes, &n), datafile::Saved::NotCreated);
    EXPECT_EQ(n, 0u);
    ASSERT_TRUE(lw_set_volume("/dev"));
    n = 10;
    EXPECT_EQ(datafile::save("Qx", "full", defvolume(), bytes, &n), datafile::Saved::Closed);
    EXPECT_EQ(n, 0u);
    std::vector<std::string> want{"post: Qx: writing ten.mxb", "post: Could not create no/four.mxb! error#  2",
                                  "post: Qx: writing full", "post: Could not write to full! error#  28"};
    EXPECT_EQ(g_lines, want);
}

// The failure lines come in call order: locate alerts, open_read alerts, and ask_open posts its
// dialog and, with nothing queued, is cancelled.
TEST_F(Files, LocateAndOpenAlertWhenTheyFail)
{
    char name[MAX_FILENAME_CHARS] = "gone.mxb";
    short path = 0;
    EXPECT_FALSE(datafile::locate(name, &path));
    t_filehandle f = nullptr;
    EXPECT_FALSE(datafile::open_read("gone.mxb", defvolume(), &f));
    EXPECT_FALSE(datafile::ask_open(name, &path));
    std::vector<std::string> want{"alert: Couldn't find gone.mxb. Please locate the file, or an alternate.",
                                  "alert: Error Opening gone.mxb", "dialog: open"};
    EXPECT_EQ(g_lines, want);
}

} // namespace
