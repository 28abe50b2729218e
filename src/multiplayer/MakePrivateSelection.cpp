/*
 * Flips the choice and shows or hides the tick to match.
 */
#include "multiplayer/MakePrivateSelection.h"

#include "platform/engine/SceneObject.h"

namespace salvo {

void MakePrivateSelection::ChangeSelection() {
    isTicked = !isTicked;
    tick->SetActive(isTicked);
}

}  // namespace salvo
