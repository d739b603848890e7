// What the host check's parts share: how they report, what a process has loaded, keeping installed copies of the
// plug-in out of sight, and running the message loop while waiting on something.
#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <sys/types.h>

namespace vesk::hostcheck
{
/** Writes "vesk-hostcheck: message" to standard error and returns the failing exit status. */
int fail (const juce::String& message);

/** Writes one line of what the check did to standard output. */
void say (const juce::String& line);

/** The files process `pid` (0: this one) has mapped whose name is `fileName`: which binary a host loaded. */
juce::StringArray mappedFiles (pid_t pid, const juce::String& fileName);

/** Gives this process (and what it starts) mounts of its own, where the system allows it; whether it did. Call first
    in `main`, while the process has one thread. */
bool enterOwnMountNamespace();

/** Keeps copies of the plug-in that a user or an earlier build installed out of the check's sight: the home folder
    becomes `home` (empty, made here), and with mounts of the process's own the system's LV2 folders are covered by
    empty ones, so that an LV2 host finds only the bundle it is pointed to. Returns a line saying what was done. */
juce::String hideInstalledPlugins (const juce::File& home, bool ownMounts);

/** With mounts of the process's own, an empty /dev/shm for the check and what it starts (a JACK server keeps its
    registry there). Returns a line saying what was done. */
juce::String keepSharedMemoryOwn (bool ownMounts);

/** Runs the message loop until `done` says yes (asked every `everyMs`) or `timeoutMs` pass; whether it said yes. */
bool runUntil (const std::function<bool()>& done, int timeoutMs, int everyMs = 50);

/** Asks `done` every `everyMs`, sleeping between (another process is at work), until it says yes or `timeoutMs`
    pass; whether it said yes. */
bool pollUntil (const std::function<bool()>& done, int timeoutMs, int everyMs = 50);
} // namespace vesk::hostcheck
