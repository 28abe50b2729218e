// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/xr/XrBindings.h"

namespace salvo {

using enum ControllerAction;

// Holds the table that ties the game's four actions to the inputs of each known controller, and
// sorts paths by hand. XrControllers walks the table once while it sets up, skips the rows whose
// extension is not enabled, and turns each remaining path into a suggestion to the runtime. The
// runtime then picks the profile that suits the hardware, so the order of the rows carries no
// priority. HandOfPath works apart from the table and shares with it only the spelling of the two
// hand prefixes.
const std::vector<ProfileBindings>& SuggestedBindings() {
    // Built on the first call and kept until the program ends. Each row names the profile, its
    // extension and then the bindings, with one entry for each hand. A path has to be one that the
    // profile defines, since the runtime refuses the whole row for a single unknown path. Select
    // is a yes-or-no action: where a row binds it to trigger/value, the runtime decides at what
    // pull it counts as pressed.
    static const std::vector<ProfileBindings> profiles{
        {"/interaction_profiles/khr/simple_controller",
         "",
         {{Aim, "/user/hand/left/input/aim/pose"},
          {Aim, "/user/hand/right/input/aim/pose"},
          {Select, "/user/hand/left/input/select/click"},
          {Select, "/user/hand/right/input/select/click"},
          {Back, "/user/hand/left/input/menu/click"},
          {Back, "/user/hand/right/input/menu/click"},
          {Haptic, "/user/hand/left/output/haptic"},
          {Haptic, "/user/hand/right/output/haptic"}}},
        // The right Touch controller's menu button belongs to the system: B goes back.
        {"/interaction_profiles/oculus/touch_controller",
         "",
         {{Aim, "/user/hand/left/input/aim/pose"},
          {Aim, "/user/hand/right/input/aim/pose"},
          {Select, "/user/hand/left/input/trigger/value"},
          {Select, "/user/hand/right/input/trigger/value"},
          {Back, "/user/hand/left/input/menu/click"},
          {Back, "/user/hand/right/input/b/click"},
          {Haptic, "/user/hand/left/output/haptic"},
          {Haptic, "/user/hand/right/output/haptic"}}},
        {"/interaction_profiles/valve/index_controller",
         "",
         {{Aim, "/user/hand/left/input/aim/pose"},
          {Aim, "/user/hand/right/input/aim/pose"},
          {Select, "/user/hand/left/input/trigger/click"},
          {Select, "/user/hand/right/input/trigger/click"},
          {Back, "/user/hand/left/input/b/click"},
          {Back, "/user/hand/right/input/b/click"},
          {Haptic, "/user/hand/left/output/haptic"},
          {Haptic, "/user/hand/right/output/haptic"}}},
        {"/interaction_profiles/htc/vive_controller",
         "",
         {{Aim, "/user/hand/left/input/aim/pose"},
          {Aim, "/user/hand/right/input/aim/pose"},
          {Select, "/user/hand/left/input/trigger/click"},
          {Select, "/user/hand/right/input/trigger/click"},
          {Back, "/user/hand/left/input/menu/click"},
          {Back, "/user/hand/right/input/menu/click"},
          {Haptic, "/user/hand/left/output/haptic"},
          {Haptic, "/user/hand/right/output/haptic"}}},
        {"/interaction_profiles/microsoft/motion_controller",
         "",
         {{Aim, "/user/hand/left/input/aim/pose"},
          {Aim, "/user/hand/right/input/aim/pose"},
          {Select, "/user/hand/left/input/trigger/value"},
          {Select, "/user/hand/right/input/trigger/value"},
          {Back, "/user/hand/left/input/menu/click"},
          {Back, "/user/hand/right/input/menu/click"},
          {Haptic, "/user/hand/left/output/haptic"},
          {Haptic, "/user/hand/right/output/haptic"}}},
        // No back button and no motor: the menu's own back buttons remain.
        {"/interaction_profiles/google/daydream_controller",
         "",
         {{Aim, "/user/hand/left/input/aim/pose"},
          {Aim, "/user/hand/right/input/aim/pose"},
          {Select, "/user/hand/left/input/select/click"},
          {Select, "/user/hand/right/input/select/click"}}},
        {"/interaction_profiles/hp/mixed_reality_controller",
         "XR_EXT_hp_mixed_reality_controller",
         {{Aim, "/user/hand/left/input/aim/pose"},
          {Aim, "/user/hand/right/input/aim/pose"},
          {Select, "/user/hand/left/input/trigger/value"},
          {Select, "/user/hand/right/input/trigger/value"},
          {Back, "/user/hand/left/input/menu/click"},
          {Back, "/user/hand/right/input/menu/click"},
          {Haptic, "/user/hand/left/output/haptic"},
          {Haptic, "/user/hand/right/output/haptic"}}},
        {"/interaction_profiles/htc/vive_cosmos_controller",
         "XR_HTC_vive_cosmos_controller_interaction",
         {{Aim, "/user/hand/left/input/aim/pose"},
          {Aim, "/user/hand/right/input/aim/pose"},
          {Select, "/user/hand/left/input/trigger/click"},
          {Select, "/user/hand/right/input/trigger/click"},
          {Back, "/user/hand/left/input/menu/click"},
          {Back, "/user/hand/right/input/b/click"},
          {Haptic, "/user/hand/left/output/haptic"},
          {Haptic, "/user/hand/right/output/haptic"}}},
    };
    // The reference stays valid for the whole run, so callers may keep pointers into the rows.
    return profiles;
}

int HandOfPath(std::string_view path) {
    // The character after the prefix must be a slash, so /user/hand/left/input/aim/pose is under
    // the left hand but /user/hand/lefty/input is not. The length is tested first, which keeps the
    // index inside the path; the bare prefix /user/hand/left therefore does not count either.
    const auto under = [path](std::string_view hand) {
        return path.size() > hand.size() && path.starts_with(hand) && path[hand.size()] == '/';
    };
    // The numbers are the same hand indices that XrControllers uses for its arrays and PointerHand
    // stores.
    if (under(kLeftHand)) return 0;
    if (under(kRightHand)) return 1;
    // Reached for a path such as /user/head, so a caller must test the result before using it as
    // an index.
    return -1;
}

}  // namespace salvo
