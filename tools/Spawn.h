// Starting a program whose process the caller keeps: its id, to stop it politely or to read what it used.
#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace vesk::tools
{
/** Starts `arguments[0]` (a path) with the rest as its arguments and this process's environment, its standard
    output and error written to `output` (made anew; /dev/null throws them away). The process id, or 0 when it
    could not start; the caller waits for it. */
inline pid_t spawnWithOutputTo (const juce::StringArray& arguments, const juce::File& output)
{
    std::vector<std::string> words;
    for (const auto& argument : arguments)
        words.push_back (argument.toStdString());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, output.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC,
                                      0644);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);
    pid_t pid = 0;
    const auto spawned = ::posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy (&actions);
    return spawned ? pid : 0;
}
} // namespace vesk::tools
