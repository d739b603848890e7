// The artwork folder search over temporary folder trees, the version rule, its standard-error lines, listing and
// reading, and where the build puts each format's art.
#include "ui/art/ArtFolder.h"
#include "ArtTestFolders.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using namespace vesk::ui::art;
using vesk::test::art::makeArtFolder;
using vesk::test::art::writeFile;

// The exact line printed when no artwork folder is found. The tests compare it whole, so any
// change to the wording must be made here too.
const juce::String notFoundLine = "Vesk: the face's artwork was not found (looked beside the binary, in loaded Vesk "
                                  "bundles and in the standard plug-in folders); the face draws plain placeholders.";

// A unique temporary root, deleted with everything under it at the end. operator/ only builds
// paths and creates nothing.
struct TempTree
{
    TempTree()
        : root (vesk::test::createUniqueTempFolder ("vesk-art"))
    {
    }
    ~TempTree() { root.deleteRecursively (false); }
    juce::File operator/ (const juce::String& path) const { return root.getChildFile (path); }
    const juce::File root;
};

// Collects what a LineWriter would print so that the output can be compared line by line. The
// writer captures this, so a Lines object must outlive the writers it hands out.
struct Lines
{
    juce::StringArray written;
    detail::LineWriter writer()
    {
        return [this] (const juce::String& line) { written.add (line); };
    }
};

// The places are tried in order: beside the binary, then the bundles of the loaded images, then
// the installed bundles. The art beside the binary has no version file and still wins. Each
// deletion disables the current winner, showing the next place; removing contracts.json or the
// version file is enough to pass a folder over.
TEST (ArtFolderSearch, TakesTheFirstPlaceInOrderThatHoldsArt)
{
    TempTree tree;
    const auto beside = makeArtFolder (tree / "Beside.vst3/Contents/Resources/ui", {});
    const auto loadedBundle = tree / "a/Vesk Synthesizer.vst3";
    const auto loaded = makeArtFolder (loadedBundle.getChildFile ("Contents/Resources/ui"));
    const auto wrongVersion = tree / "b/Vesk Synthesizer.lv2";
    // This bundle is listed among the loaded images before the accepted one, so skipping it shows
    // that the version rule applies to loaded bundles.
    makeArtFolder (wrongVersion.getChildFile ("Resources/ui"), "1.1.0");
    const auto installedBundle = tree / "home/.lv2/Vesk Synthesizer.lv2";
    const auto installed = makeArtFolder (installedBundle.getChildFile ("Resources/ui"));

    detail::SearchPlaces places;
    places.executable = tree / "Beside.vst3/Contents/x86_64-linux/Vesk Synthesizer.so";
    // The libc path lies in no Vesk bundle and is skipped.
    places.loadedImages = { "/usr/lib/libc.so.6",
                            wrongVersion.getChildFile ("libVesk Synthesizer.so").getFullPathName(),
                            loadedBundle.getChildFile ("Contents/x86_64-linux/Vesk Synthesizer.so").getFullPathName() };
    places.installedBundles = { tree / "home/.vst3/Vesk Synthesizer.vst3", installedBundle };

    auto found = detail::search (places);
    EXPECT_EQ (found.dir, beside);
    EXPECT_EQ (found.source, "beside the binary");

    beside.getChildFile ("contracts.json").deleteFile();
    found = detail::search (places);
    EXPECT_EQ (found.dir, loaded);
    EXPECT_EQ (found.source, "a loaded Vesk bundle");

    loaded.getChildFile ("vesk-art-version.txt").deleteFile();
    found = detail::search (places);
    EXPECT_EQ (found.dir, installed);
    EXPECT_EQ (found.source, "an installed bundle");

    installed.getChildFile ("contracts.json").deleteFile();
    found = detail::search (places);
    // With no art anywhere, the result is a File with an empty path and an empty source.
    EXPECT_EQ (found.dir.getFullPathName(), "");
    EXPECT_EQ (found.source, "");
}

