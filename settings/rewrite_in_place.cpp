// Rewriting a settings file where it stands, for a folder where no temporary file can be made.
#include "settings/rewrite_in_place.h"

#include <unistd.h>

#include <cstddef>

#include "settings/file_contents.h"
#include "settings/rewrite_record.h"

namespace corvil {
namespace {

void CutTo(int descriptor, std::size_t size) {
    if (ftruncate(descriptor, static_cast<off_t>(size)) == 0) {
        fsync(descriptor);
    }
}

}  // namespace

bool RewriteInPlace(int descriptor, std::string_view old, std::string_view contents) {
    const InPlaceRewrite plan = PlanInPlaceRewrite(old, contents);
    // A file that large could not be read back after a kill; it is left as it is.
    if (plan.extent() > static_cast<std::size_t>(kLargestFile)) {
        return false;
    }
    for (std::size_t index = 0; index < plan.writes.size(); ++index) {
        const FileWrite& write = plan.writes[index];
        if (!WriteAll(descriptor, write.bytes, static_cast<off_t>(write.offset))) {
            // Until the record is whole the file reads as its old text, which is all it keeps
            // once cut back; after, it reads as the new text as it stands.
            if (index < kRecordWrites) {
                CutTo(descriptor, old.size());
                return false;
            }
            return true;
        }
        if (index + 1 == kRecordWrites) {
            fsync(descriptor);
        }
    }
    CutTo(descriptor, plan.size);
    return true;
}

}  // namespace corvil
