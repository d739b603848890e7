// The process-wide art store: which art files exist, the best master file of a piece for a display scale,
// decoded masters and exact-size images in two bounded caches, the parsed contracts and the sRGB tables.
#pragma once

#include "ui/art/Contract.h"
#include "ui/art/ImageLru.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace vesk::ui::art
{
/** Where a store reads its art: the file names it may use and a reader by name (empty on failure). */
struct ArtFiles
{
    juce::StringArray names;
    std::function<juce::MemoryBlock (const juce::String&)> read;
};

struct MasterFile
{
    juce::String file;
    float density = 2.0f; // file pixels per design pixel
};

struct Master
{
    juce::Image image; // null when the piece has no usable file
    float density = 2.0f;
};

/** Message thread only: no call takes a lock. */
class Store : public juce::DeletedAtShutdown
{
public:
    /** The store of the process's artwork folder. */
    Store();
    /** A store over any other files. */
    explicit Store (ArtFiles files);
    ~Store() override;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED (Store, false)

    /** Makes `replacement` the process's store, deleting the current one. For tests and tools, which must
        not depend on the artwork of the machine they run on. */
    static void replaceInstance (std::unique_ptr<Store> replacement);

    /** Test seam: while set, receives the name of every piece asked for through `has`, `master` and
        `prescaled`, of any store, whether or not the piece exists, so that a test can check that every piece
        the editor draws is in the art. Message thread only; the product never sets it. */
    static void setRequestObserver (std::function<void (const juce::String&)> observer);

    /** True when the piece, or frame 0 of it as a filmstrip, has a master file. */
    bool has (const juce::String& name) const;
    /** The master file chosen for a display scale, without decoding it. */
    std::optional<MasterFile> findMaster (const juce::String& name, float displayScale) const;
    /** The file of one density variant ("2x", "3.6x") in any of its spellings and extensions. */
    std::optional<MasterFile> lookup (const juce::String& name, const juce::String& variant) const;
    /** The piece name of frame `index` of a filmstrip: the name, "_" and at least three digits. */
    static juce::String frameName (const juce::String& name, int index);

    /** The decoded master of a piece, cached; a null image when the piece is missing or does not decode. */
    Master master (const juce::String& name, float displayScale);
    /** The piece resampled to exactly width × height pixels, cached by name and size. Null when the piece is
        missing, a size is not positive, or the size is beyond the image limits of ImageDecode.h. */
    juce::Image prescaled (const juce::String& name, int width, int height, float displayScale);

    /** Parses every contract file once per store. */
    void ensureContracts();
    /** The contract of a piece as read from a JSON value; anything but an object gives all defaults. */
    static Contract parse (const juce::var& value);
    /** The contract of exactly this name, or the default record. */
    const Contract& contract (const juce::String& name);
    /** The contract of exactly this name, or nothing. */
    const Contract* findContract (const juce::String& name);

    struct CacheUse
    {
        int masters = 0;
        juce::uint64 masterBytes = 0;
        int scaled = 0;
        juce::uint64 scaledBytes = 0;
    };
    CacheUse cacheUse() const;

    /** sRGB byte to linear light (IEC 61966-2-1). */
    std::array<float, 256> srgbToLinear;
    /** Linear light in steps of 1/4095 to the sRGB byte, rounded to nearest. */
    std::array<juce::uint8, 4096> linearToSrgb;

    static constexpr int masterEntries = 32;
    static constexpr juce::uint64 masterBudgetBytes = 160ull * 1024 * 1024;
    static constexpr juce::uint64 masterMaxEntryBytes = 64ull * 1024 * 1024;
    static constexpr int scaledEntries = 72;
    static constexpr juce::uint64 scaledBudgetBytes = 64ull * 1024 * 1024;
    static constexpr juce::uint64 scaledMaxEntryBytes = 8ull * 1024 * 1024;

private:
    std::set<juce::String> files; // ordered by code point, like every file-name comparison here: exact case
    std::map<juce::String, Contract> contracts;
    Contract defaultContract;
    bool contractsLoaded = false;
    juce::uint64 clock = 0; // shared use counter of both caches; never wraps in practice
    ImageLru<masterEntries> masterCache { masterBudgetBytes, masterMaxEntryBytes };
    ImageLru<scaledEntries> scaledCache { scaledBudgetBytes, scaledMaxEntryBytes };
    std::function<juce::MemoryBlock (const juce::String&)> read;

    bool isListed (const juce::String& file) const { return files.count (file) > 0; }

    JUCE_DECLARE_NON_COPYABLE (Store)
};
} // namespace vesk::ui::art
