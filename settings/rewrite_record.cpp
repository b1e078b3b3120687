// Rewriting a file where it stands: the record of the new text laid down first, and its recovery.
#include "settings/rewrite_record.h"

#include <algorithm>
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
constexpr std::array<std::string_view, 9> kFieldNames = {
    " S=", " P=", " R=", " O=", " E=", " D=", " L=", " C=", " K="};
constexpr std::size_t kHexDigits = 16;
constexpr std::size_t kFieldSize = 3 + kHexDigits;
constexpr std::size_t kTrailerSize = kTrailerStart.size() + kFieldNames.size() * kFieldSize + 1;

struct Trailer {
    std::uint64_t old_size = 0;         // S: where the file ended before the rewrite
    std::uint64_t head_begin = 0;       // P: where the new text first differs from the old
    std::uint64_t replaced_size = 0;    // R: the old bytes from there to the end both texts share
    std::uint64_t old_checksum = 0;     // O: the checksum of the old text
    std::uint64_t record_begin = 0;     // E: where the record's comment lines begin
    std::uint64_t record_end = 0;       // D: and where they end
    std::uint64_t text_size = 0;        // L: the new text's length
    std::uint64_t record_checksum = 0;  // C: the checksum of the new text and those old bytes
};

// FNV-1a: enough to tell a whole record from one cut short or from a player's own lines.
constexpr std::uint64_t kChecksumStart = 14695981039346656037ULL;

