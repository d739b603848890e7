// What a real window must show, and whether it does.
#include "tools/hostcheck/WindowPictures.h"

#include "tools/PictureDifference.h"
#include "tools/hostcheck/HostCheckSupport.h"

#include <sstream>

namespace vesk::hostcheck
{
namespace
{
// Writes the picture as a PNG in place of whatever the file held; false when the file cannot be
// opened or the encoder fails.
bool writePng (const juce::Image& picture, const juce::File& file)
{
    // A FileOutputStream opened on an existing file writes at its end, so without this delete an
    // older picture would stay in front of the new bytes.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, stream);
}

juce::String describe (const pictures::PictureDifference& d)
{
    std::ostringstream text;
    text << d;
    return text.str();
}
} // namespace

juce::Image expectedPicture (const PictureFolder& pictures, const juce::String& name,
                             const juce::StringArray& arguments, juce::String& error)
{
    const auto file = pictures.folder.getChildFile (name + "-expected.png");
    // A stale picture is removed first, so a tool that exits 0 without writing makes loadFrom fail
    // instead of handing back an earlier run's picture.
    file.deleteFile();
    juce::ChildProcess snapshot;
    auto command = juce::StringArray { pictures.snapshotTool.getFullPathName() };
    command.addArray (arguments);
    command.addArray ({ "--out", file.getFullPathName() });
    if (! snapshot.start (command, juce::ChildProcess::wantStdErr))
    {
        error = "cannot start " + pictures.snapshotTool.getFullPathName();
        return {};
    }
    // Only the error stream is captured, so `said` is what the tool reported. A tool still running
    // after 120 s counts as failing, as does a nonzero exit.
    const auto said = snapshot.readAllProcessOutput();
    if (! snapshot.waitForProcessToFinish (120000) || snapshot.getExitCode() != 0)
    {
        error = "the snapshot tool could not paint " + name + ": " + said.trim();
        return {};
    }
    // An unreadable or missing file gives an invalid image; it is returned as is, with `error`
    // set.
    auto picture = juce::ImageFileFormat::loadFrom (file);
    if (! picture.isValid())
        error = "the snapshot tool wrote no picture of " + name;
    return picture;
}

int expectWindowShows (::Display* display, ::Window window, juce::Rectangle<int> area, const juce::Image& expected,
                       const PictureFolder& pictures, const juce::String& name,
                       const std::function<void()>& betweenGrabs, int timeoutMs)
{
    // Kept across calls of `shows`, so each grab can be compared with the one before it.
    juce::Image shown;
    pictures::PictureDifference difference;
    // The window must also have come to rest: the same pixels in two grabs one after the other. Rounding alone
    // would pass a window whose opening (the light sweeping over the keys) is still going.
    const auto shows = [&]
    {
        const auto grabbed = grabWindow (display, window);
        // `area` is in the window's own coordinates; a grab that does not cover it (a window still
        // too small, or unreadable) counts as not showing.
        if (! grabbed.isValid() || ! grabbed.getBounds().contains (area))
            return false;
        const auto previous = shown;
        // The clipped image shares pixels with the grab; the copy keeps `shown` on its own.
        shown = grabbed.getClippedImage (area).createCopy();
        difference = pictures::differenceBetween (shown, expected);
        // The first call always fails because `previous` is still invalid, so success needs at
        // least two grabs: one that matches and a second that is identical to it.
        return difference.roundingOnly() && previous.isValid() &&
               pictures::differenceBetween (shown, previous).pixels == 0;
    };
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // One grab always happens, but with a timeoutMs of zero or less the loop never runs, so the
    // check cannot pass.
    auto ok = shows();
    while (! ok && juce::Time::getMillisecondCounter() < deadline)
    {
        betweenGrabs();
        ok = shows();
    }
    const auto windowFile = pictures.folder.getChildFile (name + "-window.png");
    const auto differenceFile = pictures.folder.getChildFile (name + "-difference.png");
    // Cleared even on success, so a passing run leaves no difference picture from an earlier
    // failure.
    differenceFile.deleteFile();
    if (! shown.isValid())
        return fail (name + ": no pixels could be read from the window");
    // The window's picture is written whether the check passed or failed.
    if (! writePng (shown, windowFile))
        return fail ("cannot write " + windowFile.getFullPathName());
    if (ok)
    {
        say (name + ": the window has settled on the in-memory picture (" + describe (difference) + "), written to " +
             windowFile.getFullPathName());
        return 0;
    }
    // The result of this write is not checked; the message still points to the file.
    writePng (pictures::differencePicture (shown, expected), differenceFile);
    // Integer division: a timeout of 30000 ms reads "30 s", and 1500 ms reads "1 s".
    return fail (name + ": within " + juce::String (timeoutMs / 1000) +
                 " s the window did not show the in-memory picture: " + describe (difference) + ". See " +
                 windowFile.getFullPathName() + ", " + name + "-expected.png and " + differenceFile.getFileName() +
                 " beside it");
}
} // namespace vesk::hostcheck