// From a binary, the art is looked for in Resources/ui beside the binary's own folder (app, vst3)
// or inside that folder (standalone, lv2), as the pairs in the cases show.
TEST (ArtFolderSearch, BesideTheBinaryTriesTheBundleThenTheProgramFolder)
{
    TempTree tree;
    struct Case
    {
        const char* executable;
        const char* artFolder;
    };
    const Case cases[] = {
        { "Synth.app/Contents/MacOS/Synth", "Synth.app/Contents/Resources/ui" },
        { "Vesk Synthesizer.vst3/Contents/x86_64-linux/Vesk Synthesizer.so",
          "Vesk Synthesizer.vst3/Contents/Resources/ui" },
        { "Standalone/Vesk Synthesizer", "Standalone/Resources/ui" },
        { "Vesk Synthesizer.lv2/libVesk Synthesizer.so", "Vesk Synthesizer.lv2/Resources/ui" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.executable);
        // No version file: beside the binary it is not consulted.
        const auto art = makeArtFolder (tree / c.artFolder, {});
        const auto found = detail::search ({ tree / c.executable, {}, {} });
        EXPECT_EQ (found.dir, art);
        EXPECT_EQ (found.source, "beside the binary");
        art.deleteRecursively();
    }
}

// The bundle is the innermost folder named exactly "Vesk Synthesizer" with a known extension,
// compared without case, in the layout that extension needs: vst3 wants Contents beneath it, while
// lv2 holds the library directly. A differently named bundle, a path that is the bundle itself, a
// relative path and an empty path all give no bundle. The tilde case compares juce::File values on
// both sides, so whatever File makes of "~" applies equally to each.
TEST (ArtFolderSearch, FindsTheInnermostBundleOnALoadedImagePath)
{
    struct Case
    {
        const char* image;
        const char* bundle; // empty: none
    };
    const Case cases[] = {
        { "/p/Vesk Synthesizer.vst3/Contents/x86_64-linux/Vesk Synthesizer.so", "/p/Vesk Synthesizer.vst3" },
        { "/p/VESK SYNTHESIZER.VST3/contents/x86_64-linux/v.so", "/p/VESK SYNTHESIZER.VST3" },
        { "/p/Vesk Synthesizer.component/Contents/MacOS/Vesk Synthesizer", "/p/Vesk Synthesizer.component" },
        { "/p/Vesk Synthesizer.aaxplugin/Contents/x/v", "/p/Vesk Synthesizer.aaxplugin" },
        { "/p/Vesk Synthesizer.app/Contents/MacOS/Vesk Synthesizer", "/p/Vesk Synthesizer.app" },
        { "/p/Vesk Synthesizer.lv2/libVesk Synthesizer.so", "/p/Vesk Synthesizer.lv2" },
        { "/p/Vesk Synthesizer.app/Contents/PlugIns/Vesk Synthesizer.vst3/Contents/MacOS/v",
          "/p/Vesk Synthesizer.app/Contents/PlugIns/Vesk Synthesizer.vst3" },
        { "/p/Vesk Synthesizer Beta.vst3/Contents/x86_64-linux/v.so", "" },
        { "/p/Vesk Synthesizer.vst3/Resources/v.so", "" },
        { "/p/Vesk Synthesizer.lv2", "" },
        { "p/Vesk Synthesizer.vst3/Contents/x86_64-linux/v.so", "" },
        { "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.image);
        EXPECT_EQ (detail::bundleOfImage (c.image).getFullPathName(), juce::String (c.bundle));
    }
    EXPECT_EQ (detail::bundleOfImage ("~/.vst3/Vesk Synthesizer.vst3/Contents/x86_64-linux/v.so"),
               juce::File ("~/.vst3/Vesk Synthesizer.vst3"));
}

// The version file, trimmed of surrounding whitespace, must read exactly 1.1.1. A longer number, a
// prefix, a shorter number, an empty file, a missing file and trailing words are all refused.
// search agrees with isThisVersion for a loaded bundle in each case.
TEST (ArtFolderSearch, AcceptsABundleOnlyWithThisArtVersion)
{
    TempTree tree;
    struct Case
    {
        const char* version; // nullptr: no version file
        bool isAccepted;
    };
    const Case cases[] = {
        { "1.1.1", true },   { "  1.1.1  ", true }, { "1.1.1\n", true }, { "\t1.1.1\r\n", true }, { "1.1.10", false },
        { "v1.1.1", false }, { "1.1", false },      { "", false },       { nullptr, false },      { "1.1.1 x", false },
    };
    const auto bundle = tree / "Vesk Synthesizer.vst3";
    const auto art = bundle.getChildFile ("Contents/Resources/ui");
    const detail::SearchPlaces places { {},
                                        { bundle.getChildFile ("Contents/x86_64-linux/v.so").getFullPathName() },
                                        {} };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.version != nullptr ? c.version : "(none)");
        // The folder is rebuilt for each case so that an earlier version file cannot linger.
        art.deleteRecursively();
        makeArtFolder (art, {});
        if (c.version != nullptr)
            writeFile (art.getChildFile ("vesk-art-version.txt"), c.version);
        EXPECT_EQ (detail::isThisVersion (art), c.isAccepted);
        EXPECT_EQ (detail::search (places).dir.getFullPathName().isNotEmpty(), c.isAccepted);
    }

    // "contracts.json" is what makes a folder an artwork folder; as a folder it does not count.
    art.getChildFile ("contracts.json").deleteFile();
    writeFile (art.getChildFile ("vesk-art-version.txt"), "1.1.1");
    EXPECT_FALSE (detail::isThisVersion (art));
    // A folder named contracts.json does not count as the file either.
    art.getChildFile ("contracts.json").createDirectory();
    EXPECT_FALSE (detail::isThisVersion (art));
}

