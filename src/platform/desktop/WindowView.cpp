#include "platform/desktop/WindowView.h"

#include <cmath>
#include <glm/glm.hpp>

namespace salvo {

float WindowFieldOfView(float fieldOfView, float aspect) {
    if (aspect >= kLayoutAspect || aspect <= 0.0f) return fieldOfView;
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f) * kLayoutAspect / aspect;
    return glm::degrees(2.0f * std::atan(tanHalf));
}

}  // namespace salvo
