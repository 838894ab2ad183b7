// Outfits across devices: every copy of a fighter wears the outfit its owner chose, in the
// fighter's match colour.
#include <map>

#include <gtest/gtest.h>

#include "frontend/item_change.hpp"
#include "match/ui_text.hpp"
#include "match_lab.hpp"
#include "render/material.hpp"
#include "render/skeleton_renderer.hpp"

namespace {
using game_testing::GameDevice;
using game_testing::MatchLab;

// Outfit index by fighter view id, as a device's copies wear it.
std::map<int, int> outfitsSeenBy(GameDevice& d) {
    std::map<int, int> seen;
    for (PlayerManager* f : d.fighters())
        seen[f->viewId()] = f->getComponent<itemChange>()->currentOutfit;
    return seen;
}

bool accessoryShown(PlayerManager& f, int outfit) {
    engine::Transform* head = f.transform().find("Head");
    engine::Transform* accessory = head != nullptr ? head->find(std::to_string(outfit)) : nullptr;
    return accessory != nullptr && accessory->gameObject().activeSelf();
}

TEST(OutfitDevices, EveryDeviceDressesEachFighterInItsOwnersOutfitAndItsMatchColour) {
    MatchLab lab;
    GameDevice& ann = lab.add("Ann", 2);
    GameDevice& ben = lab.add("Ben", 2);
    // What each chose in an earlier menu visit; the menu confirms it before Play.
    prefs(ann.device).setInt(settings_keys::kSelectedModel, 5);
    prefs(ben.device).setInt(settings_keys::kSelectedModel, 38);
    ASSERT_TRUE(lab.startTwoHumans(ann, ben));
    lab.frames(10);

    const std::map<int, int> onAnn = outfitsSeenBy(ann);
    EXPECT_EQ(onAnn, outfitsSeenBy(ben));  // bots included: the owner's draw is streamed
    ASSERT_EQ(onAnn.size(), 7u);
    for (GameDevice* d : {&ann, &ben}) {
        for (PlayerManager* f : d->fighters()) {
            if (f->isBot) continue;
            const int chosen = f->Nickname.ends_with("Ann") ? 5 : 38;
            SCOPED_TRACE(d->device.name() + " sees " + f->Nickname);
            EXPECT_EQ(f->selectedModelPrefab, chosen);
            EXPECT_TRUE(accessoryShown(*f, chosen));
            const auto& figure = *f->getComponent<render::SkeletonRenderer>();
            const render::Material* body =
                d->device.state<render::MaterialTable>().find(figure.material);
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(body->color, materialColour(d->device, f->skinMaterial));
        }
    }
}

}  // namespace
