/*
 * Passes the panel's create and join requests to the launcher and keeps the typed room code in its
 * accepted form. CreateRoom and JoinRoom do nothing without a launcher, and JoinRoom also needs
 * the code field.
 */
#include "frontend/friends_panel.hpp"

#include <cctype>

#include "match/launcher.hpp"
#include "net/room_code.hpp"
#include "ui/input_field.hpp"

namespace {
void showPanel(engine::Ref<engine::GameObject>& panel, bool shown) {
    if (engine::GameObject* object = panel.get()) object->setActive(shown);
}
}  // namespace

void FriendsPanel::Open() {
    showPanel(panel, true);
}

void FriendsPanel::Close() {
    showPanel(panel, false);
}

// The panel steps aside so that the code the launcher shows is seen.
void FriendsPanel::CreateRoom() {
    Launcher* launcher = Launcher::instance(device());
    // Checked before closing, so the panel stays open when there is no launcher.
    if (launcher == nullptr) return;
    Close();
    launcher->CreatePrivateRoom();
}

// The panel stays, so that a refused code can be typed again.
void FriendsPanel::JoinRoom() {
    Launcher* launcher = Launcher::instance(device());
    ui::InputField* field = codeField.get();
    if (launcher != nullptr && field != nullptr) launcher->JoinRoomByCode(field->text());
}

void RoomCodeInputField::FilterCode(std::string value) {
    auto* field = gameObject().getComponent<ui::InputField>();
    const std::string kept = codeCharactersOf(value);
    // Only a changed text is written back, and without a notification, so the correction does not
    // set off another round of filtering.
    if (field != nullptr && kept != value) field->setTextWithoutNotify(kept);
}

std::string codeCharactersOf(std::string_view typed) {
    std::string kept;
    for (const char c : typed) {
        // Only kept characters count towards the length, so refused ones in between do not cut a
        // code short.
        if (kept.size() == net::room_code::kLength) break;
        if (net::room_code::isCodeCharacter(c))
            kept += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return kept;
}

void registerFriendsPanel(engine::Registry& registry) {
    registry.add<FriendsPanel>("FriendsPanel")
        .field("panel", &FriendsPanel::panel)
        .field("codeField", &FriendsPanel::codeField)
        .method("Open", &FriendsPanel::Open)
        .method("Close", &FriendsPanel::Close)
        .method("CreateRoom", &FriendsPanel::CreateRoom)
        .method("JoinRoom", &FriendsPanel::JoinRoom);
    registry.add<RoomCodeInputField>("RoomCodeInputField")
        .method("FilterCode", &RoomCodeInputField::FilterCode);
}
