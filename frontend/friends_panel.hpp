#pragma once

#include <string>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"

namespace ui {
class InputField;
}

// The menu's "Play with friends": a small panel that makes a private room, whose code the
// launcher then shows, or joins a friend's room by the code typed in its field. The launcher
// does the matchmaking; the panel only asks for it.
class FriendsPanel : public engine::Component {
  public:
    engine::Ref<engine::GameObject> panel;  // data: shown by Open, hidden by Close
    engine::Ref<ui::InputField> codeField;  // data: where a friend's code is typed

    void Open();
    void Close();
    void CreateRoom();
    void JoinRoom();
};

// The code field's filter: it keeps what a room code can hold, in capitals and no more signs
// than a code has, and drops the rest as it is typed or pasted.
class RoomCodeInputField : public engine::Component {
  public:
    // Bound to the field's edits in the scene data.
    void FilterCode(std::string value);
};

// What of `typed` can stand in a room code, in capitals, up to a code's length.
std::string codeCharactersOf(std::string_view typed);

void registerFriendsPanel(engine::Registry& registry);
