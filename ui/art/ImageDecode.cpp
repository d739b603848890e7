// PNG and JPEG decoding with the size checked first and every decoder error caught.
//
// The framework's own readers are not used on Linux: built against the system libpng and libjpeg, a corrupt
// PNG makes its error handler jump into a stack frame that has returned, and a corrupt JPEG continues after
// a fatal error with a zero size. Both crash the host. Here libpng and libjpeg get proper error handlers.
#include "ui/art/ImageDecode.h"

#include <csetjmp>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
#include <cstdio> // jpeglib.h needs FILE declared first
#include <jpeglib.h>
#include <png.h>
#endif

namespace vesk::ui::art
{
namespace
{
enum class Format
{
    png,
    jpeg
};

struct Header
{
    Format format;
    ImageSize size;
};

constexpr unsigned char pngSignature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };

juce::uint32 bigEndian32 (const unsigned char* p)
{
    return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | p[3];
}

int bigEndian16 (const unsigned char* p) { return (p[0] << 8) | p[1]; }

int clampedToInt (juce::uint32 value) { return (int) std::min<juce::uint32> (value, std::numeric_limits<int>::max()); }

// The signature, then the first chunk, which must be a 13-byte "IHDR" holding width and height.
std::optional<ImageSize> pngHeader (const unsigned char* bytes, size_t size)
{
    if (size < 24 || std::memcmp (bytes, pngSignature, 8) != 0 || bigEndian32 (bytes + 8) != 13 ||
        std::memcmp (bytes + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const auto width = bigEndian32 (bytes + 16);
    const auto height = bigEndian32 (bytes + 20);
    if (width == 0 || height == 0)
        return std::nullopt;
    return ImageSize { clampedToInt (width), clampedToInt (height) };
}

// Walks the markers after the start-of-image marker up to the first start-of-frame, which holds the size.
std::optional<ImageSize> jpegHeader (const unsigned char* bytes, size_t size)
{
    if (size < 4 || bytes[0] != 0xff || bytes[1] != 0xd8)
        return std::nullopt;
    size_t position = 2;
    while (position < size)
    {
        if (bytes[position] != 0xff)
            return std::nullopt;
        while (position < size && bytes[position] == 0xff) // fill bytes
            ++position;
        if (position >= size)
            return std::nullopt;
        const auto marker = bytes[position++];
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) // markers without a segment
            continue;
        if (marker == 0xd8 || marker == 0xd9 || marker == 0xda) // a second start, the end or scan data first
            return std::nullopt;
        if (size - position < 2)
            return std::nullopt;
        const auto length = (size_t) bigEndian16 (bytes + position);
        if (length < 2 || length > size - position)
            return std::nullopt;
        const bool isStartOfFrame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (isStartOfFrame)
        {
            if (length < 7)
                return std::nullopt;
            const auto height = bigEndian16 (bytes + position + 3);
            const auto width = bigEndian16 (bytes + position + 5);
            if (width == 0 || height == 0) // a height given later in the data is not supported
                return std::nullopt;
            return ImageSize { width, height };
        }
        position += length;
    }
    return std::nullopt;
}

std::optional<Header> readHeader (const void* data, size_t size)
{
    if (data == nullptr)
        return std::nullopt;
    const auto* bytes = static_cast<const unsigned char*> (data);
    if (auto png = pngHeader (bytes, size))
        return Header { Format::png, *png };
    if (auto jpeg = jpegHeader (bytes, size))
        return Header { Format::jpeg, *jpeg };
    return std::nullopt;
}

// Decoded rows, straight RGBA. Owned by the caller of a decoding function, so that an error, which leaves that
// function through longjmp, never skips a destructor.
struct RgbaPixels
{
    int width = 0;
    int height = 0;
    std::unique_ptr<unsigned char[]> bytes; // left uninitialised: every byte is written by the decoder
    std::vector<unsigned char*> rows;

    void allocate (int w, int h)
    {
        width = w;
        height = h;
        bytes.reset (new unsigned char[(size_t) w * (size_t) h * 4]);
        rows.resize ((size_t) h);
        for (int y = 0; y < h; ++y)
            rows[(size_t) y] = bytes.get() + (size_t) y * (size_t) w * 4;
    }
};

#if JUCE_LINUX || JUCE_BSD
struct PngInput
{
    const unsigned char* data;
    size_t size;
    size_t position;
};

void pngRead (png_structp png, png_bytep out, size_t count)
{
    auto* input = static_cast<PngInput*> (png_get_io_ptr (png));
    if (count > input->size - input->position)
        png_error (png, "truncated");
    std::memcpy (out, input->data + input->position, count);
    input->position += count;
}

[[noreturn]] void pngFail (png_structp png, png_const_charp) { png_longjmp (png, 1); }
void pngWarn (png_structp, png_const_charp) {}

bool decodePng (const unsigned char* data, size_t size, RgbaPixels& out)
{
    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngWarn);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct (png);
    if (info == nullptr)
    {
        png_destroy_read_struct (&png, nullptr, nullptr);
        return false;
    }
    PngInput input { data, size, 0 };
    if (setjmp (png_jmpbuf (png)) != 0)
    {
        png_destroy_read_struct (&png, &info, nullptr);
        return false;
    }
    png_set_read_fn (png, &input, pngRead);
    png_set_user_limits (png, maxImageSide, maxImageSide);
    png_set_chunk_malloc_max (png, 8 * 1024 * 1024); // text and colour-profile chunks
    png_read_info (png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR (png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    if (! isWithinImageLimits (width, height))
        png_error (png, "too large");
    png_set_strip_16 (png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb (png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8 (png);
    if (png_get_valid (png, info, PNG_INFO_tRNS) != 0)
        png_set_tRNS_to_alpha (png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);
    png_set_filler (png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling (png);
    png_read_update_info (png, info);
    if (png_get_rowbytes (png, info) != (size_t) width * 4)
        png_error (png, "unexpected row layout");

    out.allocate ((int) width, (int) height);
    png_read_image (png, out.rows.data());
    png_read_end (png, nullptr);
    png_destroy_read_struct (&png, &info, nullptr);
    return true;
}

struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    int warnings;
};

[[noreturn]] void jpegFail (j_common_ptr info) { std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->jump, 1); }

// Warnings are how the library reports damaged data it decodes anyway (a truncated file, bad entropy data):
// such an image is refused.
void jpegMessage (j_common_ptr info, int level)
{
    if (level < 0)
        ++reinterpret_cast<JpegErrors*> (info->err)->warnings;
}

void jpegOutput (j_common_ptr) {}

bool decodeJpeg (const unsigned char* data, size_t size, RgbaPixels& out, std::vector<unsigned char>& rgbRow)
{
    jpeg_decompress_struct info;
    std::memset (&info, 0, sizeof (info));
    JpegErrors errors;
    std::memset (&errors, 0, sizeof (errors));
    info.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = jpegFail;
    errors.manager.emit_message = jpegMessage;
    errors.manager.output_message = jpegOutput;
    if (setjmp (errors.jump) != 0)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }
    jpeg_create_decompress (&info);
    jpeg_mem_src (&info, data, (unsigned long) size);
    info.mem->max_memory_to_use = 256L * 1024 * 1024; // progressive files buffer every coefficient
    if (jpeg_read_header (&info, TRUE) != JPEG_HEADER_OK || ! isWithinImageLimits (info.image_width, info.image_height))
    {
        jpeg_destroy_decompress (&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress (&info);
    if (info.output_components != 3 || info.output_width != info.image_width || info.output_height != info.image_height)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }
    const auto width = (int) info.output_width;
    out.allocate (width, (int) info.output_height);
    rgbRow.resize ((size_t) width * 3);
    while (info.output_scanline < info.output_height)
    {
        const auto y = (size_t) info.output_scanline;
        JSAMPROW row = rgbRow.data();
        if (jpeg_read_scanlines (&info, &row, 1) != 1)
            break;
        for (int x = 0; x < width; ++x)
        {
            auto* target = out.rows[y] + (size_t) x * 4;
            std::memcpy (target, rgbRow.data() + (size_t) x * 3, 3);
            target[3] = 0xff;
        }
    }
    const bool isComplete = info.output_scanline == info.output_height;
    if (isComplete)
        jpeg_finish_decompress (&info);
    jpeg_destroy_decompress (&info);
    return isComplete && errors.warnings == 0;
}
#endif

juce::Image toImage (const RgbaPixels& pixels)
{
    juce::Image image (juce::Image::ARGB, pixels.width, pixels.height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData target (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* source = pixels.rows[(size_t) y];
        auto* line = target.getLinePointer (y);
        for (int x = 0; x < pixels.width; ++x, source += 4, line += target.pixelStride)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (line);
            pixel->setARGB (source[3], source[0], source[1], source[2]);
            pixel->premultiply();
        }
    }
    return image;
}
} // namespace

bool isWithinImageLimits (juce::int64 width, juce::int64 height)
{
    return width > 0 && height > 0 && width <= maxImageSide && height <= maxImageSide &&
           width * height * 4 <= maxImageBytes;
}

std::optional<ImageSize> readImageSize (const void* data, size_t size)
{
    if (auto header = readHeader (data, size))
        return header->size;
    return std::nullopt;
}

DecodedImage decodeImage (const void* data, size_t size)
{
    const auto header = readHeader (data, size);
    if (! header)
        return { {}, DecodeError::notAnImage };
    if (! isWithinImageLimits (header->size.width, header->size.height))
        return { {}, DecodeError::tooLarge };

#if JUCE_LINUX || JUCE_BSD
    RgbaPixels pixels;
    std::vector<unsigned char> rgbRow;
    const auto* bytes = static_cast<const unsigned char*> (data);
    const bool isDecoded =
        header->format == Format::png ? decodePng (bytes, size, pixels) : decodeJpeg (bytes, size, pixels, rgbRow);
    if (! isDecoded || pixels.width != header->size.width || pixels.height != header->size.height)
        return { {}, DecodeError::damaged };
    return { toImage (pixels), DecodeError::none };
#else
    // Elsewhere the framework decodes through the platform's own image library.
    auto image = juce::ImageFileFormat::loadFrom (data, size);
    if (! image.isValid() || image.getWidth() != header->size.width || image.getHeight() != header->size.height)
        return { {}, DecodeError::damaged };
    return { juce::SoftwareImageType().convert (image.convertedToFormat (juce::Image::ARGB)), DecodeError::none };
#endif
}
} // namespace vesk::ui::art
