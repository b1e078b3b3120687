// INI text in memory: one scan locates a section and a key, for reading and for editing alike.
#include "settings/ini_text.h"

#include <algorithm>
#include <cstddef>

namespace corvil {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Where the lines start: after a UTF-8 byte-order mark, which is kept but never read.
std::size_t BodyStart(std::string_view text) {
    return text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

bool IsWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

std::string_view TrimStart(std::string_view text) {
    while (!text.empty() && IsWhitespace(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

std::string_view Trim(std::string_view text) {
    text = TrimStart(text);
    while (!text.empty() && IsWhitespace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool NamesMatch(std::string_view a, std::string_view b) {
    a = Trim(a);
    b = Trim(b);
    return std::ranges::equal(a, b, {}, AsciiLower, AsciiLower);
}

// Where a section and a key lie in a text, as offsets into it.
struct Location {
    bool section_found = false;
    // Just past the last line of the section that is neither blank nor a comment (its header
    // when it has no other), where a new key goes.
    std::size_t section_end = 0;
    bool section_end_has_line_end = true;
    bool key_found = false;
    // The value as it stands on the key's line: from its first non-blank character (or just after
    // "=" when it has none) to the end of the line, line end excluded.
    std::size_t value_begin = 0;
    std::size_t value_end = 0;
    // The line end of the text's first line, used for any line added.
    std::string_view line_end = "\n";
};

Location Locate(std::string_view text, std::string_view section, std::string_view key) {
    Location location;
    bool line_end_known = false;
    std::size_t position = BodyStart(text);
    while (position < text.size()) {
        const IniLine bounds = IniLineAt(text, position);
        const std::size_t content_end = bounds.content_end;
        const std::size_t next = bounds.next;
        const bool has_line_end = bounds.has_line_end();
        if (has_line_end && !line_end_known) {
            location.line_end = text.substr(content_end, next - content_end);
            line_end_known = true;
        }
        const std::string_view line = TrimStart(text.substr(position, content_end - position));
        position = next;

        if (line.starts_with('[')) {
            if (location.section_found) {
                break;
            }
            const std::size_t close = line.find(']');
            const std::string_view name =
                line.substr(1, close == std::string_view::npos ? line.size() : close - 1);
            if (NamesMatch(name, section)) {
                location.section_found = true;
                location.section_end = next;
                location.section_end_has_line_end = has_line_end;
            }
            continue;
        }
        if (!location.section_found || line.empty() || line.starts_with(';')) {
            continue;
        }
        location.section_end = next;
        location.section_end_has_line_end = has_line_end;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view name = Trim(line.substr(0, equals));
        if (name.empty() || !NamesMatch(name, key)) {
            continue;
        }
        const std::string_view value = TrimStart(line.substr(equals + 1));
        location.key_found = true;
        location.value_begin =
            value.empty() ? content_end - line.size() + equals + 1 : content_end - value.size();
        location.value_end = content_end;
        break;
    }
    return location;
}

// The value as a line holds it: quoted when the reader's trimming or unquoting would alter it.
std::string StoredValue(std::string_view value) {
    const auto needs_quotes = [](char c) { return IsWhitespace(c) || IsQuote(c); };
    if (!value.empty() && (needs_quotes(value.front()) || needs_quotes(value.back()))) {
        return '"' + std::string(value) + '"';
    }
    return std::string(value);
}

}  // namespace

IniLine IniLineAt(std::string_view text, std::size_t position) {
    const std::size_t end = std::min(text.find_first_of("\r\n", position), text.size());
    if (end == text.size()) {
        return {end, end};
    }
    const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    return {end, end + (crlf ? 2 : 1)};
}

std::optional<std::string_view> FindIniValue(std::string_view text, std::string_view section,
                                             std::string_view key) {
    const Location location = Locate(text, section, key);
    if (!location.key_found) {
        return std::nullopt;
    }
    std::string_view value =
        Trim(text.substr(location.value_begin, location.value_end - location.value_begin));
    if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

bool CanStoreIniValue(std::string_view section, std::string_view key, std::string_view value) {
    constexpr std::string_view kLineBreakers("\r\n\0", 3);
    for (const std::string_view text : {section, key, value}) {
        if (text.find_first_of(kLineBreakers) != std::string_view::npos) {
            return false;
        }
    }
    const std::string_view name = Trim(key);
    return !name.empty() && !name.starts_with('[') && !name.starts_with(';') &&
           name.find('=') == std::string_view::npos && section.find(']') == std::string_view::npos;
}

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
    if (!CanStoreIniValue(section, key, value)) {
        return std::string(text);
    }
    const Location location = Locate(text, section, key);
    std::string result(text);
    if (location.key_found) {
        result.replace(location.value_begin, location.value_end - location.value_begin,
                       StoredValue(value));
        return result;
    }

    const std::string key_line = std::string(Trim(key)) + '=' + StoredValue(value);
    const std::string_view line_end = location.line_end;
    std::size_t insert_at = text.size();
    std::string added;
    bool after_unended_line = false;
    if (location.section_found) {
        insert_at = location.section_end;
        added = key_line;
        after_unended_line = !location.section_end_has_line_end;
    } else {
        added = '[' + std::string(Trim(section)) + ']' + std::string(line_end) + key_line;
        after_unended_line =
            text.size() > BodyStart(text) && !text.ends_with('\n') && !text.ends_with('\r');
    }
    // A line added after a last line that has no line end takes the line end before it, so
    // that the old bytes stay as they were and the file still ends as it did.
    if (after_unended_line) {
        added.insert(0, line_end);
    } else {
        // A lone CR before a line that starts with LF would join it as one CR LF line end.
        const bool joins_next = line_end == "\r" && text.substr(insert_at).starts_with('\n');
        added += joins_next ? "\r\n" : line_end;
    }
    result.insert(insert_at, added);
    return result;
}

}  // namespace corvil
