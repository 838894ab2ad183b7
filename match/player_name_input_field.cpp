/*
 * Passes the nickname between the settings store, the text field and the network client. At start
 * the stored name goes to the field and the client; an edit goes to the client and then to the
 * store.
 */
#include "match/player_name_input_field.hpp"

#include "match/prefs.hpp"
#include "match/settings_keys.hpp"
#include "netsync/network_system.hpp"
#include "ui/input_field.hpp"

namespace {
void handNickname(engine::Device& device, std::string name) {
    if (auto* network = device.findSystem<netsync::NetworkSystem>())
        network->client().setNickname(std::move(name));
}
}  // namespace

void PlayerNameInputField::start() {
    std::string name;
    auto* field = gameObject().getComponent<ui::InputField>();
    if (field != nullptr && prefs(device()).hasKey(settings_keys::kPlayerName)) {
        name = prefs(device()).getString(settings_keys::kPlayerName);
        // Filling the field is not an edit, so it should not come back through SetPlayerName.
        field->setTextWithoutNotify(name);
    }
    // Runs even without a field or a stored name; the client is then handed an empty nickname.
    handNickname(device(), std::move(name));
}

void PlayerNameInputField::SetPlayerName(std::string value) {
    if (value.empty()) {
        device().log().error("Player Name is null or empty");
        return;
    }
    // Passes a copy, as the store still needs the value on the next line.
    handNickname(device(), value);
    prefs(device()).setString(settings_keys::kPlayerName, value);
}

void registerPlayerNameInputField(engine::Registry& registry) {
    registry.add<PlayerNameInputField>("PlayerNameInputField")
        .method("SetPlayerName", &PlayerNameInputField::SetPlayerName);
}
