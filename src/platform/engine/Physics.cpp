// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Scene.h"

namespace salvo {
namespace {

// Casts rays against the scene's box colliders and moves its rigid bodies. Raycast tests each box
// in its own space, so turned boxes are hit exactly, while Step compares world-aligned bounds,
// which are roomier for a turned box. Step moves a body, reports contacts that have just begun,
// then backs the body out of solid boxes. The contact list lasts from step to step to tell new
// touches from old ones, and holds raw pointers that Forget must remove when a component goes.
constexpr float kContactSkin = 0.01f;

struct Aabb {
    glm::vec3 min;
    glm::vec3 max;
};

Aabb WorldBounds(const BoxCollider& box) {
    const glm::mat4 world = box.transform().LocalToWorld();
    // Starts inside out, so the first corner sets both ends.
    Aabb bounds{glm::vec3(std::numeric_limits<float>::max()),
                glm::vec3(std::numeric_limits<float>::lowest())};
    // The three bits of the corner number pick the side on x, y and z: corner 5 is (+, -, +). A
    // unit box turned 45 degrees about y gets bounds about 1.41 wide in x and z.
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 sign{corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f,
                             corner & 4 ? 0.5f : -0.5f};
        const glm::vec3 p = glm::vec3(world * glm::vec4(box.center + sign * box.size, 1.0f));
        bounds.min = glm::min(bounds.min, p);
        bounds.max = glm::max(bounds.max, p);
    }
    return bounds;
}

Aabb Grown(const Aabb& box, float margin) {
    return {box.min - glm::vec3(margin), box.max + glm::vec3(margin)};
}

bool Overlaps(const Aabb& a, const Aabb& b) {
    // The comparisons include equality, so boxes that only share a face overlap.
    return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y &&
           a.min.z <= b.max.z && a.max.z >= b.min.z;
}

// Slab test in the box's own frame; returns the ray parameter of entry.
std::optional<float> IntersectLocal(const glm::vec3& origin, const glm::vec3& direction,
                                    const glm::vec3& min, const glm::vec3& max) {
    float tNear = -std::numeric_limits<float>::max();
    float tFar = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to these two faces would divide by almost zero; it either runs between
        // them all the way or misses the box.
        if (std::abs(direction[axis]) < 1e-9f) {
            if (origin[axis] < min[axis] || origin[axis] > max[axis]) return std::nullopt;
            continue;
        }
        float t1 = (min[axis] - origin[axis]) / direction[axis];
        float t2 = (max[axis] - origin[axis]) / direction[axis];
        // A ray going in the negative direction meets the max face first.
        if (t1 > t2) std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        // The ray is in the box only where the stretches of all axes overlap: 2 to 5 on x and 6 to
        // 8 on y have nothing in common.
        if (tNear > tFar) return std::nullopt;
    }
    // A negative exit means the box lies wholly behind the origin. An origin inside the box has a
    // negative entry, which is raised to 0, so the hit is at the origin.
    if (tFar < 0.0f) return std::nullopt;
    return std::max(tNear, 0.0f);
}

}  // namespace

std::optional<RaycastHit> Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                           float maxDistance) const {
    if (glm::length(direction) < 1e-9f) return std::nullopt;
    const glm::vec3 dir = glm::normalize(direction);
    std::optional<RaycastHit> best;
    // A grid's hundred squares share one parent: its world matrix is made once per ray.
    const Transform* lastParent = nullptr;
    glm::mat4 parentWorld(1.0f);
    for (BoxCollider* box : scene_.Colliders()) {
        if (!box->enabled || !box->gameObject().activeInHierarchy()) continue;
        const Transform& pose = box->transform();
        // Only the last parent is remembered, so siblings apart in the list cost another matrix
        // but give the same result.
        if (pose.Parent() != nullptr && pose.Parent() != lastParent) {
            lastParent = pose.Parent();
            parentWorld = lastParent->LocalToWorld();
        }
        const glm::mat4 world =
            pose.Parent() != nullptr ? parentWorld * pose.LocalMatrix() : pose.LocalMatrix();
        // Bounding-sphere rejection first: most colliders are nowhere near the ray.
        const glm::vec3 centre = glm::vec3(world * glm::vec4(box->center, 1.0f));
        // Half the diagonal of the box, with the matrix's column lengths as the scale on each
        // axis: an unscaled 2 x 2 x 1 box gives 1.5.
        const float radius =
            0.5f * glm::length(glm::vec3(glm::length(glm::vec3(world[0])) * box->size.x,
                                         glm::length(glm::vec3(world[1])) * box->size.y,
                                         glm::length(glm::vec3(world[2])) * box->size.z));
        const glm::vec3 toCentre = centre - origin;
        const float along = glm::dot(toCentre, dir);
        if (along < -radius) continue;
        // Pythagoras gives the squared distance from the centre to the ray's line: for an offset
        // of (3, 4, 0) and a ray along x, 25 - 9 = 16, so a radius below 4 is rejected.
        if (glm::dot(toCentre, toCentre) - along * along > radius * radius) continue;
        // Even the nearest point of this sphere lies beyond the best hit so far.
        if (best && along - radius > best->distance) continue;
        const glm::mat4 toLocal = glm::inverse(world);
        const glm::vec3 localOrigin = glm::vec3(toLocal * glm::vec4(origin, 1.0f));
        // The 0 leaves translation out of a direction. It is not normalized again, so the ray
        // parameter means the same in local and world space.
        const glm::vec3 localDir = glm::vec3(toLocal * glm::vec4(dir, 0.0f));
        const glm::vec3 half = box->size * 0.5f;
        auto t = IntersectLocal(localOrigin, localDir, box->center - half, box->center + half);
        if (!t) continue;
        const glm::vec3 point = glm::vec3(world * glm::vec4(localOrigin + localDir * *t, 1.0f));
        const float distance = glm::length(point - origin);
        // On equal distances the collider that comes first in the list keeps the hit.
        if (distance > maxDistance || (best && distance >= best->distance)) continue;
        best = RaycastHit{point, distance, &box->gameObject(), box};
    }
    return best;
}

