// Reading a plug-in state document's text with the limits of a state document.
#include "processor/StateXml.h"

namespace vesk::statetext
{
const xml::Limits& documentLimits()
{
    static const xml::Limits limits = []
    {
        xml::Limits l;
        constexpr std::size_t embeddedText = 22369640; // the sample store's limit on one embedded sample
        l.maxBytes = 3 * embeddedText + 16 * 1024 * 1024;
        l.maxDepth = 64;
        l.maxElements = 65536;
        l.maxAttributes = 262144;
        // A longer embedded text still reaches the sample store, which falls back to the sample's file.
        l.maxTextBytes = 32 * 1024 * 1024;
        return l;
    }();
    return limits;
}

std::unique_ptr<juce::XmlElement> parseDocument (const void* text, std::size_t size, juce::String& reason)
{
    auto document = xml::parse (text, size, documentLimits());
    switch (document.problem)
    {
    case xml::Problem::none:
        reason.clear();
        break;
    case xml::Problem::notUtf8:
        reason = "the text is not valid UTF-8";
        break;
    case xml::Problem::declaration:
        reason = "the document declares a document type or entities";
        break;
    case xml::Problem::malformed:
        reason = "not well-formed XML (" + document.error + ")";
        break;
    case xml::Problem::tooLarge:
    case xml::Problem::tooDeep:
    case xml::Problem::tooMany:
    case xml::Problem::tooLong:
        reason = document.error;
        break;
    }
    return std::move (document.root);
}

std::unique_ptr<juce::XmlElement> parseRootStart (const void* text, std::size_t size)
{
    return std::move (xml::parseRootStart (text, size, documentLimits()).root);
}
} // namespace vesk::statetext
