// The readable preset sources: sound families with named variations, the bank lists and the catalogue text.
#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace vesk::presetgen
{
/** One child of a preset element: "P", "R" or "T" with its attributes in writing order. */
struct Child
{
    juce::String tag;
    juce::String key; // the parameter id, or the route or oscillator slot
    std::vector<std::pair<juce::String, juce::String>> attributes;
};

/** What the catalogue says about one sound. */
struct Record
{
    juce::String pack, name, type, group, desc;
    juce::StringArray tags;
};

/** One preset as its family and variation make it. */
struct Preset
{
    juce::String name, family, where;                              // where: "file:line" of its variation
    std::vector<std::pair<juce::String, juce::String>> attributes; // presetName first
    std::vector<Child> children;
    Record record;

    juce::String attribute (const juce::String& key) const;
    /** The value of parameter `id` as the preset writes it, else `fallback`. */
    double parameter (const juce::String& id, double fallback) const;
};

struct Bank
{
    juce::String folderName;
    std::vector<std::pair<juce::String, juce::String>> rootAttributes;
    std::vector<Preset> presets;
};

struct Group
{
    juce::String id, name, pack;
    int order = 0;
};

struct Pack
{
    juce::String id, name, latest;
};

struct CatalogText
{
    juce::String format, note;
    juce::StringArray tags;
    std::vector<Group> groups;
    std::vector<Pack> packs;
    juce::String initPack, initName;
    std::vector<std::pair<juce::String, juce::String>> featured; // pack, name
    std::vector<Record> packSounds;                              // records of sounds that packs deliver
};

struct Sources
{
    Bank main, additions;
    CatalogText catalog;
};

/** Reads resources/src: "factory-bank" and "factory-additions" (each a bank.txt listing its family files in
    bank order) and catalog.txt. Problems found while reading are added to `problems` with file and line. */
Sources readSources (const juce::File& folder, juce::StringArray& problems);
} // namespace vesk::presetgen