TEST (ArtFolderSearch, KnowsTheLinuxPlugInFolders)
{
    TempTree tree;
    const auto home = tree / "home";
    for (const auto& system : { "/usr/lib/vst3/Vesk Synthesizer.vst3", "/usr/local/lib/vst3/Vesk Synthesizer.vst3" })
        if (juce::File (system).exists())
            GTEST_SKIP() << "an installed copy at " << system << " would be found first";

    const auto lv2 = makeArtFolder (home.getChildFile (".lv2/Vesk Synthesizer.lv2/Resources/ui"));
    auto found = detail::search ({ {}, {}, detail::installedBundles (home) });
    EXPECT_EQ (found.dir, lv2);
    EXPECT_EQ (found.source, "an installed bundle");

    // Once a .vst3 bundle exists it is found instead of the .lv2 one, so installedBundles lists
    // the .vst3 place first.
    const auto vst3 = makeArtFolder (home.getChildFile (".vst3/Vesk Synthesizer.vst3/Contents/Resources/ui"));
    found = detail::search ({ {}, {}, detail::installedBundles (home) });
    EXPECT_EQ (found.dir, vst3);
}

// A success line is written only when logging is asked for; the not-found line is written whatever
// the flag, and in both cases as exactly one line.
TEST (ArtFolderLines, ReportsTheOutcomeInOneExactLine)
{
    TempTree tree;
    const auto art = makeArtFolder (tree / "Standalone/Resources/ui");
    const detail::SearchPlaces foundPlaces { tree / "Standalone/Vesk Synthesizer", {}, {} };
    const detail::SearchPlaces emptyPlaces { tree / "Elsewhere/Vesk Synthesizer", {}, {} };

    Lines quiet;
    EXPECT_EQ (detail::resolveAndReport (foundPlaces, false, quiet.writer()).dir, art);
    EXPECT_TRUE (quiet.written.isEmpty());

    Lines logged;
    detail::resolveAndReport (foundPlaces, true, logged.writer());
    EXPECT_EQ (logged.written,
               juce::StringArray ("Vesk: artwork from " + art.getFullPathName() + " (beside the binary)"));

    for (bool artLog : { false, true })
    {
        Lines missing;
        const auto result = detail::resolveAndReport (emptyPlaces, artLog, missing.writer());
        EXPECT_EQ (result.dir.getFullPathName(), "");
        EXPECT_EQ (missing.written, juce::StringArray (notFoundLine));
    }
}

// Only files directly in the folder with the extensions .png, .jpg, .jpeg, .json or .ttf are
// listed, matched without case and including hidden files. The .txt file, the .bak file and
// anything in a subfolder are left out. Comparing a sorted copy checks the set regardless of
// order, and the check that follows shows the natural order, with knob_2 before knob_10.
TEST (ArtFolderFiles, ListsArtFilesDirectlyInTheFolderInNaturalOrder)
{
    TempTree tree;
    const auto art = tree / "ui";
    for (const auto* name : { "knob_10.png", "knob_2.png", "Photo.JPG", "b.jpeg", "contracts.json", "face.ttf",
                              ".hidden.png", "notes.txt", "image.png.bak", "sub/inner.png" })
        writeFile (art.getChildFile (name), "x");

    const auto names = detail::listArtFiles (art);
    juce::StringArray sorted (names);
    sorted.sort (true);
    EXPECT_EQ (sorted, juce::StringArray ({ ".hidden.png", "b.jpeg", "contracts.json", "face.ttf", "knob_10.png",
                                            "knob_2.png", "Photo.JPG" }));
    EXPECT_LT (names.indexOf ("knob_2.png"), names.indexOf ("knob_10.png"));
    EXPECT_TRUE (detail::listArtFiles ({}).isEmpty());
    EXPECT_TRUE (detail::listArtFiles (tree / "absent").isEmpty());
}

