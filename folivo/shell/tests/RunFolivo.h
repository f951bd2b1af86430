// Starting the built Folivo as a separate process and watching its trace file.
#pragma once

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

inline std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What `command` writes to its standard output.
inline std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        std::array<char, 512> buffer{};
        size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            out.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return out;
}

// The first numbers after `key` in `text`.
inline std::vector<int> NumbersAfter(const std::string& text, const std::string& key, size_t count)
{
    std::vector<int> numbers;
    size_t at = text.find(key);
    if (at == std::string::npos)
        return numbers;
    at += key.size();
    while (numbers.size() < count && at < text.size())
    {
        const size_t digit = text.find_first_of("-0123456789", at);
        if (digit == std::string::npos)
            break;
        size_t end = 0;
        numbers.push_back(std::stoi(text.substr(digit), &end));
        at = digit + end;
    }
    return numbers;
}

// The X id of the shown main window of the program `pid`; "" when there is none.
inline std::string MainWindowOf(pid_t pid)
{
    std::string window = Output("xdotool search --onlyvisible --pid " + std::to_string(pid) +
                                " --name '^Folivo' 2>/dev/null | head -n1");
    while (!window.empty() && window.back() == '\n')
        window.pop_back();
    return window;
}

// Whether the window manager shows the window of X id `window` maximised.
inline bool IsMaximised(const std::string& window)
{
    return Output("xprop -id " + window + " _NET_WM_STATE").find("_NET_WM_STATE_MAXIMIZED_HORZ") !=
           std::string::npos;
}

// Starts args[0] with the test's environment, `env` ("NAME=value") replacing
// or adding variables. -1 when it could not start.
inline pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e)
    {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& mine : env)
            if (entry.substr(0, entry.find('=') + 1) == mine.substr(0, mine.find('=') + 1))
                replaced = true;
        if (!replaced)
            envStrings.push_back(entry);
    }
    envStrings.insert(envStrings.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// How long a run of the program may take to come up, to do what it was
// asked or to end, in seconds: generous, for a heavily loaded machine (the
// waits end as soon as what they wait for has come).
constexpr int kProgramSeconds = 180;

// The exit status, or -1 when the process did not end in time (it is then killed).
inline int WaitFor(pid_t pid, int seconds = kProgramSeconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// Polls `done` until it holds (true) or `seconds` have passed (false): the
// program runs apart, so there is nothing of ours to pump meanwhile.
inline bool Until(const std::function<bool()>& done, int seconds = kProgramSeconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// True once the trace holds `line` as a whole line.
inline bool WaitForLine(const std::filesystem::path& trace, const std::string& line, int seconds = kProgramSeconds)
{
    return Until([&] { return ("\n" + ReadAll(trace)).find("\n" + line + "\n") != std::string::npos; },
                 seconds);
}

// How often the trace holds `line` as a whole line.
inline int CountLines(const std::filesystem::path& trace, const std::string& line)
{
    const std::string all = "\n" + ReadAll(trace);
    int n = 0;
    for (size_t at = all.find("\n" + line + "\n"); at != std::string::npos; at = all.find("\n" + line + "\n", at + 1))
        ++n;
    return n;
}

// Keys typed into the running program `pid` as a user types them: its main
// window first takes the keyboard (the test display has no desktop to hand
// it over on a click), then xdotool presses `keys` (xdotool's names, e.g.
// "ctrl+s"). The program's trace tells what it made of them. The window
// search is tried again when it fails: xdotool ends on an X error when a
// window it walks past goes away meanwhile (a dialog just closed).
inline bool KeysToProgram(pid_t pid, const std::string& keys)
{
    const std::string focus = "w=$(xdotool search --sync --onlyvisible --pid " +
                              std::to_string(pid) +
                              " --name Folivo 2>/dev/null | head -n1) && [ -n \"$w\" ] && "
                              "xdotool windowfocus \"$w\" >/dev/null 2>&1";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kProgramSeconds);
    while (std::system(focus.c_str()) != 0)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::system(("xdotool key --delay 40 " + keys).c_str()) == 0;
}

// A menu item chosen with the keys, as a user does without the mouse: the
// menu's key (e.g. "alt+f"), then, once the program reports the menu open in
// `trace`, the item's key.
inline bool MenuItemByKeys(pid_t pid, const std::filesystem::path& trace, const std::string& menuKey,
                           const std::string& itemKey)
{
    const int opened = CountLines(trace, "menu-open");
    if (!KeysToProgram(pid, menuKey))
        return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kProgramSeconds);
    while (CountLines(trace, "menu-open") == opened)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::system(("xdotool key " + itemKey).c_str()) == 0;
}
