// The library's filter, counts and order.
#include "ui/library/LibraryFilter.h"

#include <algorithm>
#include <cstdlib>

namespace vesk::ui::library
{
namespace
{
// The match is exact and case-sensitive, unlike the search text.
bool hasTag (const Sound& sound, const juce::String& tag)
{
    for (const auto& own : sound.tags)
        if (own == tag)
            return true;
    return false;
}

// Compares the sound's key against each favourite in turn. Matcher::favourite does the same from
// the index's stored keys.
bool isFavourite (const Sound& sound, const juce::StringArray& favourites)
{
    const auto key = sound.key();
    for (const auto& favourite : favourites)
        if (favourite == key)
            return true;
    return false;
}

// A type not in types() gets −1.
int typeIndex (const juce::String& type) { return types().indexOf (type); }

// atoi reads only the leading digits, so "3rc1" gives 3 and an empty part gives 0.
int leadingNumber (const juce::String& part) { return std::atoi (part.toRawUTF8()); }
} // namespace

bool passesCommon (const Sound& sound, const Filter& filter)
{
    // Every picked tag must be present. With no picked tags, any sound passes this step.
    for (const auto& tag : filter.pickedTags)
        if (! hasTag (sound, tag))
            return false;

    const auto search = filter.search.trim();
    if (search.isEmpty())
        return true;
    // The search is a trimmed, case-insensitive substring check over name, type, group, "group
    // type", the tags joined by spaces and the description. With group "Keys" and type "Pad", a
    // search for "keys pad" matches only through the joined text.
    return sound.name.containsIgnoreCase (search) || sound.type.containsIgnoreCase (search) ||
           sound.group.containsIgnoreCase (search) || (sound.group + " " + sound.type).containsIgnoreCase (search) ||
           sound.tags.joinIntoString (" ").containsIgnoreCase (search) || sound.desc.containsIgnoreCase (search);
}

bool passes (const Sound& sound, const Filter& filter, const juce::StringArray& favourites)
{
    if (! passesCommon (sound, filter))
        return false;
    // A sound whose featured value is negative is not on the featured shelf. Type and group must
    // then equal the filter's exactly unless the filter leaves them empty.
    if (filter.shelf == Filter::favouritesShelf && ! isFavourite (sound, favourites))
        return false;
    if (filter.shelf == Filter::featuredShelf && sound.featured < 0)
        return false;
    return (filter.type.isEmpty() || sound.type == filter.type) &&
           (filter.group.isEmpty() || sound.group == filter.group);
}

namespace
{
// Never in a sound's texts nor in anything typed into the search field.
constexpr char fieldBreak = '\x01';

// The framework's lower-casing, done byte by byte when the text is plain ASCII (where it gives the same): the
// index lower-cases six texts of every sound on each opening.
std::string lowered (const juce::String& text)
{
    auto bytes = text.toStdString();
    // Any byte of 0x80 or more means non-ASCII text, which goes to the framework's lower-casing.
    // Otherwise only A–Z are shifted.
    if (std::any_of (bytes.begin(), bytes.end(), [] (char c) { return (unsigned char) c >= 0x80; }))
        return text.toLowerCase().toStdString();
    for (auto& c : bytes)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
    return bytes;
}

// lowered (field) appended to `text`, without a string of its own when the field is plain ASCII.
void appendLowered (std::string& text, const juce::String& field)
{
    const auto* bytes = field.toRawUTF8();
    // The byte count excludes the terminator, so only the field's own bytes are scanned and
    // appended.
    const auto size = field.getNumBytesAsUTF8();
    if (std::any_of (bytes, bytes + size, [] (char c) { return (unsigned char) c >= 0x80; }))
    {
        text += lowered (field);
        return;
    }
    for (size_t i = 0; i < size; ++i)
    {
        const auto c = bytes[i];
        text += (c >= 'A' && c <= 'Z') ? (char) (c - 'A' + 'a') : c;
    }
}
} // namespace

NaturalKey::NaturalKey (const juce::String& name)
{
    // The key stores the terminating zero as its last Char. compare relies on that sentinel to
    // stop at the end of either name.
    chars.clear();
    for (auto p = name.getCharPointer();;)
    {
        Char ch;
        ch.c = p.getAndAdvance();
        ch.upper = juce::CharacterFunctions::toUpperCase (ch.c);
        // Each character's fold, whitespace, digit and letter-or-digit tests are worked out once
        // here, not on every comparison of a sort.
        ch.space = juce::CharacterFunctions::isWhitespace (ch.c);
        ch.asciiDigit = ch.c >= '0' && ch.c <= '9';
        ch.digit = juce::CharacterFunctions::isDigit (ch.c);
        ch.upperAlnum = juce::CharacterFunctions::isLetterOrDigit (ch.upper);
        chars.push_back (ch);
        if (ch.c == 0)
            break;
    }
}

// The framework's natural comparison, rule for rule (its digit runs compared from the left when one starts
// with 0, else by length then value; whitespace runs; case folded only where characters differ), so that the
// A-Z order stays exactly what it was.
int NaturalKey::compare (const NaturalKey& a, const NaturalKey& b) noexcept
{
    const Char* s1 = a.chars.data();
    const Char* s2 = b.chars.data();
    for (bool firstLoop = true;; firstLoop = false)
    {
        // After the first pass, a whitespace mismatch decides the order. A name that has ended
        // sorts first; otherwise the side with whitespace sorts first, so "A B" comes before "AB".
        if (! firstLoop && (s1->space != s2->space))
        {
            if (s1->c == 0)
                return -1;
            if (s2->c == 0)
                return 1;
            return s2->space ? 1 : -1;
        }
        while (s1->space)
            ++s1;
        while (s2->space)
            ++s2;

        // A digit run starts only on ASCII digits but continues through any digit.
        if (s1->asciiDigit && s2->asciiDigit)
        {
            int result = 0;
            // When either run starts with 0, digits are compared from the left and the run that
            // ends first is smaller: "01" sorts before "012", and "05" before "1".
            if (s1->c == '0' || s2->c == '0')
            {
                for (auto x = s1, y = s2;; ++x, ++y)
                {
                    if (! (x->digit || y->digit))
                        break;
                    if (! x->digit)
                        return -1;
                    if (! y->digit)
                        return 1;
                    if (x->c != y->c)
                        return x->c < y->c ? -1 : 1;
                }
            }
            else
            {
                // Otherwise the longer run is larger, and equal lengths are settled by the first
                // differing digit. For "9" vs "10", the result is first set to 1, but "9" ends
                // first, so −1 is returned and 9 sorts before 10.
                for (auto x = s1, y = s2;; ++x, ++y)
                {
                    if (! (x->digit || y->digit))
                        break;
                    if (! x->digit)
                        return -1;
                    if (! y->digit)
                        return 1;
                    if (x->c != y->c && result == 0)
                        result = x->c < y->c ? -1 : 1;
                }
            }
            // Equal runs fall through to the character comparison below, so the remaining digits
            // are compared one by one on the next passes.
            if (result != 0)
                return result;
        }

        const Char& x = *s1++;
        const Char& y = *s2++;
        if (x.c == y.c)
        {
            if (x.c == 0)
                return 0;
            continue;
        }
        // Case is folded only when the characters differ, so "a" and "A" compare equal and the
        // scan moves on.
        if (x.upper == y.upper)
        {
            if (x.upper == 0)
                return 0;
            continue;
        }
        // A character that is not a letter or digit sorts before one that is. Otherwise the
        // upper-cased code points decide.
        if (y.upperAlnum && ! x.upperAlnum)
            return -1;
        if (x.upperAlnum && ! y.upperAlnum)
            return 1;
        return x.upper < y.upper ? -1 : 1;
    }
}

void LibraryIndex::build (const Library& library)
{
    const auto& sounds = library.sounds;
    // The index is rebuilt unless it was built for this same library at the same nonzero revision
    // and still fits it. A revision of 0 always forces a rebuild.
    if (builtFor == &library && library.revision() != 0 && builtRevision == library.revision() && fits (library))
        return;
    builtFor = &library;
    builtRevision = library.revision();
    texts.clear();
    keys.clear();
    typeOf.clear();
    groupOf.clear();
    tagsOf.clear();
    groups.clear();
    names.clear();
    texts.reserve (sounds.size());
    keys.reserve (sounds.size());
    typeOf.reserve (sounds.size());
    groupOf.reserve (sounds.size());
    tagsOf.reserve (sounds.size());
    // The texts are lowered straight into one buffer per sound; the group + " " + type text is the two texts
    // the search already looks in joined by a space, and the tags joined by spaces likewise.
    std::string text;
    const auto append = [&text] (const juce::String& field) { appendLowered (text, field); };
    // For name "Warm", type "Pad", group "Keys", tags "soft" and "dark", and description "x", the
    // text is warm|pad|keys|keys pad|soft dark|x| with | standing for fieldBreak. Since fieldBreak
    // is never in a search, no match can span two fields.
    for (const auto& sound : sounds)
    {
        text.clear();
        append (sound.name);
        text += fieldBreak;
        append (sound.type);
        text += fieldBreak;
        append (sound.group);
        text += fieldBreak;
        append (sound.group);
        text += ' ';
        append (sound.type);
        text += fieldBreak;
        for (int t = 0; t < sound.tags.size(); ++t)
        {
            if (t > 0)
                text += ' ';
            append (sound.tags[t]);
        }
        text += fieldBreak;
        append (sound.desc);
        text += fieldBreak;
        texts.push_back (text);
        keys.push_back (sound.key());
        typeOf.push_back (typeIndex (sound.type));
        // groups lists group names in first-seen order and groupOf holds each sound's position in
        // it. A sound in the same group as the previous one skips the linear search.
        if (groups.empty() || groups.back() != sound.group)
        {
            if (const auto known = std::find (groups.begin(), groups.end(), sound.group); known != groups.end())
                groupOf.push_back ((int) (known - groups.begin()));
            else
            {
                groupOf.push_back ((int) groups.size());
                groups.push_back (sound.group);
            }
        }
        else
            groupOf.push_back ((int) groups.size() - 1);
        // Tag positions are indexes into library.tags. Unknown tags are left out, and a tag
        // repeated on one sound is counted once.
        std::vector<int> tagPositions;
        for (const auto& tag : sound.tags)
            if (const auto at = library.tags.indexOf (tag);
                at >= 0 && std::find (tagPositions.begin(), tagPositions.end(), at) == tagPositions.end())
                tagPositions.push_back (at);
        tagsOf.push_back (std::move (tagPositions));
    }
}

const std::vector<NaturalKey>& LibraryIndex::nameKeys (const Library& library) const
{
    // Keys are rebuilt only when the sound count changes. build clears names, so a rebuilt index
    // prepares them again on first use.
    if (names.size() != library.sounds.size())
    {
        names.clear();
        names.reserve (library.sounds.size());
        for (const auto& sound : library.sounds)
            names.emplace_back (sound.name);
    }
    return names;
}

bool LibraryIndex::holds (size_t index, const std::string& lowerNeedle) const
{
    // lowerNeedle must already be lowered. An index past the texts gives false.
    return index < texts.size() && texts[index].find (lowerNeedle) != std::string::npos;
}

Matcher::Matcher (const Library& libraryToUse, const Filter& filterToUse, const LibraryIndex* indexToUse)
    : library (libraryToUse)
    , filter (filterToUse)
    , index (indexToUse != nullptr && indexToUse->fits (libraryToUse) ? indexToUse : nullptr)
    , search (filterToUse.search.trim())
    , lowerSearch (lowered (search))
{
}

bool Matcher::common (size_t sound) const
{
    const auto& s = library.sounds[sound];
    for (const auto& tag : filter.pickedTags)
        if (! hasTag (s, tag))
            return false;
    if (search.isEmpty())
        return true;
    // The index answers only the search part. The picked tags were checked just above from the
    // sound itself.
    if (index != nullptr)
        return index->holds (sound, lowerSearch);
    return passesCommon (s, filter);
}

bool Matcher::favourite (size_t sound) const
{
    if (index == nullptr)
        return isFavourite (library.sounds[sound], library.favourites);
    const auto& key = index->keys[sound];
    for (const auto& favourite : library.favourites)
        if (favourite == key)
            return true;
    return false;
}

bool Matcher::passes (size_t sound) const
{
    if (! common (sound))
        return false;
    const auto& s = library.sounds[sound];
    if (filter.shelf == Filter::favouritesShelf && ! favourite (sound))
        return false;
    if (filter.shelf == Filter::featuredShelf && s.featured < 0)
        return false;
    return (filter.type.isEmpty() || s.type == filter.type) && (filter.group.isEmpty() || s.group == filter.group);
}

// Each facet count leaves out that facet's own filter, so it shows what choosing it would give.
// Shelves count under type and group, types under shelf and group, groups under shelf and type,
// and tags under all three. The search and the picked tags apply to every count.
Counts Counts::of (const Library& library, const Filter& filter, const LibraryIndex* index)
{
    LibraryIndex built;
    // Without a fitting index, one is built locally for this single count.
    if (index == nullptr || ! index->fits (library))
    {
        built.build (library);
        index = &built;
    }
    Counts counts;
    const Matcher matcher (library, filter, index);
    std::array<int, 8> typeCounts {}; // the last one for a type not in the list
    std::vector<int> groupCounts (index->groups.size()), tagCounts ((size_t) library.tags.size());

    for (size_t i = 0; i < library.sounds.size(); ++i)
    {
        if (! matcher.common (i))
            continue;
        const auto& sound = library.sounds[i];
        const bool favourite = matcher.favourite (i);
        const bool onShelf = filter.shelf == Filter::favouritesShelf ? favourite
                             : filter.shelf == Filter::featuredShelf ? sound.featured >= 0
                                                                     : true;
        const bool ofType = filter.type.isEmpty() || sound.type == filter.type;
        const bool ofGroup = filter.group.isEmpty() || sound.group == filter.group;

        if (ofType && ofGroup)
        {
            counts.shelves[(size_t) Filter::featuredShelf] += sound.featured >= 0 ? 1 : 0;
            counts.shelves[(size_t) Filter::favouritesShelf] += favourite ? 1 : 0;
            ++counts.shelves[(size_t) Filter::allShelf];
        }
        if (onShelf && ofGroup)
        {
            const auto type = index->typeOf[i];
            ++typeCounts[type >= 0 ? (size_t) type : 7];
        }
        if (onShelf && ofType)
            ++groupCounts[(size_t) index->groupOf[i]];
        if (onShelf && ofType && ofGroup)
            for (const auto tag : index->tagsOf[i])
                ++tagCounts[(size_t) tag];
    }

    for (int t = 0; t < types().size(); ++t)
        counts.byType[types()[t]] = typeCounts[(size_t) t];
    // Groups with no matching sound get no entry. Every library tag and every listed type gets
    // one, even when it is zero.
    for (size_t g = 0; g < groupCounts.size(); ++g)
        if (groupCounts[g] > 0)
            counts.byGroup[index->groups[g]] += groupCounts[g];
    for (int t = 0; t < library.tags.size(); ++t)
        counts.byTag[library.tags[t]] = tagCounts[(size_t) t];
    return counts;
}

std::vector<std::pair<int, juce::String>> groupsOf (const std::vector<Sound>& sounds)
{
    std::vector<std::pair<int, juce::String>> groups;
    const auto add = [&groups] (int order, const juce::String& name)
    {
        // Sounds of one group stand together: the last group added is the likely one.
        if (! groups.empty() && groups.back().first == order && groups.back().second == name)
            return;
        for (const auto& known : groups)
            if (known.first == order && known.second == name)
                return;
        groups.emplace_back (order, name);
    };
    for (const auto& sound : sounds)
        add (sound.groupOrder, sound.group);
    // "Your sounds" is added with order 7 when no sound belongs to it, so it is always offered.
    // Distinct pairs are then sorted by order, then by name.
    if (std::none_of (groups.begin(), groups.end(), [] (const auto& g) { return g.second == "Your sounds"; }))
        groups.emplace_back (7, "Your sounds");
    std::sort (groups.begin(), groups.end(),
               [] (const auto& a, const auto& b)
               {
                   if (a.first != b.first)
                       return a.first < b.first;
                   return a.second.compare (b.second) < 0;
               });
    return groups;
}

bool goesBefore (const Sound& a, const Sound& b, const Filter& filter)
{
    // Init sounds come first in every order.
    const bool initA = a.kind == Sound::initKind, initB = b.kind == Sound::initKind;
    if (initA != initB)
        return initA;
    if (filter.sortMode == Filter::packOrder)
    {
        if (a.groupOrder != b.groupOrder)
            return a.groupOrder < b.groupOrder;
        if (const auto byName = a.group.compare (b.group); byName != 0)
            return byName < 0;
        return a.order < b.order;
    }
    if (filter.sortMode == Filter::nameOrder)
        return a.name.compareNatural (b.name, false) < 0;
    if (filter.shelf == Filter::featuredShelf)
        return a.featured < b.featured;
    // In the best order, sounds with groupOrder below 9 come before the rest, then by type
    // position, rank and order. A type not in types() has position −1 and so comes ahead of listed
    // types.
    const bool legacyA = a.groupOrder >= 9, legacyB = b.groupOrder >= 9;
    if (legacyA != legacyB)
        return legacyB;
    if (const auto ta = typeIndex (a.type), tb = typeIndex (b.type); ta != tb)
        return ta < tb;
    if (a.rank != b.rank)
        return a.rank < b.rank;
    return a.order < b.order;
}

std::vector<int> listedRows (const Library& library, const Filter& filter, const LibraryIndex* index)
{
    const Matcher matcher (library, filter, index);
    std::vector<int> rows;
    rows.reserve (library.sounds.size());
    for (size_t i = 0; i < library.sounds.size(); ++i)
        if (matcher.passes (i))
            rows.push_back ((int) i);

    // This path repeats goesBefore's best order with type positions looked up once per row, so the
    // two must be changed together. The featured shelf is excluded so it stays sorted by featured
    // value through goesBefore.
    if (filter.sortMode == Filter::bestOrder && filter.shelf != Filter::featuredShelf)
    {
        // The type's position is looked up once per sound rather than once per comparison.
        std::vector<int> typeOf (library.sounds.size(), -1);
        for (const auto row : rows)
            typeOf[(size_t) row] = typeIndex (library.sounds[(size_t) row].type);
        // Stable sorting keeps library order among rows the comparison treats as equal.
        std::stable_sort (rows.begin(), rows.end(),
                          [&library, &typeOf] (int a, int b)
                          {
                              const auto& x = library.sounds[(size_t) a];
                              const auto& y = library.sounds[(size_t) b];
                              const bool initX = x.kind == Sound::initKind, initY = y.kind == Sound::initKind;
                              if (initX != initY)
                                  return initX;
                              const bool legacyX = x.groupOrder >= 9, legacyY = y.groupOrder >= 9;
                              if (legacyX != legacyY)
                                  return legacyY;
                              if (typeOf[(size_t) a] != typeOf[(size_t) b])
                                  return typeOf[(size_t) a] < typeOf[(size_t) b];
                              if (x.rank != y.rank)
                                  return x.rank < y.rank;
                              return x.order < y.order;
                          });
        return rows;
    }
    if (filter.sortMode == Filter::nameOrder)
    {
        // One key per sound, prepared when the sounds change (or here, for the listed ones, without an index).
        std::vector<NaturalKey> ownKeys;
        const auto* keys = matcher.indexUsed() != nullptr ? &matcher.indexUsed()->nameKeys (library) : nullptr;
        if (keys == nullptr)
        {
            // Keys are filled only for the listed rows. Only those positions are ever compared, so
            // the rest stay empty.
            ownKeys.resize (library.sounds.size());
            for (const auto row : rows)
                ownKeys[(size_t) row] = NaturalKey (library.sounds[(size_t) row].name);
            keys = &ownKeys;
        }
        std::stable_sort (rows.begin(), rows.end(),
                          [&library, keys] (int a, int b)
                          {
                              const bool initA = library.sounds[(size_t) a].kind == Sound::initKind;
                              const bool initB = library.sounds[(size_t) b].kind == Sound::initKind;
                              if (initA != initB)
                                  return initA;
                              return NaturalKey::compare ((*keys)[(size_t) a], (*keys)[(size_t) b]) < 0;
                          });
        return rows;
    }
    std::stable_sort (rows.begin(), rows.end(),
                      [&library, &filter] (int a, int b)
                      { return goesBefore (library.sounds[(size_t) a], library.sounds[(size_t) b], filter); });
    return rows;
}

int compareDottedVersions (const juce::String& a, const juce::String& b)
{
    juce::StringArray partsA, partsB;
    partsA.addTokens (a, ".", "");
    partsB.addTokens (b, ".", "");
    // A missing part reads as 0, so "1.2" equals "1.2.0". Each part compares by number, so "1.10"
    // is newer than "1.9", and trailing letters are ignored.
    for (int i = 0; i < std::max (partsA.size(), partsB.size()); ++i)
    {
        const auto x = leadingNumber (partsA[i]), y = leadingNumber (partsB[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

juce::String folderLines (const juce::String& path, const juce::String& home, const juce::Font& font, float lineWidth)
{
    auto shown = path;
    // A path under home is shown with "~" in place of the home prefix. Backslashes anywhere make
    // backslash the separator.
    if (home.isNotEmpty() && shown.startsWith (home))
        shown = "~" + shown.substring (home.length());
    const auto separator = shown.containsChar ('\\') ? juce::String ("\\") : juce::String ("/");

    juce::StringArray pieces;
    pieces.addTokens (shown, separator, "");
    juce::String text, line;
    for (int i = 0; i < pieces.size(); ++i)
    {
        const auto piece = pieces[i] + (i + 1 < pieces.size() ? separator : juce::String());
        // A piece moves to a new line only when the current line is not empty. A single piece
        // wider than lineWidth therefore stays whole on its own line. Every piece but the last
        // keeps its separator at the end of the line.
        if (line.isNotEmpty() && font.getStringWidthFloat (line + piece) > lineWidth)
        {
            text << line << "\n";
            line.clear();
        }
        line << piece;
    }
    return text + line;
}
} // namespace vesk::ui::library