// The first miss writes one line and sets the flag, so the second miss is silent. Reading a file
// that exists writes nothing.
TEST (ArtFolderFiles, ReadsFilesAndLogsOnlyTheFirstMiss)
{
    TempTree tree;
    const auto art = makeArtFolder (tree / "ui");
    writeFile (art.getChildFile ("a.png"), "bytes");
    std::atomic<bool> logged { false };
    Lines lines;

    const auto bytes = detail::readArtFileIn (art, "a.png", logged, lines.writer());
    EXPECT_EQ (bytes.toString(), "bytes");
    EXPECT_TRUE (detail::readArtFileIn (art, "first.png", logged, lines.writer()).isEmpty());
    EXPECT_TRUE (detail::readArtFileIn (art, "second.png", logged, lines.writer()).isEmpty());
    EXPECT_EQ (lines.written, juce::StringArray ("Vesk: artwork file missing or unreadable: first.png in " +
                                                 art.getFullPathName() + " (further misses are not logged)"));

    // Without a folder nothing is read and nothing is said.
    std::atomic<bool> fresh { false };
    Lines none;
    // Without a folder nothing is read and the flag is left unset, so a later miss in a found
    // folder would still be logged.
    EXPECT_TRUE (detail::readArtFileIn ({}, "a.png", fresh, none.writer()).isEmpty());
    EXPECT_TRUE (none.written.isEmpty());
    EXPECT_FALSE (fresh.load());
}

