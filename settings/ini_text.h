// INI text in memory: finding a value and setting one, with no file access.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvil {

// A line of an INI text: its text ends at `content_end`, and the next line starts at `next`.
struct IniLine {
    std::size_t content_end;
    std::size_t next;
    bool has_line_end() const { return next > content_end; }
};

// The line that starts at `position` of `text`. A CR, an LF or a CR LF ends a line, as the
// system's own profile functions read them; the last line may have no line end.
IniLine IniLineAt(std::string_view text, std::size_t position);

// The value of `key` in `section` of the INI `text`, as the file spells it after removing
// whitespace at both ends and one pair of matching quotes; nothing when the section or the key is
// missing. Names compare without regard to ASCII case and surrounding whitespace; the first
// matching section, and in it the first matching key, wins.
std::optional<std::string_view> FindIniValue(std::string_view text, std::string_view section,
                                             std::string_view key);

// Whether `value` can be stored under `key` in `section` so that it reads back unchanged: no name
// or value holds a line end or a NUL, the key is not empty and has no "=" and does not look like
// a comment or a section line, and the section name has no "]".
bool CanStoreIniValue(std::string_view section, std::string_view key, std::string_view value);

// `text` with `key` in `section` set to `value`, adding the section at the end or the key at the
// end of its section when missing. All other bytes are kept, each line with its own line end; an
// added line ends as the text's first line does. `text` comes back unchanged when
// CanStoreIniValue refuses.
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace corvil
