// Rewrite records forged by hand, as a crafted file holds them: any fields, right checksums.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/ini_text.h"

namespace corvil::forged {

// The trailer's layout and checksum, as a file on disk spells them.
inline constexpr std::string_view kTrailerStart = ";corvil unfinished rewrite";
inline constexpr std::array<std::string_view, 9> kFieldNames = {
    " S=", " P=", " R=", " O=", " E=", " D=", " L=", " C=", " K="};
inline constexpr std::size_t kHexDigits = 16;
inline constexpr std::size_t kFieldSize = 3 + kHexDigits;
inline constexpr std::size_t kTrailerSize =
    kTrailerStart.size() + kFieldNames.size() * kFieldSize + 1;

// The fields in the order the trailer holds them, its own checksum left out.
struct Fields {
    std::uint64_t old_size = 0;         // S
    std::uint64_t head_begin = 0;       // P
    std::uint64_t replaced_size = 0;    // R
    std::uint64_t old_checksum = 0;     // O
    std::uint64_t record_begin = 0;     // E
    std::uint64_t record_end = 0;       // D
    std::uint64_t text_size = 0;        // L
    std::uint64_t record_checksum = 0;  // C
};

inline std::uint64_t Checksum(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

inline std::string Hex(std::uint64_t value) {
    std::string digits(kHexDigits, '0');
    for (std::size_t index = kHexDigits; index-- > 0; value >>= 4) {
        digits[index] = "0123456789abcdef"[value & 0xf];
    }
    return digits;
}

// A whole trailer line holding `fields`, with its own checksum right.
inline std::string TrailerText(const Fields& fields) {
    const std::array<std::uint64_t, 8> values = {
        fields.old_size,     fields.head_begin, fields.replaced_size, fields.old_checksum,
        fields.record_begin, fields.record_end, fields.text_size,     fields.record_checksum};
    std::string text(kTrailerStart);
    for (std::size_t index = 0; index < values.size(); ++index) {
        text += kFieldNames[index];
        text += Hex(values[index]);
    }
    const std::uint64_t own = Checksum(text);
    text += kFieldNames.back();
    text += Hex(own);
    text += '\n';
    return text;
}

// The fields of a trailer-shaped line, whatever its checksums say.
inline std::optional<Fields> ParseFields(std::string_view line) {
    if (line.size() < kTrailerSize || !line.starts_with(kTrailerStart)) {
        return std::nullopt;
    }
    std::array<std::uint64_t, 8> values{};
    for (std::size_t index = 0; index < values.size(); ++index) {
        const std::string_view field =
            line.substr(kTrailerStart.size() + index * kFieldSize, kFieldSize);
        if (!field.starts_with(kFieldNames[index])) {
            return std::nullopt;
        }
        for (const char c : field.substr(kFieldNames[index].size())) {
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : -1;
            if (digit < 0) {
                return std::nullopt;
            }
            values[index] = values[index] << 4 | static_cast<std::uint64_t>(digit);
        }
    }
    return Fields{values[0], values[1], values[2], values[3],
                  values[4], values[5], values[6], values[7]};
}

// The bytes that comment lines hold: each line without the ";" it starts with.
inline std::string Uncommented(std::string_view lines) {
    std::string text;
    for (std::size_t position = 0; position < lines.size();) {
        const IniLine line = IniLineAt(lines, position);
        const std::size_t skip = lines[position] == ';' ? 1 : 0;
        text.append(lines.substr(position + skip, line.next - position - skip));
        position = line.next;
    }
    return text;
}

// `contents` with the last trailer-shaped line in it sealed: its record checksum made right for
// the lines its fields point to, when they lie in the file, and its own checksum right, so that
// a reader gets past both and meets the fields themselves.
inline std::string Sealed(std::string contents) {
    const std::size_t at = contents.rfind(kTrailerStart);
    if (at == std::string::npos) {
        return contents;
    }
    std::optional<Fields> fields = ParseFields(std::string_view(contents).substr(at));
    if (!fields) {
        return contents;
    }
    if (fields->record_begin <= fields->record_end && fields->record_end <= at) {
        std::string recorded = Uncommented(std::string_view(contents).substr(
            fields->record_begin, fields->record_end - fields->record_begin));
        const std::uint64_t size = fields->text_size + fields->replaced_size;
        if (recorded.size() == size + 1 && recorded.ends_with('\n')) {
            recorded.pop_back();
        }
        fields->record_checksum = Checksum(recorded);
        // The old text as a reader puts it together from the record, where the fields allow.
        const Fields& f = *fields;
        if (recorded.size() == size && f.head_begin <= f.text_size && f.head_begin <= f.old_size &&
            f.replaced_size <= f.old_size - f.head_begin &&
            f.old_size - f.head_begin - f.replaced_size <= f.text_size - f.head_begin) {
            const std::string_view text = std::string_view(recorded).substr(0, f.text_size);
            std::string old(text.substr(0, f.head_begin));
            old += std::string_view(recorded).substr(f.text_size);
            old += text.substr(f.text_size - (f.old_size - f.head_begin - f.replaced_size));
            fields->old_checksum = Checksum(old);
        }
    }
    contents.replace(at, kTrailerSize, TrailerText(*fields));
    return contents;
}

}  // namespace corvil::forged
