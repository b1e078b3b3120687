// Rewriting a file where it stands so that a kill at any moment leaves its old text or its new one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvil {

// Bytes to write at an offset of a file; writing past its end leaves a hole of NULs.
struct FileWrite {
    std::size_t offset = 0;
    std::string bytes;
};

// How a file whose contents are `old` becomes `text` in place. The first write puts a trailer at
// the far end; the second fills the space between the old end and that trailer with a record of
// `text` and of the part of `old` that the third write covers, as comment lines; once both are
// done the file reads as `text`, whatever the head holds. The third writes the bytes where `text`
// differs from `old` over the head, which ends before the record, and then the file is cut to
// `size`. A write cut short before the record is whole leaves a record that readers drop, and the
// trailer fits in one page, which the kernel never splits, so it is never half written.
struct InPlaceRewrite {
    std::vector<FileWrite> writes;
    std::size_t size = 0;
    // Where the file ends while the record is in it.
    std::size_t extent() const;
};

InPlaceRewrite PlanInPlaceRewrite(std::string_view old, std::string_view text);

// The writes of an InPlaceRewrite that lay down the record, before the head is touched.
constexpr std::size_t kRecordWrites = 2;

// What `contents` hold for readers when they hold the trailer of an in-place rewrite that was cut
// short: the new text when its record is whole, or else the contents as they were before the
// rewrite began, and after either whatever was added after the trailer since. A record is applied
// only to the very bytes it was made for: once anyone else has changed them, or when there is no
// such trailer, nothing comes back and the contents are read as they are.
std::optional<std::string> RecoveredText(std::string_view contents);

}  // namespace corvil
