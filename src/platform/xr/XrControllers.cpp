// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/xr/XrControllers.h"

#include <algorithm>
#include <cstring>

#include "platform/engine/Log.h"
#include "platform/xr/XrLifecycle.h"

namespace salvo {
namespace {

// A press is felt as a tick, a hit as a knock.
constexpr XrDuration kPressPulseNanoseconds = 20'000'000;
// Amplitudes run from 0 to 1, the motor's full strength.
constexpr float kPressAmplitude = 0.35f;
// Hovering shares the press's 20 ms and differs from it only in being weaker.
constexpr float kHoverAmplitude = 0.12f;
constexpr XrDuration kHitPulseNanoseconds = 120'000'000;
constexpr float kHitAmplitude = 1.0f;

// Makes one action that serves both hands. On failure error names the action and the runtime's
// result, and Create gives up.
bool MakeAction(XrActionSet set, XrActionType type, const char* name, const char* localized,
                const std::array<XrPath, 2>& hands, XrAction& action, std::string& error) {
    XrActionCreateInfo info{XR_TYPE_ACTION_CREATE_INFO};
    info.actionType = type;
    // The struct starts zeroed and at most size minus one characters are copied, so the name
    // always ends in a zero byte.
    std::strncpy(info.actionName, name, XR_MAX_ACTION_NAME_SIZE - 1);
    std::strncpy(info.localizedActionName, localized, XR_MAX_LOCALIZED_ACTION_NAME_SIZE - 1);
    // Naming both hands here is what lets Sync and Play later address the same action for one hand
    // at a time.
    info.countSubactionPaths = static_cast<uint32_t>(hands.size());
    info.subactionPaths = hands.data();
    if (const XrResult result = xrCreateAction(set, &info, &action); XR_FAILED(result)) {
        error = std::string("xrCreateAction(") + name + "): " + ResultName(result);
        return false;
    }
    return true;
}

}  // namespace

// Handles that were never made are still null and are skipped, so this also cleans up after a
// Create that failed halfway. It has to run before the session is destroyed, because that would
// destroy the aim spaces as well.
XrControllers::~XrControllers() {
    for (XrSpace space : aimSpaces_)
        if (space != XR_NULL_HANDLE) xrDestroySpace(space);
    // Destroying the set destroys its actions.
    if (set_ != XR_NULL_HANDLE) xrDestroyActionSet(set_);
}

// The last return is reached only by a value outside the enum, as the switch covers all four
// actions.
XrAction XrControllers::ActionOf(ControllerAction action) const {
    switch (action) {
        case ControllerAction::Aim:
            return aim_;
        case ControllerAction::Select:
            return select_;
        case ControllerAction::Back:
            return back_;
        case ControllerAction::Haptic:
            return haptic_;
    }
    return XR_NULL_HANDLE;
}

// The order is fixed: the set, its actions, the suggested bindings, the aim spaces, and the
// attachment last. The instance and session are borrowed and not destroyed here. Call it once for
// each object, since a second call would overwrite handles that the destructor must release.
bool XrControllers::Create(XrInstance instance, XrSession session,
                           const std::vector<std::string>& enabledExtensions, std::string& error) {
    instance_ = instance;
    session_ = session;
    XrActionSetCreateInfo setInfo{XR_TYPE_ACTION_SET_CREATE_INFO};
    std::strncpy(setInfo.actionSetName, "salvo", XR_MAX_ACTION_SET_NAME_SIZE - 1);
    std::strncpy(setInfo.localizedActionSetName, "Salvo",
                 XR_MAX_LOCALIZED_ACTION_SET_NAME_SIZE - 1);
    if (const XrResult result = xrCreateActionSet(instance, &setInfo, &set_); XR_FAILED(result)) {
        error = std::string("xrCreateActionSet: ") + ResultName(result);
        return false;
    }
    // Index 0 is left and 1 is right, here and in aimSpaces_, Frame and PointerHand.
    xrStringToPath(instance, kLeftHand, &hands_[0]);
    xrStringToPath(instance, kRightHand, &hands_[1]);
    if (!MakeAction(set_, XR_ACTION_TYPE_POSE_INPUT, "aim", "Aim", hands_, aim_, error) ||
        !MakeAction(set_, XR_ACTION_TYPE_BOOLEAN_INPUT, "select", "Fire and press", hands_, select_,
                    error) ||
        !MakeAction(set_, XR_ACTION_TYPE_BOOLEAN_INPUT, "back", "Back", hands_, back_, error) ||
        !MakeAction(set_, XR_ACTION_TYPE_VIBRATION_OUTPUT, "haptic", "Haptic feedback", hands_,
                    haptic_, error))
        return false;

    int accepted = 0;
    for (const ProfileBindings& profile : SuggestedBindings()) {
        // A runtime refuses a profile whose extension was not enabled with the instance. The HP
        // row, for example, is tried only when XR_EXT_hp_mixed_reality_controller is in the list;
        // a row with an empty extension is always tried.
        if (*profile.extension != '\0' &&
            std::find(enabledExtensions.begin(), enabledExtensions.end(), profile.extension) ==
                enabledExtensions.end())
            continue;
        std::vector<XrActionSuggestedBinding> suggested;
        for (const ControllerBinding& binding : profile.bindings) {
            XrPath path = XR_NULL_PATH;
            xrStringToPath(instance, binding.path, &path);
            suggested.push_back({ActionOf(binding.action), path});
        }
        XrPath profilePath = XR_NULL_PATH;
        xrStringToPath(instance, profile.profile, &profilePath);
        XrInteractionProfileSuggestedBinding info{XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING};
        info.interactionProfile = profilePath;
        info.countSuggestedBindings = static_cast<uint32_t>(suggested.size());
        // Only a pointer is passed, so suggested has to live until the call below returns.
        info.suggestedBindings = suggested.data();
        if (const XrResult result = xrSuggestInteractionProfileBindings(instance, &info);
            XR_FAILED(result)) {
            Log(std::string("XrControllers: bindings for ") + profile.profile +
                " refused: " + ResultName(result));
            // A refusal costs only this profile; the others are still tried.
            continue;
        }
        ++accepted;
    }
    // One accepted profile is enough to go on. With none, no input could ever reach the actions.
    if (accepted == 0) {
        error = "the runtime took no controller bindings";
        return false;
    }

    // Both spaces come from the one aim action, and the hand's path decides whose pose each
    // follows.
    for (size_t hand = 0; hand < hands_.size(); ++hand) {
        XrActionSpaceCreateInfo spaceInfo{XR_TYPE_ACTION_SPACE_CREATE_INFO};
        spaceInfo.action = aim_;
        spaceInfo.subactionPath = hands_[hand];
        // A quaternion of all zeros is no rotation at all and is refused as invalid; w = 1 leaves
        // the aim pose as the runtime gives it.
        spaceInfo.poseInActionSpace.orientation.w = 1.0f;
        if (const XrResult result = xrCreateActionSpace(session, &spaceInfo, &aimSpaces_[hand]);
            XR_FAILED(result)) {
            error = std::string("xrCreateActionSpace: ") + ResultName(result);
            return false;
        }
    }
    // Comes last because attaching freezes the set: after it the runtime refuses new actions and
    // further suggestions for the session.
    XrSessionActionSetsAttachInfo attach{XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO};
    attach.countActionSets = 1;
    attach.actionSets = &set_;
    if (const XrResult result = xrAttachSessionActionSets(session, &attach); XR_FAILED(result)) {
        error = std::string("xrAttachSessionActionSets: ") + ResultName(result);
        return false;
    }
    return true;
}

XrControllers::Frame XrControllers::Sync(XrSpace reference, XrTime time) {
    Frame frame;
    // The null path asks for the set's state for both hands.
    const XrActiveActionSet active{set_, XR_NULL_PATH};
    XrActionsSyncInfo sync{XR_TYPE_ACTIONS_SYNC_INFO};
    sync.countActiveActionSets = 1;
    sync.activeActionSets = &active;
    // On failure the frame goes back with no presses and no aim. A session without focus is not a
    // failure in OpenXR; its actions then read as inactive, with the same effect on the presses.
    if (XR_FAILED(xrSyncActions(session_, &sync))) return frame;

    for (int hand = 0; hand < 2; ++hand) {
        XrActionStateGetInfo get{XR_TYPE_ACTION_STATE_GET_INFO};
        get.subactionPath = hands_[hand];
        XrActionStateBoolean state{XR_TYPE_ACTION_STATE_BOOLEAN};
        get.action = select_;
        // Both a change and a pressed state are needed, so a trigger held for three frames counts
        // in the first alone, and letting go counts in none.
        if (XR_SUCCEEDED(xrGetActionStateBoolean(session_, &get, &state)) && state.isActive &&
            state.changedSinceLastSync && state.currentState) {
            frame.selectPressed[hand] = true;
            // The left hand is read first, so when both triggers go down in one frame the right
            // becomes the pointer.
            pointer_.TriggerPressed(hand);
        }
        get.action = back_;
        // Clears what the select query left behind, so that a failed query cannot pass on the
        // trigger's state.
        state = {XR_TYPE_ACTION_STATE_BOOLEAN};
        if (XR_SUCCEEDED(xrGetActionStateBoolean(session_, &get, &state)) && state.isActive &&
            state.changedSinceLastSync && state.currentState)
            frame.backPressed = true;
    }
    // Read after the loop, so a trigger press already moves the aim below to its hand in the same
    // frame.
    frame.pointerHand = pointer_.Hand();

    XrSpaceLocation location{XR_TYPE_SPACE_LOCATION};
    if (XR_SUCCEEDED(xrLocateSpace(aimSpaces_[frame.pointerHand], reference, time, &location))) {
        constexpr XrSpaceLocationFlags kTracked =
            XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_VALID_BIT;
        // Both parts must be valid, since a part without its bit holds no meaningful value.
        // Otherwise aim stays empty, and callers have to test it before use.
        if ((location.locationFlags & kTracked) == kTracked) {
            const XrPosef& pose = location.pose;
            // glm::quat takes w first, whereas OpenXR stores it last.
            frame.aim = FromOpenXr({pose.position.x, pose.position.y, pose.position.z},
                                   glm::quat(pose.orientation.w, pose.orientation.x,
                                             pose.orientation.y, pose.orientation.z));
        }
    }
    return frame;
}

// The pulse goes to the hand that Sync last made the pointer, or to the right one before any
// press. A pulse that cannot be played is logged and the game goes on.
void XrControllers::Play(HapticPulse pulse) {
    XrHapticVibration vibration{XR_TYPE_HAPTIC_VIBRATION};
    vibration.frequency = XR_FREQUENCY_UNSPECIFIED;
    // A hit lasts 120 ms at full strength. Any other pulse lasts 20 ms, and one that is neither a
    // hit nor a hover gets the press's strength.
    vibration.duration = pulse == HapticPulse::Hit ? kHitPulseNanoseconds : kPressPulseNanoseconds;
    vibration.amplitude = pulse == HapticPulse::Hit     ? kHitAmplitude
                          : pulse == HapticPulse::Hover ? kHoverAmplitude
                                                        : kPressAmplitude;
    XrHapticActionInfo info{XR_TYPE_HAPTIC_ACTION_INFO};
    info.action = haptic_;
    info.subactionPath = hands_[pointer_.Hand()];
    if (const XrResult result = xrApplyHapticFeedback(
            session_, &info, reinterpret_cast<const XrHapticBaseHeader*>(&vibration));
        XR_FAILED(result))
        Log(std::string("XrControllers: haptic pulse not played: ") + ResultName(result));
}

// Gives text such as: left none, right /interaction_profiles/oculus/touch_controller.
std::string XrControllers::CurrentProfiles() const {
    std::string text;
    for (int hand = 0; hand < 2; ++hand) {
        XrInteractionProfileState state{XR_TYPE_INTERACTION_PROFILE_STATE};
        std::string name = "none";
        // The runtime reports a null path while it has chosen no profile for a hand, and the name
        // then stays none.
        if (XR_SUCCEEDED(xrGetCurrentInteractionProfile(session_, hands_[hand], &state)) &&
            state.interactionProfile != XR_NULL_PATH) {
            char buffer[XR_MAX_PATH_LENGTH];
            uint32_t length = 0;
            if (XR_SUCCEEDED(xrPathToString(instance_, state.interactionProfile, sizeof buffer,
                                            &length, buffer)))
                name = buffer;
        }
        text += std::string(hand == 0 ? "left " : ", right ") + name;
    }
    return text;
}

}  // namespace salvo
