// Output files of the render tool: checked before any work, written beside the target, then put in place.
#include "tools/render/OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::render
{
namespace
{
juce::String quoted (const juce::File& file) { return "\"" + file.getFullPathName() + "\""; }

// The file a link names, followed link by link; empty for a dangling link or a loop.
juce::File followLinks (juce::File file)
{
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat info = {};
        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return file;
        const auto linked = file.getLinkedTarget();
        if (linked == file)
            return {};
        file = linked;
    }
    return {};
}

// Why `file` cannot be replaced by a new regular file, or empty.
juce::String whyNotWritable (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return "an output file needs a name";
    struct stat info = {};
    if (::stat (path.toRawUTF8(), &info) == 0)
    {
        if (S_ISDIR (info.st_mode))
            return quoted (file) + " is a folder, not a file";
        if (! S_ISREG (info.st_mode))
            return quoted (file) + " is not a regular file";
        if (::access (path.toRawUTF8(), W_OK) != 0)
            return quoted (file) + " is not writable";
    }
    const auto folder = file.getParentDirectory();
    if (! folder.isDirectory())
        return "the folder " + quoted (folder) + " does not exist";
    if (::access (folder.getFullPathName().toRawUTF8(), W_OK | X_OK) != 0)
        return "cannot create files in " + quoted (folder);
    return {};
}
} // namespace

ReplacingFile::ReplacingFile (const juce::File& target)
{
    destination = followLinks (target);
    if (destination == juce::File())
    {
        problem = quoted (target) + " is a link to nothing";
        return;
    }
    problem = whyNotWritable (destination);
    if (problem.isNotEmpty())
        return;

    // Created exclusively, so nothing planted under the name in a shared folder is written through.
    juce::Random random;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto candidate = destination.getSiblingFile ("." + destination.getFileName() + ".partial-" +
                                                           juce::String::toHexString (random.nextInt64()));
        const auto fd = ::open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            ::close (fd);
            hidden = candidate;
            return;
        }
        if (errno != EEXIST)
            break;
    }
    problem = "cannot create a file beside " + quoted (destination);
}

ReplacingFile::~ReplacingFile()
{
    if (! isInPlace && hidden != juce::File())
        ::unlink (hidden.getFullPathName().toRawUTF8());
}

std::unique_ptr<juce::FileOutputStream> ReplacingFile::openStream() const
{
    if (problem.isNotEmpty())
        return nullptr;
    auto stream = std::make_unique<juce::FileOutputStream> (hidden);
    if (! stream->openedOk() || stream->getPosition() != 0)
        return nullptr;
    return stream;
}

juce::Result ReplacingFile::putInPlace()
{
    if (problem.isNotEmpty())
        return juce::Result::fail (problem);
    // One rename: the target is either the old file or the new one, never a part of either.
    if (std::rename (hidden.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) != 0)
        return juce::Result::fail ("cannot replace " + quoted (destination));
    isInPlace = true;
    return juce::Result::ok();
}

WavStream::WavStream (const juce::File& target, double sampleRate)
    : file (target)
{
    problem = file.error();
    if (problem.isNotEmpty())
        return;
    auto output = file.openStream();
    if (output == nullptr)
    {
        problem = "cannot write " + quoted (file.target());
        return;
    }
    juce::WavAudioFormat wav;
    stream = output.get();
    writer.reset (wav.createWriterFor (output.get(), sampleRate, 2, 32, {}, 0));
    if (writer == nullptr)
    {
        problem = "cannot write a WAV file at " + juce::String (sampleRate) + " Hz";
        return;
    }
    output.release();
}

WavStream::~WavStream() = default;

bool WavStream::write (const juce::AudioBuffer<float>& audio, int start, int numSamples)
{
    if (writer == nullptr || numSamples <= 0)
        return writer != nullptr;
    const float* channels[] = { audio.getReadPointer (0, start), audio.getReadPointer (1, start), nullptr };
    if (! writer->writeFromFloatArrays (channels, 2, numSamples) || stream->getStatus().failed())
    {
        problem = "cannot write " + quoted (file.target()) + " (" + stream->getStatus().getErrorMessage() + ")";
        return false;
    }
    return true;
}

juce::Result WavStream::finish()
{
    if (writer == nullptr)
        return juce::Result::fail (problem);
    // The header is written last, once the length is known; a failure anywhere up to here leaves the
    // target untouched.
    writer->flush();
    stream->flush();
    const auto status = stream->getStatus();
    writer.reset();
    stream = nullptr;
    if (status.failed())
        return juce::Result::fail ("cannot write " + quoted (file.target()) + " (" + status.getErrorMessage() + ")");
    return file.putInPlace();
}
} // namespace vesk::render
