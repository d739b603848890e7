// Temporary home folders for the preset tests.
#include "TempHome.h"
#include "presets/ExpansionBank.h"
#include "support/ProcessHome.h"
#include "support/TempFolder.h"

#include <cstdlib>

namespace vesk::test
{
TempHome::TempHome()
    : root (createUniqueTempFolder ("vesk-presets-home"))
{
    // Points the bank's account home into the temporary root before the variables change, so
    // account-home lookups during the test land inside the folder rather than under the real home.
    vesk::ui::ExpansionBank::overrideAccountHome (root.getFullPathName());
    setVariable ("HOME", root.getFullPathName().toRawUTF8());
    setVariable ("XDG_CONFIG_HOME", root.getChildFile (".config").getFullPathName().toRawUTF8());
}

TempHome::~TempHome()
{
    // Restores in reverse order of saving, so a variable set twice ends at the value it had before
    // its first change: the earliest saved entry is applied last.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
    {
        if (it->value.has_value())
            ::setenv (it->name.c_str(), it->value->c_str(), 1);
        else
            ::unsetenv (it->name.c_str());
    }
    // Returns the account home to the process's own home folder rather than to a value saved at
    // construction.
    vesk::ui::ExpansionBank::overrideAccountHome (vesk::test::processHome().getFullPathName());
    // The false argument keeps the deletion from following symbolic links out of the temporary
    // folder.
    root.deleteRecursively (false);
}

void TempHome::setVariable (const char* name, const char* value)
{
    const auto* old = std::getenv (name);
    // Saves the old value before changing it; an unset variable is saved as nullopt, so the
    // destructor unsets it again instead of setting it to an empty string.
    saved.push_back ({ name, old != nullptr ? std::optional<std::string> (old) : std::nullopt });
    if (value != nullptr)
        ::setenv (name, value, 1);
    else
        ::unsetenv (name);
}

juce::File TempHome::write (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    // Deleting first matters because a juce::FileOutputStream writes after any existing content,
    // which would otherwise leave the old text in front of the new.
    file.deleteFile();
    juce::FileOutputStream out (file); // byte for byte, line ends included; an empty text leaves an empty file
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return file;
}

juce::StringArray TempHome::allFiles() const
{
    juce::StringArray paths;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles))
        paths.add (entry.getFile().getRelativePathFrom (root));
    // Case-sensitive sort, so two listings of the same files compare equal whatever order the
    // directory walk returned them in.
    paths.sort (false);
    return paths;
}

juce::String packText (const juce::String& packId, const juce::String& packName, const juce::String& version,
                       const juce::String& presets)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VESKBANK version=\"1\" packId=\"" + packId + "\" packName=\"" +
           packName + "\" packVersion=\"" + version + "\" author=\"Tests\">\n" + presets + "\n</VESKBANK>\n";
}
} // namespace vesk::test
