// unit-sim --link: it replaces only a link an earlier run left, never another file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/temp_folder.hpp"
#include "testing/sim_process.hpp"

namespace fs = std::filesystem;
using test_support::temp_folder;

namespace {

// The status is the exit code, or -1 if the command could not be started or did not exit normally.
struct run_outcome {
    int status;
    std::string err;
};

// Runs unit-sim to its end; it is expected to refuse and stop at once.
run_outcome run_refused(const fs::path& link) {
    // The order of the redirections matters: stderr joins the pipe first, then stdout alone is
    // discarded. Swapped, both would be lost.
    const std::string command = "'" UNIT_SIM_PATH "' --link '" + link.string() + "' 2>&1 >/dev/null";
    std::FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) return {-1, {}};
    std::string err;
    char buf[256];
    // Reads until the pipe closes, so a unit-sim that kept running would block the test here.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) err.append(buf, n);
    const int status = ::pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

}  // namespace

TEST(UnitSimLink, AnythingButAnEarlierPtyLinkIsLeftAlone) {
    temp_folder here;
    const fs::path file = here.path() / "notes.txt";
    std::ofstream(file) << "keep me";
    const fs::path folder = here.path() / "folder";
    fs::create_directory(folder);
    const fs::path elsewhere = here.path() / "to-notes";
    fs::create_symlink(file, elsewhere);
    // Points into the right directory but names no terminal, so a check of the path's beginning
    // alone would wrongly accept it.
    const fs::path pts_folder = here.path() / "to-pts";
    fs::create_symlink("/dev/pts/", pts_folder);

    for (const fs::path& taken : {file, folder, elsewhere, pts_folder}) {
        SCOPED_TRACE(taken.string());
        // symlink_status looks at the link itself, where status would report the type of its
        // target.
        const fs::file_type before = fs::symlink_status(taken).type();
        const run_outcome o = run_refused(taken);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, "unit-sim: --link " + taken.string() +
                             ": something other than a link to a pseudo-terminal is there; nothing was changed\n");
        EXPECT_EQ(fs::symlink_status(taken).type(), before);
    }
    // An unchanged type would not reveal an overwritten file or a redirected link, so the contents
    // and the target are compared too.
    EXPECT_EQ(test_support::read_file(file), "keep me");
    EXPECT_EQ(fs::read_symlink(elsewhere), file);
}

TEST(UnitSimLink, AnEarlierLinkToAPtyIsReplacedAndRemovedOnExit) {
    temp_folder here;
    const fs::path link = here.path() / "unit";
    // The link counts as left over by the form of its target; the test does not need that terminal
    // to exist.
    fs::create_symlink("/dev/pts/999", link);  // left by a run long gone
    unit_sim::sim_process sim({"--link", link.string()});
    EXPECT_EQ(fs::read_symlink(link), sim.path());
    sim.stop();
    // Calling exists on the path directly would follow the link and also report false for a
    // dangling one left behind.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST(UnitSimLink, ANewLinkIsMade) {
    temp_folder here;
    const fs::path link = here.path() / "unit";
    // Declared after the folder, so it is destroyed first, while the folder holding its link is
    // still there.
    unit_sim::sim_process sim({"--link", link.string()});
    EXPECT_EQ(fs::read_symlink(link), sim.path());
}
