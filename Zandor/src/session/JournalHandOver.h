// How a restarted console gets the journal of the one before: the text goes into a sealed
// memory file that the exec keeps open, and the new process is told its descriptor in the
// environment. Nothing is written to a disk, no name can be taken first by someone else,
// and a descriptor that is not such a file (a value set by hand, say) is not read.
#pragma once

#include <string>

class CJournalHandOver
{
public:
    // The descriptor's number as the environment carries it; empty when no memory file
    // could be made. The file stays open into the exec.
    static std::string Give(const std::string& text);
    // The text of the memory file `value` names, which is closed then; false (nothing read
    // or closed) when the value names no sealed memory file.
    static bool Take(const char* value, std::string& text);
    // Largest text taken: a whole journal's records at their longest.
    static constexpr size_t s_MaxBytes = 32u << 20;
};