// Each refused name gives no bytes and, with a fresh flag, exactly one line. The refused names
// include parent references, both kinds of separator, ".." inside a name, empty and dot names, a
// folder, an empty file, a symlink loop, a FIFO and an oversized file. Opening a FIFO for reading
// blocks until a writer appears, so a hang on "pipe.png" here means it was opened.
TEST (ArtFolderFiles, RefusesNamesThatLeaveTheFolderAndFilesThatAreNotPlain)
{
    TempTree tree;
    const auto art = makeArtFolder (tree / "ui");
    writeFile (tree / "secret.png", "outside");
    writeFile (art.getChildFile ("sub/inner.png"), "inner");
    writeFile (art.getChildFile ("empty.png"), "");
    ASSERT_EQ (::symlink ("loop.png", art.getChildFile ("loop.png").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::mkfifo (art.getChildFile ("pipe.png").getFullPathName().toRawUTF8(), 0600), 0);
    {
        // Larger than any art file may be, without using the disk space.
        const auto fd = ::open (art.getChildFile ("huge.png").getFullPathName().toRawUTF8(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE (fd, 0);
        // One byte over maxArtFileBytes is the smallest size that must be refused.
        ASSERT_EQ (::ftruncate (fd, detail::maxArtFileBytes + 1), 0);
        ::close (fd);
    }

    for (const auto* name : { "../secret.png", "sub/inner.png", "..", "sub\\inner.png", "", ".", "sub", "empty.png",
                              "loop.png", "pipe.png", "huge.png", "x..png" })
    {
        SCOPED_TRACE (name);
        std::atomic<bool> logged { false };
        Lines lines;
        EXPECT_TRUE (detail::readArtFileIn (art, name, logged, lines.writer()).isEmpty());
        EXPECT_EQ (lines.written.size(), 1);
    }
}

TEST (ArtFolderFiles, ASymlinkLoopIsNeitherAFolderNorAFile)
{
    TempTree tree;
    // The link points to itself, so resolving it never reaches a folder; no version is accepted
    // and nothing is found.
    ASSERT_EQ (::symlink ("ui", (tree / "ui").getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (detail::isThisVersion (tree / "ui"));
    EXPECT_EQ (detail::search ({ tree / "Vesk Synthesizer", {}, {} }).dir.getFullPathName(), "");

    const auto art = makeArtFolder (tree / "real/ui");
    // A link to "." and a self-linking x.png inside real art must neither be listed nor spoil the
    // version check.
    ASSERT_EQ (::symlink (".", art.getChildFile ("self").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("x.png", art.getChildFile ("x.png").getFullPathName().toRawUTF8()), 0);
    const auto names = detail::listArtFiles (art);
    EXPECT_FALSE (names.contains ("self"));
    EXPECT_TRUE (detail::isThisVersion (art));
}

// Each format's binary, as the build lays the formats out, finds the art the build copied beside it.
TEST (ArtFolderBuild, EveryFormatFindsTheArtTheBuildPlacedBesideIt)
{
    struct Case
    {
        juce::File art;
        juce::File binary;
        bool isBundle; // found as a loaded bundle too
    };
    // The build supplies these art folders. Each binary path is derived from its folder: vst3 goes
    // up to Contents and into x86_64-linux, lv2 goes to the bundle root, and the standalone binary
    // sits beside Resources. Only the standalone folder is not a named bundle, so it is not found
    // as a loaded image.
    const juce::File vst3Art (VESK_ART_VST3_DIR), lv2Art (VESK_ART_LV2_DIR), standaloneArt (VESK_ART_STANDALONE_DIR);
    const Case cases[] = {
        { vst3Art, vst3Art.getParentDirectory().getSiblingFile ("x86_64-linux").getChildFile ("Vesk Synthesizer.so"),
          true },
        { lv2Art, lv2Art.getParentDirectory().getSiblingFile ("libVesk Synthesizer.so"), true },
        { standaloneArt, standaloneArt.getParentDirectory().getSiblingFile ("Vesk Synthesizer"), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.art.getFullPathName());
        // If the build did not copy the art, this case stops here rather than testing search
        // against empty folders.
        ASSERT_TRUE (c.art.getChildFile ("contracts.json").existsAsFile());
        auto found = detail::search ({ c.binary, {}, {} });
        EXPECT_EQ (found.dir, c.art);
        EXPECT_EQ (found.source, "beside the binary");
        if (c.isBundle)
        {
            found = detail::search ({ {}, { c.binary.getFullPathName() }, {} });
            EXPECT_EQ (found.dir, c.art);
            EXPECT_EQ (found.source, "a loaded Vesk bundle");
        }
    }
}

// The process's own search, listing and reading, run in a forked child so that their once-per-process results
// start fresh, with the child's standard error in a file. This test process never calls them itself.
juce::String standardErrorOfChild (const juce::File& home, const char* artLog, const std::function<void()>& body)
{
    const auto output = home.getSiblingFile ("stderr.txt");
    const auto pid = ::fork();
    if (pid == 0)
    {
        const auto fd = ::open (output.getFullPathName().toRawUTF8(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        ::dup2 (fd, STDERR_FILENO);
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        if (artLog != nullptr)
            ::setenv ("VESK_ART_LOG", artLog, 1);
        else
            ::unsetenv ("VESK_ART_LOG");
        body();
        // _Exit does not flush stdio buffers, so a line still buffered in stderr would be lost
        // without this flush. _Exit also skips the exit handlers and static destructors the child
        // inherited from the test process.
        std::fflush (stderr);
        std::_Exit (0);
    }
    int status = 0;
    ::waitpid (pid, &status, 0);
    // A crash or a nonzero exit in the child fails the test here instead of going unnoticed.
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    return output.loadFileAsString();
}

TEST (ArtFolderProcess, WritesEachLineOnceToStandardError)
{
    TempTree tree;
    const auto emptyHome = tree / "empty-home";
    emptyHome.createDirectory();
    // A real installed copy outside the scratch tree would be found through these places and
    // change every expected line, so the test skips instead.
    for (const auto& bundle : detail::installedBundles (emptyHome))
        if (! bundle.isAChildOf (tree.root) && detail::isThisVersion (detail::artFolderOfBundle (bundle)))
            GTEST_SKIP() << "an installed copy at " << bundle.getFullPathName() << " would be found";
    // Every function runs twice, so single lines in the output show that each report happens once
    // per process. missing-two.png is never named because only the first miss is logged.
    const auto exercise = []
    {
        for (int i = 0; i < 2; ++i)
        {
            resolved();
            artFileNames();
            readArtFile ("missing-one.png");
            readArtFile ("missing-two.png");
        }
    };

    // With no art anywhere and logging on, only the not-found line appears; misses without a
    // folder say nothing.
    EXPECT_EQ (standardErrorOfChild (emptyHome, "1", exercise), notFoundLine + "\n");

    const auto home = tree / "home";
    const auto art = makeArtFolder (home.getChildFile (".vst3/Vesk Synthesizer.vst3/Contents/Resources/ui"));
    const auto missLine = "Vesk: artwork file missing or unreadable: missing-one.png in " + art.getFullPathName() +
                          " (further misses are not logged)\n";
    // Logging is unset here, then set to empty on the next line; in both, only the miss line is
    // written.
    EXPECT_EQ (standardErrorOfChild (home, nullptr, exercise), missLine);
    EXPECT_EQ (standardErrorOfChild (home, "", exercise), missLine);
    // Any value that is not empty asks for the line, "0" too.
    EXPECT_EQ (standardErrorOfChild (home, "0", exercise),
               "Vesk: artwork from " + art.getFullPathName() + " (an installed bundle)\n" + missLine);
}
} // namespace
