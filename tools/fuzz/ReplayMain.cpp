// Runs one fuzz target over given inputs, each once, without libFuzzer: the committed seeds of every target (past
// findings among them) replayed as a test of any build, with any compiler, so the targets compile wherever the
// sources do and cannot fall behind them. A finding traps or trips a sanitizer, as it does under libFuzzer.
// Usage: vesk_fuzz_replay TARGET FILE-OR-FOLDER...
#include "tools/fuzz/FuzzTarget.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main (int argc, char* argv[])
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: vesk_fuzz_replay TARGET FILE-OR-FOLDER...\n");
        return 2;
    }
    ::setenv ("VESK_FUZZ_TARGET", argv[1], 1);
    ::unsetenv ("VESK_FUZZ_SEEDS");
    LLVMFuzzerInitialize (&argc, &argv);

    juce::Array<juce::File> inputs;
    for (int i = 2; i < argc; ++i)
    {
        const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[i]));
        if (path.isDirectory())
        {
            auto found = path.findChildFiles (juce::File::findFiles, true);
            found.sort();
            inputs.addArray (found);
        }
        else if (path.existsAsFile())
            inputs.add (path);
        else
        {
            std::fprintf (stderr, "no input at %s\n", path.getFullPathName().toRawUTF8());
            return 2;
        }
    }
    if (inputs.isEmpty())
    {
        std::fprintf (stderr, "no inputs to replay\n");
        return 2;
    }
    for (const auto& input : inputs)
    {
        juce::MemoryBlock bytes;
        if (! input.loadFileAsData (bytes))
        {
            std::fprintf (stderr, "cannot read %s\n", input.getFullPathName().toRawUTF8());
            return 2;
        }
        LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    }
    std::printf ("%s: replayed %d inputs\n", argv[1], inputs.size());
    return 0;
}
