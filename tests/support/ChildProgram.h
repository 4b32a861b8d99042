#pragma once

#include <juce_core/juce_core.h>

#include <spawn.h>
#include <string>
#include <vector>

extern char** environ;

namespace tarnwick
{

/** Starts a program with these arguments (the first is its path) and this process's environment; gives its
    process id, or 0 when it could not be started. */
inline pid_t startChildProgram (const juce::StringArray& command)
{
    std::vector<std::string> texts;

    for (const auto& argument : command)
        texts.push_back (argument.toStdString());

    std::vector<char*> argv;

    for (auto& text : texts)
        argv.push_back (text.data());

    argv.push_back (nullptr);

    pid_t pid = 0;
    return posix_spawn (&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

} // namespace tarnwick
