// Gift boxes from the fighter's side: the contact that opens one and the "openGift" handler
// every device runs.
#include "arena/gift_box_script.hpp"
#include "engine/device.hpp"
#include "fighters/fight_rules.hpp"
#include "fighters/player_manager.hpp"
#include "match/game_manager.hpp"
#include "netsync/network_view.hpp"

// The owning copy opens a box it stands on; the device that opens it draws heal or bomb.
void PlayerManager::giftContact(engine::GameObject& box, float distance) {
    if (!box.compareTag("Gift") || distance >= fight::kCloseContact) return;
    auto* gift = box.getComponentInParent<GiftBoxScript>();
    auto* v = view();
    if (gift && v) v->rpc("openGift", {gift->slotIndex, device().random().range(0, 2)});
}

// The gift index arrives from another device: an index without a box is refused before it
// indexes the list. The heal is applied at receipt; its pop comes with the effect.
void PlayerManager::openGift(int giftIndex, int rnd) {
    GameManager* gm = GameManager::Instance(device());
    if (!gm || giftIndex < 0 || giftIndex >= static_cast<int>(gm->gifts.size())) {
        device().log().warn("openGift refused: gift index {} out of range", giftIndex);
        return;
    }
    if (auto* gift = gm->gifts[static_cast<std::size_t>(giftIndex)].get()) gift->pickedUp(rnd);
    if (rnd == gift_timeline::kHeal) {
        Health = maxHealth;
        ++tally.heals;
        invoke("textHeal", gift_timeline::kEffectShown);
    } else {
        if (rnd == gift_timeline::kBomb) ++tally.bombs;
        invoke("textBomb", gift_timeline::kEffectShown);
    }
}

void PlayerManager::textHeal() {
    textPop("HEAL");
}
void PlayerManager::textBomb() {
    textPop("BOMB!");
}
