// Rewriting a settings file where it stands, for a folder where no temporary file can be made.
#pragma once

#include <string_view>

namespace corvil {

// Rewrites the open file where it stands, for a writable file beside which no temporary file can
// be made to rename over it. False when the file keeps its old text. The new text is first recorded
// beyond the old and the new end (PlanInPlaceRewrite), so that a kill of the game at any moment, as
// by a crash, SIGKILL or the out-of-memory killer, leaves a file that reads as its old text or its
// new one, never a mix. Nothing is promised against a power loss or a crash of the system: the disk
// may keep the pages of the head and of the record in another order than they were written. A write
// that fails before the record is whole (a full disk) cuts the file back to its old text.
bool RewriteInPlace(int descriptor, std::string_view old, std::string_view contents);

}  // namespace corvil
