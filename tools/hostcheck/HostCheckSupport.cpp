// What the host check's parts share.
#include "tools/hostcheck/HostCheckSupport.h"

#include <fcntl.h>
#include <iostream>
#include <sched.h>
#include <sys/mount.h>

namespace vesk::hostcheck
{
int fail (const juce::String& message)
{
    std::cerr << "vesk-hostcheck: " << message << std::endl;
    return 1;
}

void say (const juce::String& line) { std::cout << line << std::endl; }

// Each maps line is split by walking past five space-separated fields, so a path holding spaces
// stays whole. Only absolute paths count, which drops anonymous and bracketed mappings. A library
// mapped in several segments repeats its path, and addIfNotAlreadyThere keeps one entry per path,
// so the count is of distinct files.
juce::StringArray mappedFiles (pid_t pid, const juce::String& fileName)
{
    const juce::File maps (pid == 0 ? juce::String ("/proc/self/maps") : "/proc/" + juce::String (pid) + "/maps");
    juce::StringArray found;
    for (const auto& line : juce::StringArray::fromLines (maps.loadFileAsString()))
    {
        // address, permissions, offset, device and inode, then the path (which may hold spaces)
        auto rest = line;
        // Each pass trims leading spaces and then drops everything up to and including the next
        // space. After five passes, rest begins at the path and its padding.
        for (int field = 0; field < 5; ++field)
            rest = rest.trimStart().fromFirstOccurrenceOf (" ", false, false);
        const auto path = rest.trim();
        if (path.startsWithChar ('/') && juce::File (path).getFileName() == fileName)
            found.addIfNotAlreadyThere (path);
    }
    return found;
}

bool enterOwnMountNamespace()
{
    // Both steps must succeed. Marking every mount recursively private keeps the later bind and
    // tmpfs mounts from spreading back into the system's namespace. If unshare fails, the mount is
    // never tried.
    return ::unshare (CLONE_NEWNS) == 0 && ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

juce::String hideInstalledPlugins (const juce::File& home, bool ownMounts)
{
    // The folder is emptied first, so settings left by an earlier run cannot leak into this one.
    home.deleteRecursively();
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    const auto said = "installed plug-ins kept out of sight: the home folder is " + home.getFullPathName();
    juce::StringArray systemFolders;
    for (const auto* folder : { "/usr/lib/lv2", "/usr/local/lib/lv2", "/usr/lib64/lv2", "/usr/local/lib64/lv2" })
        if (juce::File (folder).isDirectory())
            systemFolders.add (folder);
    if (systemFolders.isEmpty())
        return said + "; there are no system LV2 folders";
    if (! ownMounts)
        return said + "; the system LV2 folders (" + systemFolders.joinIntoString (", ") +
               ") stay in sight, as this system allows no mount namespace here";
    const auto empty = home.getChildFile (".empty");
    empty.createDirectory();
    // The first failing bind mount ends the loop, and folders covered before it stay covered.
    for (const auto& folder : systemFolders)
        if (::mount (empty.getFullPathName().toRawUTF8(), folder.toRawUTF8(), nullptr, MS_BIND, nullptr) != 0)
            return said + "; " + folder + " could not be covered";
    return said + ", and for this check an empty folder covers " + systemFolders.joinIntoString (", ");
}

juce::String keepSharedMemoryOwn (bool ownMounts)
{
    // A JACK server registers itself in /dev/shm, whose registry holds eight servers; one that is killed stays
    // registered. In a folder of the check's own, neither the machine's servers nor a killed one can fill it.
    if (! ownMounts)
        return "shared memory for this check: the machine's /dev/shm, as this system allows no mount namespace here";
    // The tmpfs gets mode 1777, world-writable with the sticky bit, as a shared-memory folder is
    // expected to be.
    if (::mount ("vesk-hostcheck", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0)
        return "shared memory for this check: the machine's /dev/shm, as an empty one could not be mounted over it";
    return "shared memory for this check: an empty /dev/shm of its own";
}

bool runUntil (const std::function<bool()>& done, int timeoutMs, int everyMs)
{
    // The framework's dispatch loop, once stopped, stays stopped for good: run it in slices instead.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // done is asked before any dispatch, so a condition already true returns at once. A done that
    // never says yes turns this into a timed run of the loop that returns false.
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (everyMs);
    }
    return true;
}

bool pollUntil (const std::function<bool()>& done, int timeoutMs, int everyMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        // No message loop runs while sleeping here, so nothing on this thread is dispatched during
        // the wait.
        juce::Thread::sleep (everyMs);
    }
    return true;
}
} // namespace vesk::hostcheck
