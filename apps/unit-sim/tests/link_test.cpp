// SPDX-License-Identifier: GPL-3.0-or-later
// unit-sim --link: it replaces only a link an earlier run left, never another file
// nor the link of a unit that still runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "test_support/temp_folder.hpp"
#include "test_support/sim_process.hpp"

namespace fs = std::filesystem;
using test_support::temp_folder;

namespace {

// Runs unit-sim to its end; it is expected to refuse and stop at once.
test_support::finished_run run_refused(const fs::path& link) {
    // The quotes keep a path with spaces as one argument; the path itself must hold no single
    // quote.
    return test_support::run_to_end("--link '" + link.string() + "'");
}

}  // namespace

// Offers four kinds of taken path: a plain file, a folder, a link to a file and a link to the
// folder of pseudo-terminals. Each must be refused with the same message and still be there
// afterwards.
TEST(UnitSimLink, AnythingButAnEarlierPtyLinkIsLeftAlone) {
    temp_folder here;
    const fs::path file = here.path() / "notes.txt";
    std::ofstream(file) << "keep me";
    const fs::path folder = here.path() / "folder";
    fs::create_directory(folder);
    const fs::path elsewhere = here.path() / "to-notes";
    fs::create_symlink(file, elsewhere);
    const fs::path pts_folder = here.path() / "to-pts";
    // The target begins like a terminal's path but names none, so a check of the prefix alone
    // would wrongly take this link for an old one.
    fs::create_symlink("/dev/pts/", pts_folder);

    for (const fs::path& taken : {file, folder, elsewhere, pts_folder}) {
        SCOPED_TRACE(taken.string());
        // symlink_status looks at the link itself. Following it would report the type of the
        // target and miss a replaced link.
        const fs::file_type before = fs::symlink_status(taken).type();
        const test_support::finished_run o = run_refused(taken);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, "unit-sim: --link " + taken.string() +
                             ": something other than a link to a pseudo-terminal is there; nothing was changed\n");
        EXPECT_EQ(fs::symlink_status(taken).type(), before);
    }
    // An unchanged type does not prove an unchanged file, so the content and the link's target are
    // checked too.
    EXPECT_EQ(test_support::read_file(file), "keep me");
    EXPECT_EQ(fs::read_symlink(elsewhere), file);
}

TEST(UnitSimLink, ALinkARunningUnitHoldsIsLeftToIt) {
    temp_folder here;
    const fs::path link = here.path() / "unit";
    // Must stay in scope during the second run, since the refusal depends on this unit still
    // holding its terminal.
    test_support::sim_process first({"--link", link.string()});
    const test_support::finished_run second = run_refused(link);
    EXPECT_EQ(second.status, 2);
    EXPECT_EQ(second.err, "unit-sim: --link " + link.string() + ": " + first.path() +
                              " is still in use, by another unit-sim or another program; nothing was changed\n");
    EXPECT_EQ(fs::read_symlink(link), first.path());
}

TEST(UnitSimLink, AnEarlierLinkToAPtyIsReplacedAndRemovedOnExit) {
    temp_folder here;
    const fs::path link = here.path() / "unit";
    fs::create_symlink("/dev/pts/999", link);  // left by a run long gone
    test_support::sim_process sim({"--link", link.string()});
    EXPECT_EQ(fs::read_symlink(link), sim.path());
    sim.stop();
    // A plain exists(link) follows the link and would also be false for a dangling one left
    // behind; symlink_status makes the check about the link itself.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST(UnitSimLink, ANewLinkIsMade) {
    // Declared before the unit, so the unit is destroyed first and the folder outlives it.
    temp_folder here;
    const fs::path link = here.path() / "unit";
    test_support::sim_process sim({"--link", link.string()});
    EXPECT_EQ(fs::read_symlink(link), sim.path());
}
