// Fuzz target "scala", the scale and key-map readers: the bytes up to the first zero byte are a scale
// file and the rest a key-map file, each as the file reader decodes it and as an unchecked string; every
// accepted pair must give a finite table.
#include "sources/Scala.h"
#include "sources/Tuning.h"
#include "sources/Utf8Text.h"
#include "tools/fuzz/FuzzTarget.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
using vesk::fuzz::check;

vesk::Tuning* tuning = nullptr;

// A string holding the bytes as they are, valid UTF-8 or not, as a file read without a check gives
// (the framework copies such a range byte for byte; only its other constructors decode).
juce::String unchecked (const std::string& bytes)
{
    if (bytes.empty())
        return {};
    return juce::String (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
}

void readBoth (const juce::String& scl, const juce::String& kbm)
{
    vesk::scala::Scale scale;
    vesk::scala::KeyMap keyMap;
    juce::String error;
    if (vesk::scala::parseScl (scl, scale, error))
    {
        check (! scale.cents.empty() && scale.cents.size() <= 1024, "1 to 1024 degrees");
        check (scale.cents.back() > 0.0, "the period is above the root");
        for (const auto cents : scale.cents)
            check (std::isfinite (cents) && std::abs (cents) <= 19200.0, "degrees within 16 octaves");
    }
    else
        check (error.isNotEmpty(), "a refused scale says why");
    if (vesk::scala::parseKbm (kbm, keyMap, error))
        check ((int) keyMap.mapping.size() == keyMap.mapSize && keyMap.firstNote <= keyMap.lastNote,
               "a key map as large as its map size");
    else
        check (error.isNotEmpty(), "a refused key map says why");

    if (tuning->setLocal (scl, "f.scl", kbm, "f.kbm", error))
    {
        if (const auto* table = tuning->published())
            for (const auto semitones : table->semitones)
                check (std::isfinite (semitones) && std::abs (semitones) <= 127.0, "key offsets within 127 semitones");
    }
    else
        check (error.isNotEmpty(), "a refused tuning says why");
}

void run (const std::uint8_t* data, std::size_t size)
{
    const std::string bytes (reinterpret_cast<const char*> (data), size);
    const auto zero = bytes.find ('\0');
    const auto sclBytes = bytes.substr (0, zero);
    const auto kbmBytes = zero == std::string::npos ? std::string() : bytes.substr (zero + 1);
    readBoth (unchecked (sclBytes), unchecked (kbmBytes.substr (0, kbmBytes.find ('\0'))));
    const auto scl = vesk::text::decodeUtf8 (sclBytes.data(), sclBytes.size());
    const auto kbm = vesk::text::decodeUtf8 (kbmBytes.data(), kbmBytes.size());
    if (scl && kbm)
        readBoth (*scl, *kbm);
}

std::string scaleAndKeyMap (const char* scl, const char* kbm) { return std::string (scl) + '\0' + kbm; }

void writeSeeds (const juce::File& folder)
{
    const std::pair<const char*, std::string> seeds[] = {
        { "third.bin", scaleAndKeyMap ("! third.scl\nA test scale\n3\n350.0\n700.0\n2/1\n",
                                       "! keys\n3\n0\n127\n60\n69\n440\n3\n0\nx\n2\n") },
        { "ratios.bin", scaleAndKeyMap ("Just\n 7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2\n",
                                        "12\n0\n127\n60\n69\n440.0\n12\n0\n1\n2\n3\n4\n5\n6\n7\nX\n9\n10\n11\n") },
        { "crlf.bin",
          scaleAndKeyMap ("!c\r\ndesc\r\n2\r\n-100.0 cents\r\n1200.0\r\n", "0\r\n0\r\n127\r\n60\r\n69\r\n1\r\n0\r\n") },
    };
    for (const auto& [name, bytes] : seeds)
        folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size());
}
} // namespace

namespace vesk::fuzz
{
extern const Target scalaTarget { "scala", [] { tuning = new vesk::Tuning(); }, run, writeSeeds };
} // namespace vesk::fuzz
