// What the file writer and the files a run owns share to tell their own files from anyone
// else's: this machine's mark, random letters for a name nobody foresees, and the lock that
// tells a live owner from a killed one.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace filemarks {

// Hex digits of the machine's mark in a file's name.
constexpr size_t s_MachineSize = 8;
// Random letters at the end of a marked file's name.
constexpr size_t s_SuffixSize = 8;

// The mark of this machine: a file that carries it was made here, where its lock tells for
// sure whether its owner still runs.
const std::string& MachineTag();
// s_SuffixSize letters and digits from the kernel's random source.
std::string RandomLetters();
// Whether `text` is exactly `size` characters of the machine's mark (lower-case hex).
bool IsMachineTag(const std::string& text);

// Opens the entry of `folder` that was seen as `seen` and takes its lock when its owner no
// longer holds it: the descriptor, holding the lock, or -1 when the lock is held or the name
// now stands for another file. The lock, then the name once more: what the caller removes
// is the very file whose lock was free.
int LockIfFree(int folder, const char* entry, const struct stat& seen);

} // namespace filemarks