void Physics::Step(float seconds) {
    // Most frames have no body at all, and then no copies to make.
    if (seconds <= 0.0f || scene_.Bodies().empty()) return;
    // Copies: a contact handler may add or remove components.
    const std::vector<Rigidbody*> bodies = scene_.Bodies();
    const std::vector<BoxCollider*> colliders = scene_.Colliders();
    for (Rigidbody* body : bodies) {
        if (body->isKinematic || !body->gameObject().activeInHierarchy()) continue;
        // Velocity changes before position, so this step's move already includes its gravity.
        if (body->useGravity) body->velocity.y += kGravity * seconds;
        Transform& t = body->transform();
        const glm::vec3 before = t.GetPosition();
        t.SetPosition(before + body->velocity * seconds);
        BoxCollider* own = body->gameObject().GetComponent<BoxCollider>();
        // A body without a box still moves, but touches nothing and is not stopped.
        if (!own) continue;
        const Aabb bodyBounds = WorldBounds(*own);
        std::vector<Aabb> solids;
        for (BoxCollider* other : colliders) {
            if (other == own || !other->enabled || !other->gameObject().activeInHierarchy() ||
                &other->gameObject() == &body->gameObject())
                continue;
            auto known = std::find_if(contacts_.begin(), contacts_.end(), [&](const Contact& c) {
                return c.body == body && c.collider == other;
            });
            // A known contact keeps a thin skin, so a body resting on the ground stays in touch.
            const Aabb otherBounds = WorldBounds(*other);
            // A new contact needs a real overlap, while a known one lasts until the gap exceeds
            // the skin: a gap of 0.005 keeps a contact but does not begin one. This stops a
            // resting body from reporting the same contact again and again.
            const bool touching =
                Overlaps(known == contacts_.end() ? bodyBounds : Grown(bodyBounds, kContactSkin),
                         otherBounds);
            // Blocking needs an overlap without the skin, or a body merely resting near a surface
            // would be stopped at every step. Triggers report contacts but do not block.
            if (touching && !other->isTrigger && Overlaps(bodyBounds, otherBounds)) {
                solids.push_back(otherBounds);
            }
            if (touching && known == contacts_.end()) {
                // The push may move the list's storage, so known must not be used after it in this
                // pass.
                contacts_.push_back({body, other});
                Collision hit{&other->gameObject()};
                for (const auto& component : body->gameObject().Components())
                    component->OnCollisionEnter(hit);
                Collision back{&body->gameObject()};
                for (const auto& component : other->gameObject().Components())
                    component->OnCollisionEnter(back);
            } else if (!touching && known != contacts_.end()) {
                // Once the contact is dropped, the next overlap of this pair is reported as a new
                // one.
                contacts_.erase(known);
            }
        }
        if (!solids.empty()) {
            // Resting contact: back off to the last free point of this move, found by bisection,
            // so the body comes to rest on the surface instead of sinking through it.
            const glm::vec3 after = t.GetPosition();
            // Fractions of the move: the start is taken as clear and the end as blocked. For a
            // surface at 0.3 the tries are 0.5 (hits), 0.25 (clear), 0.375 (hits) and so on; ten
            // halvings leave an error of 1/1024 of the move. If every try hits, free stays 0 and
            // the body returns to where it began.
            float free = 0.0f;
            float blocked = 1.0f;
            for (int i = 0; i < 10; ++i) {
                const float mid = 0.5f * (free + blocked);
                t.SetPosition(glm::mix(before, after, mid));
                const Aabb probe = WorldBounds(*own);
                const bool hits = std::any_of(solids.begin(), solids.end(), [&](const Aabb& solid) {
                    return Overlaps(probe, solid);
                });
                (hits ? blocked : free) = mid;
            }
            // Uses the clear side of the search, so the body stops just short of the surface. For
            // moves up to about 10 units that gap fits within the contact skin.
            t.SetPosition(glm::mix(before, after, free));
            // The whole velocity goes, sideways motion included, so a body neither slides nor
            // bounces.
            body->velocity = glm::vec3(0.0f);
        }
    }
}

void Physics::Forget(Component* component) {
    // The component may be either side of a contact. An entry left behind could match a later
    // component at the same address and hide its first contact.
    std::erase_if(contacts_,
                  [&](const Contact& c) { return c.body == component || c.collider == component; });
}

}  // namespace salvo
