// Typed characters as scripted keys, with the scan codes the key table gives them: a file of
// its own, so that a program that never types (render) does without the key table.
#include "platform/headless/headless.h"
#include "platform/host/keytable.h"

void HeadlessMachine::type(std::string_view characters, std::int64_t at) {
    for (char c : characters) {
        const auto character = static_cast<std::uint8_t>(c);
        typeKey({character, scanCodeForCharacter(character)}, at);
    }
}