// The checksum of some bytes followed by `bytes`, from the checksum `hash` of the first ones.
std::uint64_t ChecksumOnward(std::uint64_t hash, std::string_view bytes) {
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::uint64_t Checksum(std::string_view bytes) {
    return ChecksumOnward(kChecksumStart, bytes);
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
    const std::array<std::uint64_t, kFieldNames.size() - 1> values = {
        trailer.old_size,     trailer.head_begin, trailer.replaced_size, trailer.old_checksum,
        trailer.record_begin, trailer.record_end, trailer.text_size,     trailer.record_checksum};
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
    return Trailer{values[0], values[1], values[2], values[3],
                   values[4], values[5], values[6], values[7]};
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
    const std::uint64_t size = trailer.text_size + trailer.replaced_size;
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
    if (text.size() == size + 1 && text.ends_with('\n')) {
        text.pop_back();
    }
    if (text.size() != size || Checksum(text) != trailer.record_checksum) {
        return std::nullopt;
    }
    return text;
}

bool NeedsLineEnd(std::string_view text) {
    return !text.empty() && !text.ends_with('\n') && !text.ends_with('\r');
}

// The record's first line, on a line of its own after the old text. It reaches past the new
// text's end, so that writing the head leaves every line that a reader of the record needs.
std::string RecordHead(std::size_t old_size, bool after_unended_line, std::size_t text_size) {
    std::string head = after_unended_line ? "\n" : "";
    head += kHeader;
    const std::size_t header_end = old_size + head.size() + 1;
    if (header_end < text_size) {
        head.append(text_size - header_end, ' ');
    }
    head += '\n';
    return head;
}

// Where the trailer goes after a record that ends at `record_end`: there, or at the next page
// when it would cross one, so that it is written whole or not at all.
std::uint64_t TrailerOffset(std::uint64_t record_end) {
    const std::uint64_t in_page = record_end % kPageSize;
    return in_page + kTrailerSize > kPageSize ? record_end + kPageSize - in_page : record_end;
}

std::size_t CommonPrefix(std::string_view a, std::string_view b) {
    return static_cast<std::size_t>(
        std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first -
        a.begin());
}

bool AllNuls(std::string_view bytes) {
    return bytes.find_first_not_of('\0') == std::string_view::npos;
}

// A trailer found at `at`, where its own fields say it must lie, and the bytes around it.
struct Level {
    Trailer trailer;
    std::size_t at = 0;
    std::string_view own;       // the file up to the trailer's end
    std::string_view appended;  // what follows the trailer
};

// Whether the fields describe a rewrite that PlanInPlaceRewrite could have made, with its record
// ending where the trailer lies at `at`. A player's file or a crafted one can hold a trailer with
// right checksums and any fields, so each is checked against the others before any is used: the
// old text lies before the record, the record's lines hold at least the bytes they record, and
// the changed part begins within both texts and ends before what they share, and the record's
// head is as long as one made for those sizes (after a line end the head adds when the old text
// lacks one, which the head's write may have changed since).
bool FieldsAgree(const Trailer& trailer, std::size_t at) {
    if (!(trailer.old_size <= trailer.record_begin && trailer.record_begin <= trailer.record_end &&
          trailer.record_end <= at && TrailerOffset(trailer.record_end) == at)) {
        return false;
    }
    const std::uint64_t record_size = trailer.record_end - trailer.record_begin;
    // RecordHead's length, with and without the line end before it.
    const std::uint64_t padded =
        trailer.text_size > trailer.old_size ? trailer.text_size - trailer.old_size : 0;
    const std::uint64_t head_size = trailer.record_begin - trailer.old_size;
    return (head_size == std::max<std::uint64_t>(kHeader.size() + 1, padded) ||
            head_size == std::max<std::uint64_t>(kHeader.size() + 2, padded)) &&
           trailer.text_size <= record_size && trailer.replaced_size <= record_size &&
           trailer.text_size + trailer.replaced_size <= record_size &&
           trailer.head_begin <= trailer.old_size && trailer.head_begin <= trailer.text_size &&
           trailer.replaced_size <= trailer.old_size - trailer.head_begin &&
           trailer.old_size - trailer.head_begin - trailer.replaced_size <=
               trailer.text_size - trailer.head_begin;
}

// The last trailer in `contents` that lies where it says: a trailer written whole, and anything
// that someone added after it since.
std::optional<Level> FindTrailer(std::string_view contents) {
    for (std::size_t at = contents.rfind(kTrailerStart); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : contents.rfind(kTrailerStart, at - 1)) {
        if (contents.size() - at < kTrailerSize) {
            continue;
        }
        const std::optional<Trailer> trailer = ParseTrailer(contents.substr(at, kTrailerSize));
        if (trailer && FieldsAgree(*trailer, at)) {
            return Level{*trailer, at, contents.substr(0, at + kTrailerSize),
                         contents.substr(at + kTrailerSize)};
        }
    }
    return std::nullopt;
}

// Whether `bytes`, between the old text's end and the trailer, are the start of a record that
// begins with `head`, followed by the NULs of the hole that the trailer's write left.
bool IsCutRecord(std::string_view bytes, std::string_view head) {
    const std::size_t last = bytes.find_last_not_of('\0');
    std::string_view written = bytes.substr(0, last == std::string_view::npos ? 0 : last + 1);
    if (written.size() <= head.size()) {
        return head.starts_with(written);
    }
    if (!written.starts_with(head)) {
        return false;
    }
    written.remove_prefix(head.size());
    for (std::size_t position = 0; position < written.size();) {
        const IniLine line = IniLineAt(written, position);
        const std::string_view text = written.substr(position, line.content_end - position);
        // Each comment line starts with ";"; the padding before a trailer moved to the next page
        // is spaces, and last.
        const bool padding =
            line.next == written.size() && text.find_first_not_of(' ') == std::string_view::npos;
        if (!text.starts_with(';') && !padding) {
            return false;
        }
        position = line.next;
    }
    return true;
}

enum class Found { kCut, kWhole, kForeign };

struct Record {
    Found found = Found::kForeign;
    std::string text;  // the new text, for a whole record
};

// What the record of `level` shows: cut short while it was laid down (the old text before it is
// checked apart), whole with the file in a state that this rewrite leaves, or anything else.
Record ReadRecord(const Level& level) {
    const Trailer& trailer = level.trailer;
    const std::string_view own = level.own;
    const std::size_t old_size = trailer.old_size;
    const std::optional<std::string> recorded = UncommentedLines(
        own.substr(trailer.record_begin, trailer.record_end - trailer.record_begin), trailer);
    if (!recorded) {
        const std::string head =
            RecordHead(old_size, NeedsLineEnd(own.substr(0, old_size)), trailer.text_size);
        return {IsCutRecord(own.substr(old_size, level.at - old_size), head) ? Found::kCut
                                                                             : Found::kForeign,
                {}};
    }
    const std::string_view text = std::string_view(*recorded).substr(0, trailer.text_size);
    const std::size_t shared_end = old_size - trailer.head_begin - trailer.replaced_size;
    std::string old(text.substr(0, trailer.head_begin));
    old += std::string_view(*recorded).substr(trailer.text_size);
    old += text.substr(text.size() - shared_end);
    if (Checksum(old) != trailer.old_checksum) {
        return {};
    }
    const InPlaceRewrite plan = PlanInPlaceRewrite(old, text);
    if (plan.writes[0].offset != level.at || plan.writes[0].bytes != own.substr(level.at)) {
        return {};
    }
    const std::string& record = plan.writes[1].bytes;
    const FileWrite& head = plan.writes[2];
    const std::string_view laid = own.substr(old_size, level.at - old_size);
    // The head untouched, and the record's lines whole though perhaps not its padding...
    const std::size_t record_written = CommonPrefix(laid, record);
    const bool lines_laid = own.substr(0, old_size) == old &&
                            record_written >= trailer.record_end - old_size &&
                            AllNuls(laid.substr(record_written));
    // ...or the record whole, and the head written up to some byte.
    const std::string whole = old + record;
    const std::size_t head_written = CommonPrefix(own.substr(head.offset), head.bytes);
    const std::size_t rest = head.offset + head_written;
    const bool head_begun =
        own.substr(0, head.offset) == std::string_view(whole).substr(0, head.offset) &&
        own.substr(rest, level.at - rest) == std::string_view(whole).substr(rest);
    if (!lines_laid && !head_begun) {
        return {};
    }
    return {Found::kWhole, std::string(text)};
}

}  // namespace

