#pragma once

namespace salvo {

// The scene is laid out for a 16:9 view. A narrower window widens the vertical field of view of
// the camera that draws to it, so that the side columns stay in sight; a wider one keeps the
// camera's own. The renderer and the pointer ray both see through this.
inline constexpr float kLayoutAspect = 16.0f / 9.0f;
[[nodiscard]] float WindowFieldOfView(float fieldOfView, float aspect);

}  // namespace salvo
