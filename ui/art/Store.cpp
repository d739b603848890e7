// The art store: master choice by density and spelling, decoding, resampling, the caches and the contracts.
#include "ui/art/Store.h"
#include "ui/art/ArtFolder.h"
#include "ui/art/ImageDecode.h"

#include <cmath>
#include <cstring>

namespace vesk::ui::art
{
JUCE_IMPLEMENT_SINGLETON (Store)

namespace
{
const char* const extensions[] = { ".png", ".jpg", ".jpeg" };

std::function<void (const juce::String&)>& requestObserver()
{
    static std::function<void (const juce::String&)> observer;
    return observer;
}

void noteRequest (const juce::String& name)
{
    if (auto& observer = requestObserver())
        observer (name);
}

void fillColourTables (std::array<float, 256>& toLinear, std::array<juce::uint8, 4096>& toSrgb)
{
    for (int i = 0; i < 256; ++i)
    {
        const float v = (float) i / 255.0f;
        toLinear[(size_t) i] = v <= 0.04045f ? v / 12.92f : std::pow ((v + 0.055f) / 1.055f, 2.4f);
    }
    for (int i = 0; i < 4096; ++i)
    {
        const float x = (float) i / 4095.0f;
        const float y = x <= 0.0031308f ? x * 12.92f : 1.055f * std::pow (x, 0.41666666f) - 0.055f;
        toSrgb[(size_t) i] = (juce::uint8) juce::jlimit (0.0f, 255.0f, std::round (y * 255.0f));
    }
}

// Copies the pixels of `source` at `origin` into an image of `size`, repeating the edge pixels of `source`
// wherever the area reaches past it.
juce::Image copyClamped (const juce::Image& source, juce::Point<int> origin, juce::Rectangle<int> size)
{
    juce::Image result (source.getFormat(), size.getWidth(), size.getHeight(), false, juce::SoftwareImageType());
    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (result, juce::Image::BitmapData::writeOnly);
    const auto stride = (size_t) from.pixelStride;
    // The columns that lie inside the source are copied as one run per row.
    const auto first = juce::jlimit (0, size.getWidth(), -origin.x);
    const auto last = juce::jlimit (first, size.getWidth(), source.getWidth() - origin.x);
    for (int y = 0; y < size.getHeight(); ++y)
    {
        const auto sourceY = juce::jlimit (0, source.getHeight() - 1, origin.y + y);
        for (int x = 0; x < size.getWidth(); ++x)
        {
            if (x == first && last > first)
            {
                std::memcpy (to.getPixelPointer (x, y), from.getPixelPointer (origin.x + x, sourceY),
                             stride * (size_t) (last - first));
                x = last - 1;
                continue;
            }
            std::memcpy (to.getPixelPointer (x, y),
                         from.getPixelPointer (juce::jlimit (0, source.getWidth() - 1, origin.x + x), sourceY), stride);
        }
    }
    return result;
}

// The framework's high-quality resampling, with a border of repeated edge pixels around the source and around
// the result, which is cut off afterwards. Drawn alone, the renderer blends the outermost pixels of an enlarged
// image with transparency, and a stretched piece (the middle of a three-slice above all) would show a faint
// seam along its edges.
juce::Image resampled (const juce::Image& image, int width, int height)
{
    constexpr int border = 2;
    const auto padded =
        copyClamped (image, { -border, -border }, { image.getWidth() + 2 * border, image.getHeight() + 2 * border });
    const auto kx = (float) width / (float) image.getWidth(), ky = (float) height / (float) image.getHeight();
    juce::Image large (image.getFormat(), width + 2 * border, height + 2 * border, true, juce::SoftwareImageType());
    {
        juce::Graphics g (large);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (padded, juce::AffineTransform::translation ((float) -border, (float) -border)
                                            .scaled (kx, ky)
                                            .translated ((float) border, (float) border));
    }
    return copyClamped (large, { border, border }, { width, height });
}
} // namespace

Store::Store()
    : Store (ArtFiles { artFileNames(), [] (const juce::String& name) { return readArtFile (name); } })
{
}

Store::Store (ArtFiles source)
    : read (std::move (source.read))
{
    fillColourTables (srgbToLinear, linearToSrgb);
    for (const auto& name : source.names)
        files.insert (name);
}

Store::~Store() { clearSingletonInstance(); }

void Store::replaceInstance (std::unique_ptr<Store> replacement)
{
    deleteInstance();
    singletonHolder.instance = replacement.release();
}

std::optional<MasterFile> Store::lookup (const juce::String& name, const juce::String& variant) const
{
    const auto number = variant.upToFirstOccurrenceOf ("x", false, false);
    const auto digits = number.removeCharacters (".");
    const auto density = number.getFloatValue();
    for (const auto* extension : extensions)
        for (const auto& file :
             { name + "_x" + digits + extension, name + "@" + variant + extension, name + "_" + variant + extension,
               name + "_" + variant.replace (".", "p") + extension })
            if (isListed (file))
                return MasterFile { file, density };
    return std::nullopt;
}

std::optional<MasterFile> Store::findMaster (const juce::String& name, float displayScale) const
{
    if (displayScale > 2.001f)
        if (auto file = lookup (name, "3.6x"))
            return file;
    if (auto file = lookup (name, "2x"))
        return file;
    if (auto file = lookup (name, "3.6x"))
        return file;
    // A plain file counts as drawn at twice the design size.
    for (const auto* extension : extensions)
        if (isListed (name + extension))
            return MasterFile { name + extension, 2.0f };
    return std::nullopt;
}

void Store::setRequestObserver (std::function<void (const juce::String&)> observer)
{
    requestObserver() = std::move (observer);
}

bool Store::has (const juce::String& name) const
{
    noteRequest (name);
    return findMaster (name, 2.0f).has_value() || findMaster (frameName (name, 0), 2.0f).has_value();
}

juce::String Store::frameName (const juce::String& name, int index)
{
    return name + "_" + juce::String (index).paddedLeft ('0', 3);
}

Master Store::master (const juce::String& name, float displayScale)
{
    noteRequest (name);
    const auto file = findMaster (name, displayScale);
    if (! file)
        return {};
    const auto stamp = ++clock;
    if (auto cached = masterCache.find (file->file, stamp); cached.isValid())
        return { cached, file->density };

    Master result { {}, file->density };
    if (const auto bytes = read != nullptr ? read (file->file) : juce::MemoryBlock(); ! bytes.isEmpty())
        result.image = juce::SoftwareImageType().convert (decodeImage (bytes.getData(), bytes.getSize()).image);
    // A file that does not decode is not cached, so every later call tries it again.
    masterCache.offer (file->file, result.image, stamp);
    return result;
}

juce::Image Store::prescaled (const juce::String& name, int width, int height, float displayScale)
{
    noteRequest (name);
    if (! isWithinImageLimits (width, height))
        return {};
    // Built in one allocation: this runs for every art piece on every paint.
    juce::String key;
    key.preallocateBytes (name.getNumBytesAsUTF8() + 24);
    key << name << '|' << width << 'x' << height;
    if (auto cached = scaledCache.find (key, ++clock); cached.isValid())
        return cached;

    auto image = master (name, displayScale).image;
    if (! image.isValid())
        return {};
    if (image.getWidth() < width || image.getHeight() < height)
    {
        const auto larger = master (name, 4.0f).image; // prefers the 3.6x file
        if (larger.isValid() && larger.getWidth() > image.getWidth())
            image = larger;
    }
    // The framework's resampler reads few source pixels per target pixel: halving first keeps detail from
    // aliasing when a large master is drawn small.
    while (image.getWidth() >= 2 * width && image.getHeight() >= 2 * height)
        image = resampled (image, image.getWidth() / 2, image.getHeight() / 2);
    if (image.getWidth() != width || image.getHeight() != height)
        image = resampled (image, width, height);
    image = juce::SoftwareImageType().convert (image);
    scaledCache.offer (key, image, clock);
    return image;
}

Contract Store::parse (const juce::var& value) { return parseContract (value); }

void Store::ensureContracts()
{
    if (contractsLoaded)
        return;
    contractsLoaded = true;
    juce::StringArray names;
    for (const auto& file : files)
        if (file.startsWithIgnoreCase ("contracts") && file.endsWithIgnoreCase (".json"))
            names.add (file);
    names.sortNatural();
    for (const auto& name : names)
        if (const auto bytes = read != nullptr ? read (name) : juce::MemoryBlock(); ! bytes.isEmpty())
            addContractFile (bytes.getData(), bytes.getSize(), contracts);
}

const Contract* Store::findContract (const juce::String& name)
{
    ensureContracts();
    const auto found = contracts.find (name);
    return found != contracts.end() ? &found->second : nullptr;
}

const Contract& Store::contract (const juce::String& name)
{
    const auto* found = findContract (name);
    return found != nullptr ? *found : defaultContract;
}

Store::CacheUse Store::cacheUse() const
{
    return { masterCache.occupiedCount(), masterCache.occupiedBytes(), scaledCache.occupiedCount(),
             scaledCache.occupiedBytes() };
}
} // namespace vesk::ui::art
