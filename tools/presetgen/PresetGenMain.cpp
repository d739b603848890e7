// vesk-presetgen: writes the embedded bank and catalogue files from their readable sources.
#include "tools/presetgen/PresetSources.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    // Skipping argv[0] leaves only the user's arguments, and "--check" may stand anywhere among
    // them.
    const juce::StringArray arguments (argv + 1, argc - 1);
    const auto isCheck = arguments.contains ("--check");
    juce::StringArray folders (arguments);
    // Once the flag is removed, exactly two words must remain: the source folder first, then the
    // output folder, both resolved against the working directory.
    folders.removeString ("--check");
    if (folders.size() != 2)
    {
        std::cerr << "usage: vesk-presetgen [--check] SOURCE_FOLDER OUTPUT_FOLDER\n"
                     "  makes factory-bank.xml, factory-additions.xml and catalog.json in OUTPUT_FOLDER;\n"
                     "  with --check, writes nothing and fails when they differ from what the sources give\n";
        // Exit codes are 2 for wrong usage and 1 for source problems, a failed write or, under
        // --check, any differing file; otherwise 0.
        return 2;
    }
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto generated = vesk::presetgen::generate (cwd.getChildFile (folders[0]));
    for (const auto& problem : generated.problems)
        std::cerr << problem << "\n";
    // Any problem stops the run before the output folder is touched, so files are never written
    // from sources that broke a rule.
    if (! generated.problems.isEmpty())
        return 1;

    const auto output = cwd.getChildFile (folders[1]);
    int differing = 0;
    for (const auto& [name, text] : { std::pair { "factory-bank.xml", &generated.factoryBank },
                                      std::pair { "factory-additions.xml", &generated.factoryAdditions },
                                      std::pair { "catalog.json", &generated.catalog } })
    {
        const auto file = output.getChildFile (name);
        // A file whose text already matches is neither rewritten nor counted, so an unchanged
        // output keeps its files as they are.
        if (file.existsAsFile() && file.loadFileAsString() == *text)
            continue;
        ++differing;
        if (isCheck)
            std::cerr << file.getFullPathName() << " differs from its sources\n";
        else if (! file.replaceWithText (*text, false, false, "\n"))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        else
            std::cout << "wrote " << file.getFullPathName() << "\n";
    }
    // Without --check, every differing file has been rewritten by this point, so the run succeeds.
    return isCheck && differing > 0 ? 1 : 0;
}