std::size_t InPlaceRewrite::extent() const {
    return writes.empty() ? size : writes.front().offset + writes.front().bytes.size();
}

InPlaceRewrite PlanInPlaceRewrite(std::string_view old, std::string_view text) {
    // Only the bytes between the parts that both texts start and end with change in the head.
    const std::size_t prefix = CommonPrefix(old, text);
    const std::size_t most_shared = std::min(old.size(), text.size()) - prefix;
    std::size_t suffix = 0;
    while (suffix < most_shared && old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix]) {
        ++suffix;
    }
    const std::string_view replaced = old.substr(prefix, old.size() - prefix - suffix);

    Trailer trailer;
    trailer.old_size = old.size();
    trailer.head_begin = prefix;
    trailer.replaced_size = replaced.size();
    trailer.old_checksum = Checksum(old);
    trailer.text_size = text.size();
    // The old bytes that the head's write covers are recorded too, so that a reader can tell the
    // file from one that someone else changed since.
    std::string recorded(text);
    recorded += replaced;
    trailer.record_checksum = Checksum(recorded);

    // The record starts where the old text ends, on a line of its own.
    std::string record = RecordHead(old.size(), NeedsLineEnd(old), text.size());
    trailer.record_begin = old.size() + record.size();
    record += CommentedLines(recorded);
    trailer.record_end = old.size() + record.size();

    const std::size_t trailer_at = TrailerOffset(trailer.record_end);
    if (trailer_at > trailer.record_end) {
        record.append(trailer_at - trailer.record_end - 1, ' ');
        record += '\n';
    }

    InPlaceRewrite plan;
    plan.writes.push_back({trailer_at, TrailerText(trailer)});
    plan.writes.push_back({old.size(), std::move(record)});
    plan.writes.push_back({prefix, std::string(text.substr(prefix))});
    plan.size = text.size();
    return plan;
}

std::optional<std::string> RecoveredText(std::string_view contents) {
    // The rewrites cut short before their records were whole, outermost first: the old text of
    // each is the file up to its old end, in which the next one lies.
    std::vector<Level> cut;
    std::optional<std::string> innermost;
    std::string_view rest = contents;
    while (const std::optional<Level> level = FindTrailer(rest)) {
        Record record = ReadRecord(*level);
        if (record.found == Found::kForeign) {
            break;
        }
        if (record.found == Found::kWhole) {
            innermost = std::move(record.text);
            innermost->append(level->appended);
            break;
        }
        cut.push_back(*level);
        rest = rest.substr(0, level->trailer.old_size);
    }
    // Each cut rewrite's old text must be as it was, which one pass over the file checks for all.
    std::size_t proven = cut.size();
    std::uint64_t checksum = kChecksumStart;
    std::size_t checked = 0;
    for (std::size_t index = cut.size(); index-- > 0;) {
        const std::size_t old_size = cut[index].trailer.old_size;
        checksum = ChecksumOnward(checksum, contents.substr(checked, old_size - checked));
        checked = old_size;
        if (checksum != cut[index].trailer.old_checksum) {
            proven = index;
        }
    }
    // The text of the outermost rewrite whose bytes are its own, inside the ones around it.
    std::string text;
    if (proven < cut.size()) {
        if (proven == 0) {
            return std::nullopt;
        }
        text = contents.substr(0, cut[proven - 1].trailer.old_size);
    } else if (innermost) {
        text = std::move(*innermost);
    } else if (cut.empty()) {
        return std::nullopt;
    } else {
        text = rest;
    }
    for (std::size_t index = proven; index-- > 0;) {
        text.append(cut[index].appended);
    }
    return text;
}

}  // namespace corvil
