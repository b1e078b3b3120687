// Rewriting a file where it stands: the record of the new text laid down first, and its recovery.
#include "settings/rewrite_record.h"

#include <array>
#include <cstdint>

#include "settings/ini_text.h"

namespace corvil {
namespace {

// The kernel copies a write page by page and stops between pages on a fatal signal.
constexpr std::size_t kPageSize = 4096;

// A comment line, as every line of the record is, so that readers that know nothing of it skip
// all of it; it is seen only in a file whose rewrite was cut short.
constexpr std::string_view kHeader =
    "; the new text of an unfinished rewrite follows, each line after a \";\"";

// The trailer: a comment line of fixed size and fixed layout that ends the file while a rewrite
// runs, and ends in a checksum of its own, so that no line of a player's file passes for one.
constexpr std::string_view kTrailerStart = ";corvil unfinished rewrite";
constexpr std::array<std::string_view, 6> kFieldNames = {" S=", " E=", " D=", " L=", " C=", " K="};
constexpr std::size_t kHexDigits = 16;
constexpr std::size_t kFieldSize = 3 + kHexDigits;
constexpr std::size_t kTrailerSize = kTrailerStart.size() + kFieldNames.size() * kFieldSize + 1;

struct Trailer {
    std::uint64_t old_size = 0;       // S: where the file ended before the rewrite
    std::uint64_t record_begin = 0;   // E: where the new text's comment lines begin
    std::uint64_t record_end = 0;     // D: and where they end
    std::uint64_t text_size = 0;      // L: the new text's length
    std::uint64_t text_checksum = 0;  // C: and its checksum
};

// FNV-1a: enough to tell a whole record from one cut short or from a player's own lines.
std::uint64_t Checksum(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string Hex(std::uint64_t value) {
    std::string digits(kHexDigits, '0');
    for (std::size_t index = kHexDigits; index-- > 0; value >>= 4) {
        digits[index] = "0123456789abcdef"[value & 0xf];
    }
    return digits;
}

std::optional<std::uint64_t> ParseHex(std::string_view digits) {
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) {
            return std::nullopt;
        }
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    return value;
}

std::string TrailerText(const Trailer& trailer) {
    const std::array<std::uint64_t, 5> values = {trailer.old_size, trailer.record_begin,
                                                 trailer.record_end, trailer.text_size,
                                                 trailer.text_checksum};
    std::string text(kTrailerStart);
    for (std::size_t index = 0; index < values.size(); ++index) {
        text += kFieldNames[index];
        text += Hex(values[index]);
    }
    const std::uint64_t own_checksum = Checksum(text);
    text += kFieldNames.back();
    text += Hex(own_checksum);
    text += '\n';
    return text;
}

std::optional<Trailer> ParseTrailer(std::string_view text) {
    if (text.size() != kTrailerSize || !text.starts_with(kTrailerStart) || !text.ends_with('\n')) {
        return std::nullopt;
    }
    std::array<std::uint64_t, kFieldNames.size()> values{};
    for (std::size_t index = 0; index < kFieldNames.size(); ++index) {
        const std::string_view field =
            text.substr(kTrailerStart.size() + index * kFieldSize, kFieldSize);
        const std::optional<std::uint64_t> value =
            ParseHex(field.substr(kFieldNames[index].size()));
        if (!field.starts_with(kFieldNames[index]) || !value) {
            return std::nullopt;
        }
        values[index] = *value;
    }
    const std::size_t own_checksum_at = kTrailerSize - 1 - kFieldSize;
    if (values.back() != Checksum(text.substr(0, own_checksum_at))) {
        return std::nullopt;
    }
    return Trailer{values[0], values[1], values[2], values[3], values[4]};
}

// `text` as comment lines: a ";" before every line, each keeping its own line end; a last line
// without one gets an LF, which the length in the trailer takes away again.
std::string CommentedLines(std::string_view text) {
    std::string lines;
    lines.reserve(text.size() + text.size() / 8 + 2);
    for (std::size_t position = 0; position < text.size();) {
        const IniLine line = IniLineAt(text, position);
        lines += ';';
        lines.append(text.substr(position, line.next - position));
        if (!line.has_line_end()) {
            lines += '\n';
        }
        position = line.next;
    }
    return lines;
}

// The text that CommentedLines gave `lines`, when it has the size and checksum it should.
std::optional<std::string> UncommentedLines(std::string_view lines, const Trailer& trailer) {
    std::string text;
    text.reserve(lines.size());
    for (std::size_t position = 0; position < lines.size();) {
        if (lines[position] != ';') {
            return std::nullopt;
        }
        const IniLine line = IniLineAt(lines, position);
        text.append(lines.substr(position + 1, line.next - position - 1));
        position = line.next;
    }
    if (text.size() == trailer.text_size + 1 && text.ends_with('\n')) {
        text.pop_back();
    }
    if (text.size() != trailer.text_size || Checksum(text) != trailer.text_checksum) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::size_t InPlaceRewrite::extent() const {
    return writes.empty() ? size : writes.front().offset + writes.front().bytes.size();
}

InPlaceRewrite PlanInPlaceRewrite(std::string_view old, std::string_view text) {
    Trailer trailer;
    trailer.old_size = old.size();
    trailer.text_size = text.size();
    trailer.text_checksum = Checksum(text);

    // The record starts where the old text ends, on a line of its own.
    std::string record;
    if (!old.empty() && !old.ends_with('\n') && !old.ends_with('\r')) {
        record += '\n';
    }
    record += kHeader;
    // The header line reaches past the new text's end, so that writing the head leaves every
    // line that a reader of the record needs.
    const std::size_t header_end = old.size() + record.size() + 1;
    if (header_end < text.size()) {
        record.append(text.size() - header_end, ' ');
    }
    record += '\n';
    trailer.record_begin = old.size() + record.size();
    record += CommentedLines(text);
    trailer.record_end = old.size() + record.size();

    // The trailer keeps within one page, so that it is written whole or not at all.
    std::size_t trailer_at = trailer.record_end;
    if (trailer_at % kPageSize + kTrailerSize > kPageSize) {
        trailer_at += kPageSize - trailer_at % kPageSize;
        record.append(trailer_at - trailer.record_end - 1, ' ');
        record += '\n';
    }

    InPlaceRewrite plan;
    plan.writes.push_back({trailer_at, TrailerText(trailer)});
    plan.writes.push_back({old.size(), std::move(record)});
    plan.writes.push_back({0, std::string(text)});
    plan.size = text.size();
    return plan;
}

std::optional<std::string> RecoveredText(std::string_view contents) {
    std::string_view rest = contents;
    while (rest.size() >= kTrailerSize) {
        const std::size_t trailer_at = rest.size() - kTrailerSize;
        const std::optional<Trailer> trailer = ParseTrailer(rest.substr(trailer_at));
        if (!trailer || trailer->old_size > trailer->record_begin ||
            trailer->record_begin > trailer->record_end || trailer->record_end > trailer_at) {
            break;
        }
        const std::string_view lines =
            rest.substr(trailer->record_begin, trailer->record_end - trailer->record_begin);
        if (std::optional<std::string> text = UncommentedLines(lines, *trailer)) {
            return text;
        }
        // Cut short before its record was whole: the rewrite never began, and what came before
        // may itself end in an earlier rewrite's record.
        rest = rest.substr(0, trailer->old_size);
    }
    if (rest.size() == contents.size()) {
        return std::nullopt;
    }
    return std::string(rest);
}

}  // namespace corvil
