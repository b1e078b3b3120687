// The game's keys looked up in their table, and the table as the help's lines.
#include "ui/key_table.h"

#include <algorithm>

#include <QKeyEvent>

namespace corvil::keys {

std::optional<GameKey> GameKeyOf(const QKeyEvent& event) {
    const Qt::KeyboardModifiers held = event.modifiers() & ~Qt::KeypadModifier;
    for (const KeyRow& row : kKeys) {
        if (event.key() == row.key && (held & ~row.alsoHeld) == row.modifiers) {
            return row.gameKey;
        }
    }
    return std::nullopt;
}

std::vector<HelpLine> HelpLines() {
    std::vector<HelpLine> lines;
    for (const KeyRow& row : kKeys) {
        if (lines.empty() || lines.back().does != row.does) {
            lines.push_back({{}, row.does});
        }
        std::vector<std::string_view>& names = lines.back().names;
        // Return and the keypad's Enter are one name to the player.
        if (std::find(names.begin(), names.end(), row.name) == names.end()) {
            names.push_back(row.name);
        }
    }
    for (const PointerRow& row : kPointerActions) {
        lines.push_back({{row.name}, row.does});
    }
    return lines;
}

}  // namespace corvil::keys
