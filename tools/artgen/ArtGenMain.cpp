// vesk-artgen: draws the product's artwork folder from its readable source.
//
//   vesk-artgen --source tools/artgen/art.json [--out DIR] [--logo FILE] [--sheets DIR] [--jobs N] [--only PREFIX]
//
// DIR receives every piece at each density of the source ("name_2x.png", "name_3p6x.png"), "contracts.json"
// and "vesk-art-version.txt"; --logo writes the maker's logo (394 × 96), which the program carries as
// resources/tolmar_logo.png; --sheets writes contact sheets for looking at the art. The output is the same on every
// run: no clock or random seed takes part.
#include "tools/artgen/ContactSheet.h"
#include "tools/artgen/ImageOut.h"
#include "tools/artgen/Pieces.h"

#include <atomic>
#include <iostream>
#include <thread>

namespace
{
using namespace vesk::artgen;

juce::String densityMark (float density)
{
    // 2 → "_2x", 3.6 → "_3p6x": the spelling the art store tries for a density with a decimal point.
    return "_" + juce::String (density, density == std::floor (density) ? 0 : 1).replace (".", "p") + "x";
}

struct Job
{
    const Piece* piece;
    float density;
    juce::String file;
};

int pixels (float design, float density) { return std::max (1, (int) std::lround (design * density)); }

bool removeOldArt (const juce::File& dir)
{
    for (const auto& f : dir.findChildFiles (juce::File::findFiles, false))
        if (f.hasFileExtension ("png;jpg;jpeg;json;txt;ttf") && ! f.deleteFile())
            return false;
    return true;
}

int run (const juce::StringArray& args)
{
    const auto option = [&args] (const juce::String& name)
    {
        const auto i = args.indexOf (name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : juce::String();
    };
    const auto sourcePath = option ("--source"), outPath = option ("--out"), logoPath = option ("--logo");
    if (sourcePath.isEmpty() || (outPath.isEmpty() && logoPath.isEmpty()))
    {
        std::cerr << "usage: vesk-artgen --source art.json [--out DIR] [--logo FILE] [--sheets DIR] [--jobs N] [--only "
                     "PREFIX]\n";
        return 2;
    }
    const auto loaded = loadArtSource (juce::File::getCurrentWorkingDirectory().getChildFile (sourcePath));
    if (! loaded.source)
    {
        std::cerr << "vesk-artgen: " << loaded.error << "\n";
        return 1;
    }
    const auto& source = *loaded.source;

    if (logoPath.isNotEmpty())
    {
        const auto logo = encode (renderLogo (source, 394, 96), Encoding::rgba);
        if (! juce::File::getCurrentWorkingDirectory().getChildFile (logoPath).replaceWithData (logo.getData(),
                                                                                                logo.getSize()))
        {
            std::cerr << "vesk-artgen: cannot write the logo\n";
            return 1;
        }
    }
    if (outPath.isEmpty())
        return 0;

    Catalogue catalogue (source);
    addChassis (catalogue);
    addLens (catalogue);
    addKnobs (catalogue);
    addGrooves (catalogue);
    addControls (catalogue);
    addKeys (catalogue);

    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (outPath);
    if (! out.createDirectory() || ! removeOldArt (out))
    {
        std::cerr << "vesk-artgen: cannot prepare " << out.getFullPathName() << "\n";
        return 1;
    }

    std::vector<Job> jobs;
    const auto only = option ("--only"); // for working on one family: only pieces whose names start so
    for (const auto& piece : catalogue.pieces)
    {
        if (only.isNotEmpty() && ! piece.name.startsWith (only))
            continue;
        if (piece.plainFile.isNotEmpty())
        {
            jobs.push_back ({ &piece, piece.plainDensity, piece.plainFile });
            continue;
        }
        const auto extension = piece.encoding == Encoding::jpeg ? ".jpg" : ".png";
        for (auto density : source.densities)
            jobs.push_back ({ &piece, density, piece.name + densityMark (density) + extension });
    }

    std::atomic<size_t> next { 0 };
    std::atomic<juce::int64> bytes { 0 };
    std::atomic<bool> failed { false };
    const auto worker = [&]
    {
        for (auto i = next++; i < jobs.size() && ! failed; i = next++)
        {
            const auto& job = jobs[i];
            const auto& piece = *job.piece;
            auto canvas = render (pixels (piece.size1x.x, job.density), pixels (piece.size1x.y, job.density),
                                  job.density, piece.samples, piece.shader);
            if (piece.isLight || piece.encoding == Encoding::grey)
                for (auto& p : canvas.pixels)
                    // Below a quarter of one step of the light's sRGB byte near black: a tail that costs bytes in
                    // every file and adds no light anyone can see.
                    for (auto* v : { &p.r, &p.g, &p.b })
                        *v = std::max (0.0f, *v - 0.0008f);
            const auto encoded = encode (canvas, piece.encoding);
            if (encoded.isEmpty() ||
                ! out.getChildFile (job.file).replaceWithData (encoded.getData(), encoded.getSize()))
            {
                std::cerr << "vesk-artgen: cannot write " << job.file << "\n";
                failed = true;
            }
            bytes += (juce::int64) encoded.getSize();
        }
    };
    const auto jobsOption = option ("--jobs").getIntValue();
    const auto threads = jobsOption > 0 ? jobsOption : (int) std::max (1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back (worker);
    for (auto& t : pool)
        t.join();
    if (failed)
        return 1;

    const auto contracts = catalogue.contractsJson();
    if (! out.getChildFile ("contracts.json").replaceWithText (contracts) ||
        ! out.getChildFile ("vesk-art-version.txt").replaceWithText (source.version + "\n"))
    {
        std::cerr << "vesk-artgen: cannot write the contracts\n";
        return 1;
    }

    if (const auto sheets = option ("--sheets"); sheets.isNotEmpty())
        writeContactSheets (catalogue, out, juce::File::getCurrentWorkingDirectory().getChildFile (sheets));

    std::cout << "vesk-artgen: " << jobs.size() << " files, " << (bytes.load() + contracts.length()) / 1024
              << " KiB in " << out.getFullPathName() << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework; // the framework's image and font code wants it
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return run (args);
}
